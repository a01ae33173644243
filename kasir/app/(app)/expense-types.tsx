import { LayarTipeBiaya } from '@/features/biaya/LayarTipeBiaya';

export default LayarTipeBiaya;
