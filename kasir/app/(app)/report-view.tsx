import { LayarLaporanTampil } from '@/features/laporan/LayarLaporanTampil';

export default LayarLaporanTampil;
