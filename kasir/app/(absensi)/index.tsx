import { LayarKiosk } from '@/features/absensi/LayarKiosk';

export default LayarKiosk;
