import { LayarFormPelanggan } from '@/features/pelanggan/LayarFormPelanggan';

export default LayarFormPelanggan;
