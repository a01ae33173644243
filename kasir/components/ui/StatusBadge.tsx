// A small rounded status pill: a 12-point icon and the label in bold 10-point text, coloured by tone.
import { View } from 'react-native';
import type { IkonKomponen } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { Txt } from './Txt';

export type NadaStatus = 'neutral' | 'primary' | 'success' | 'warning' | 'error' | 'info';

const KELAS: Readonly<Record<NadaStatus, { latar: string; teks: string }>> = {
  neutral: { latar: 'bg-background-100', teks: 'text-typography-600' },
  primary: { latar: 'bg-background-success', teks: 'text-primary-700' },
  success: { latar: 'bg-background-success', teks: 'text-success-700' },
  warning: { latar: 'bg-background-warning', teks: 'text-warning-700' },
  error: { latar: 'bg-background-error', teks: 'text-error-600' },
  info: { latar: 'bg-background-info', teks: 'text-info-700' },
};

export function StatusBadge({ label, tone = 'neutral', icon: Ikon, testID }: { label: string; tone?: NadaStatus; icon?: IkonKomponen; testID?: string }) {
  const w = useColors();
  const k = KELAS[tone] ?? KELAS.neutral;
  const warnaIkon = tone === 'error' ? w.error : tone === 'warning' ? w.warning : tone === 'success' ? w.success : tone === 'info' ? w.info : tone === 'primary' ? w.brand : w.textMuted;
  return (
    <View testID={testID} className={`flex-row items-center rounded-full ${k.latar}`} style={{ gap: 4, paddingHorizontal: 8, paddingVertical: 3, alignSelf: 'flex-start' }}>
      {Ikon ? <Ikon size={12} color={warnaIkon} /> : null}
      <Txt className={k.teks} style={{ fontSize: 10, lineHeight: 13, fontFamily: 'Rubik_700Bold' }}>
        {label}
      </Txt>
    </View>
  );
}
