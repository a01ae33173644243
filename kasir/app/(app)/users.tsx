import { LayarPengguna } from '@/features/tim/LayarPengguna';

export default LayarPengguna;
