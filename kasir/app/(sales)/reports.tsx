import { LayarLaporanSales } from '@/features/sales/LayarLaporanSales';

export default LayarLaporanSales;
