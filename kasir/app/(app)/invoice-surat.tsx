import { LayarSuratJalan } from '@/features/invoice/LayarSuratJalan';

export default LayarSuratJalan;
