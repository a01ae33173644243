import { LayarShift } from '@/features/absensi/LayarShift';

export default LayarShift;
