// A small status badge in one of the three tones of the WhatsApp screens.
import { View } from 'react-native';
import { Txt } from '@/components/ui';

export type Nada = 'success' | 'warning' | 'neutral';

const KELAS: Record<Nada, { latar: string; teks: string }> = {
  success: { latar: 'bg-background-success', teks: 'text-success-700' },
  warning: { latar: 'bg-background-warning', teks: 'text-warning-700' },
  neutral: { latar: 'bg-background-100', teks: 'text-typography-600' },
};

export function LencanaNada({ label, tone, testID }: { label: string; tone: Nada; testID?: string }) {
  const k = KELAS[tone] ?? KELAS.neutral;
  return (
    <View testID={testID} className={`self-start rounded-full ${k.latar}`} style={{ paddingHorizontal: 10, paddingVertical: 3 }}>
      <Txt v="labelMungil" className={k.teks}>
        {label}
      </Txt>
    </View>
  );
}
