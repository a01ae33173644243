import { LayarDetailTransaksi } from '@/features/riwayat/LayarDetailTransaksi';

export default LayarDetailTransaksi;
