import { LayarPresetBarang } from '@/features/barang/LayarPresetBarang';

export default LayarPresetBarang;
