import { LayarSelesaiOrder } from '@/features/layanan/LayarSelesaiOrder';

export default LayarSelesaiOrder;
