import { LayarFormSupplier } from '@/features/pembelian/LayarFormSupplier';

export default LayarFormSupplier;
