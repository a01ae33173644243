import { LayarAbsensiSaya } from '@/features/absensi/LayarAbsensiSaya';

export default LayarAbsensiSaya;
