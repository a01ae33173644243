import { LayarReturSales } from '@/features/sales/LayarReturSales';

export default LayarReturSales;
