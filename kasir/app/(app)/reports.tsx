import { LayarLabaRugi } from '@/features/laporan/LayarLabaRugi';

export default LayarLabaRugi;
