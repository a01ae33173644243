import { LayarAkunSales } from '@/features/sales/LayarAkunSales';

export default LayarAkunSales;
