import { LayarPengaturan } from '@/features/pengaturan/LayarPengaturan';

export default LayarPengaturan;
