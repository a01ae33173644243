import { LayarInvoice } from '@/features/invoice/LayarInvoice';

export default LayarInvoice;
