import { LayarPelanggan } from '@/features/pelanggan/LayarPelanggan';

export default LayarPelanggan;
