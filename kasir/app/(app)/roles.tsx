import { LayarJabatan } from '@/features/tim/LayarJabatan';

export default LayarJabatan;
