import { LayarBayarSales } from '@/features/sales/LayarBayarSales';

export default LayarBayarSales;
