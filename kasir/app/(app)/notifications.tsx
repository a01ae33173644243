import { LayarNotifikasi } from '@/features/notifikasi/LayarNotifikasi';

export default LayarNotifikasi;
