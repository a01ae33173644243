import { LayarBackup } from '@/features/pengaturan/LayarBackup';

export default LayarBackup;
