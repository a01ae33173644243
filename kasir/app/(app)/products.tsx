import { LayarBarang } from '@/features/barang/LayarBarang';

export default LayarBarang;
