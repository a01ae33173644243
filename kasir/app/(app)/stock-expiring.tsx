import { LayarKedaluwarsa } from '@/features/stok/PantauStok';

export default LayarKedaluwarsa;
