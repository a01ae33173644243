import { LayarTerminalAbsensi } from '@/features/absensi/LayarTerminalAbsensi';

export default LayarTerminalAbsensi;
