import { LayarAbc } from '@/features/stok/AnalisisAbc';

export default LayarAbc;
