import { LayarBiaya } from '@/features/biaya/LayarBiaya';

export default LayarBiaya;
