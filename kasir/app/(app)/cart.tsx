import { LayarKeranjang } from '@/features/keranjang/LayarKeranjang';

export default LayarKeranjang;
