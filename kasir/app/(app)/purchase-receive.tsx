import { LayarTerimaBarang } from '@/features/pembelian/LayarTerimaBarang';

export default LayarTerimaBarang;
