import { LayarKelolaOrder } from '@/features/layanan/LayarKelolaOrder';

export default LayarKelolaOrder;
