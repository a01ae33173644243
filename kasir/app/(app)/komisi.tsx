import { LayarKomisi } from '@/features/biaya/LayarKomisi';

export default LayarKomisi;
