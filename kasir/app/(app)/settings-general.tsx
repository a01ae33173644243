import { LayarPengaturanUmum } from '@/features/pengaturan/LayarPengaturanUmum';

export default LayarPengaturanUmum;
