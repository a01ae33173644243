import { LayarBelanja } from '@/features/stok/DaftarBelanja';

export default LayarBelanja;
