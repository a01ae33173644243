import { LayarPerangkat } from '@/features/pengaturan/LayarPerangkat';

export default LayarPerangkat;
