import { LayarKeranjangLayanan } from '@/features/layanan/LayarKeranjangLayanan';

export default LayarKeranjangLayanan;
