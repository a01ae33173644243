import { LayarVariasi } from '@/features/barang/LayarVariasi';

export default LayarVariasi;
