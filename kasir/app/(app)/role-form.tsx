import { LayarLevelJabatan } from '@/features/tim/LayarLevelJabatan';

export default LayarLevelJabatan;
