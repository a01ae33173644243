import { PrinterSettingsScreen } from '@/features/cetak/PrinterSettingsScreen';

export default PrinterSettingsScreen;
