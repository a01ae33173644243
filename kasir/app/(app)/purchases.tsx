import { LayarPembelian } from '@/features/pembelian/LayarPembelian';

export default LayarPembelian;
