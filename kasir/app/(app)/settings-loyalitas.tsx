import { LayarLoyalitas } from '@/features/pengaturan/LayarLoyalitas';

export default LayarLoyalitas;
