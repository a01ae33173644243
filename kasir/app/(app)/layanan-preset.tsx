import { LayarPresetLayanan } from '@/features/layanan/LayarPresetLayanan';

export default LayarPresetLayanan;
