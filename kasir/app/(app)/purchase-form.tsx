import { LayarFormPembelian } from '@/features/pembelian/LayarFormPembelian';

export default LayarFormPembelian;
