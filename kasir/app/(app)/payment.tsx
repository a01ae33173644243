import { LayarPembayaran } from '@/features/pembayaran/LayarPembayaran';

export default LayarPembayaran;
