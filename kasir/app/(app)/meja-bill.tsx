import { LayarBill } from '@/features/meja/LayarBill';

export default LayarBill;
