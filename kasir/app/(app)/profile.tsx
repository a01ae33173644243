import { LayarProfil } from '@/features/akun/LayarProfil';

export default LayarProfil;
