import { LayarKasir } from '@/features/kasir/LayarKasir';

export default LayarKasir;
