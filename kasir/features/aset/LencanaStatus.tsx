import { View } from 'react-native';
import { Txt } from '@/components/kit';
import { LABEL_STATUS, type StatusAset } from './aturan';

const KELAS: Record<StatusAset, { kotak: string; teks: string }> = {
  AKTIF: { kotak: 'bg-success-50 border border-success-200', teks: 'text-success-700' },
  PERBAIKAN: { kotak: 'bg-warning-50 border border-warning-200', teks: 'text-warning-800' },
  DILEPAS: { kotak: 'bg-background-50 border border-outline-200', teks: 'text-typography-600' },
};

export function LencanaStatus({ status }: { status: StatusAset }) {
  const k = KELAS[status] ?? KELAS.DILEPAS;
  return (
    <View className={k.kotak} style={{ borderRadius: 999, paddingHorizontal: 8, paddingVertical: 2, alignSelf: 'flex-start' }} testID={`status-${status}`}>
      <Txt v="labelMungil" className={k.teks} style={{ textTransform: 'none', letterSpacing: 0 }}>
        {LABEL_STATUS[status] ?? status}
      </Txt>
    </View>
  );
}
