import { LayarDaftar } from '@/features/auth/LayarDaftar';

export default LayarDaftar;
