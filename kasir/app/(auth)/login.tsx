import { LayarMasuk } from '@/features/auth/LayarMasuk';

export default LayarMasuk;
