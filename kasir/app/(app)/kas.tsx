import { LayarKas } from '@/features/biaya/LayarKas';

export default LayarKas;
