import { LayarLayananJasa } from '@/features/pengaturan/LayarLayananJasa';

export default LayarLayananJasa;
