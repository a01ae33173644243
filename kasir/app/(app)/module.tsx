import { LayarModul } from '@/features/modul/LayarModul';

export default LayarModul;
