import { LayarRiwayatSales } from '@/features/sales/LayarRiwayatSales';

export default LayarRiwayatSales;
