import { LayarHutang } from '@/features/pembelian/LayarHutang';

export default LayarHutang;
