import { LayarFormInvoice } from '@/features/invoice/LayarFormInvoice';

export default LayarFormInvoice;
