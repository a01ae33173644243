import { LayarDetailSales } from '@/features/sales/LayarDetailSales';

export default LayarDetailSales;
