import { LayarLayananSales } from '@/features/pengaturan/LayarLayananSales';

export default LayarLayananSales;
