import { LayarLoyalitas } from '@/features/pelanggan/LayarLoyalitas';

export default LayarLoyalitas;
