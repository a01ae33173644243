import { SalesDimatikan } from '@/components/frame/SalesDimatikan';

export default SalesDimatikan;
