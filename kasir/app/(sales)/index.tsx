import { LayarBerandaSales } from '@/features/sales/LayarBerandaSales';

export default LayarBerandaSales;
