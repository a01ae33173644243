import { LayarStokSales } from '@/features/sales/LayarStokSales';

export default LayarStokSales;
