import { LayarPengenalan } from '@/features/pengenalan/LayarPengenalan';

export default LayarPengenalan;
