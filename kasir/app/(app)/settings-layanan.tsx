import { LayarLayanan } from '@/features/pengaturan/LayarLayanan';

export default LayarLayanan;
