import { LayarJualSales } from '@/features/sales/LayarJualSales';

export default LayarJualSales;
