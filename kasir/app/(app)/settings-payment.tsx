import { LayarPembayaran } from '@/features/pengaturan/LayarPembayaran';

export default LayarPembayaran;
