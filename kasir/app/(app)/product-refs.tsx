import { LayarRefBarang } from '@/features/barang/LayarRefBarang';

export default LayarRefBarang;
