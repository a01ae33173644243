import { LayarStokAdmin } from '@/features/stok/PantauStok';

export default LayarStokAdmin;
