import { LayarLayananMeja } from '@/features/pengaturan/LayarLayananMeja';

export default LayarLayananMeja;
