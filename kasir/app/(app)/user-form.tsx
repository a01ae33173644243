import { LayarFormPengguna } from '@/features/tim/LayarFormPengguna';

export default LayarFormPengguna;
