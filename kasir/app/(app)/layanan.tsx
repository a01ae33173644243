import { LayarLayanan } from '@/features/layanan/LayarLayanan';

export default LayarLayanan;
