import { LayarTugas } from '@/features/tugas/LayarTugas';

export default LayarTugas;
