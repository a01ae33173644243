import { LayarPengeluaranSales } from '@/features/sales/LayarPengeluaranSales';

export default LayarPengeluaranSales;
