import { LayarRiwayat } from '@/features/riwayat/LayarRiwayat';

export default LayarRiwayat;
