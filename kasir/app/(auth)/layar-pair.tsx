import { LayarPasangLayar } from '@/features/layar/LayarPasangLayar';

export default LayarPasangLayar;
