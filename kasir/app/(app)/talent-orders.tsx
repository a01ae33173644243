import { LayarOrderSaya } from '@/features/layanan/LayarOrderSaya';

export default LayarOrderSaya;
