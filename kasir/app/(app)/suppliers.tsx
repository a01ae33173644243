import { LayarSupplier } from '@/features/pembelian/LayarSupplier';

export default LayarSupplier;
