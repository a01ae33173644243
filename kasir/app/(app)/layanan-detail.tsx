import { LayarDetailLayanan } from '@/features/riwayat/LayarDetailLayanan';

export default LayarDetailLayanan;
