import { LayarLaci } from '@/features/pengaturan/LayarLaci';

export default LayarLaci;
