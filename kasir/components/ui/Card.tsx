import { memo, type ReactNode } from 'react';
import { Pressable, View, type PressableProps, type ViewProps } from 'react-native';
import Svg, { Path } from 'react-native-svg';
import { useColors } from '@/components/theme';
import { DUOTONE_OPASITAS } from '@/components/theme/warna';
import { useLayout } from '@/components/layout/useLayout';
import { useElemenPeta } from '@/components/peta/kait';
import { IkonPanahKanan, type IkonKomponen } from '@/components/ikon';
import { barisUbin, lepasBawaan } from './aturan';
import { useTekanKini } from './tekan';
import { Txt, TxtSusut, Uang } from './Txt';

export const KELAS_KARTU = 'bg-background-0 rounded-2xl border border-outline-200 p-4';
export const BAYANGAN_KARTU = { boxShadow: '0px 4px 12px rgba(0, 0, 0, 0.06)' } as const;

export type CardProps = ViewProps & { elevated?: boolean; className?: string };

/** A surface. A caller's class replaces the base class of the same kind (padding, background, border colour, rounding). */
export function Card({ elevated, className, style, ...rest }: CardProps) {
  return <View {...rest} className={lepasBawaan(KELAS_KARTU, className)} style={[elevated ? BAYANGAN_KARTU : null, style]} />;
}

export function PressableCard({
  elevated,
  className,
  style,
  disabled,
  onPress,
  ...rest
}: Omit<PressableProps, 'style'> & { elevated?: boolean; className?: string; style?: ViewProps['style'] }) {
  // The press reads the state the page shows: the Pressable's own `disabled` and `onPress` lag a turn.
  const tekan = useTekanKini(Boolean(disabled), onPress);
  return (
    <Pressable
      role="button"
      {...rest}
      {...({ accessibilityDisabled: tekan.accessibilityDisabled } as object)}
      tabIndex={tekan.tabIndex}
      onPress={tekan.onPress}
      className={`${lepasBawaan(KELAS_KARTU, className)} ${disabled ? 'opacity-50' : 'active:opacity-70'}`}
      style={[elevated ? BAYANGAN_KARTU : null, tekan.style, style]}
    />
  );
}

// ---- statistic tiles ----

export type VarianStats = 'neutral' | 'primary' | 'success' | 'warning' | 'info' | 'error';

export function StatsCard({
  title,
  value,
  description,
  icon: Ikon,
  variant = 'neutral',
  mono,
  className,
}: {
  title: string;
  value: ReactNode;
  description?: string;
  icon?: IkonKomponen;
  variant?: VarianStats;
  mono?: boolean;
  className?: string;
}) {
  const w = useColors();
  const galat = variant === 'error';
  const warnaIkon =
    { neutral: w.textMuted, primary: w.brand, success: w.success, warning: w.warning, info: w.info, error: w.error }[variant] ?? w.textMuted;
  const teksGalat = galat ? 'text-error-600' : undefined;
  return (
    <Card className={`flex-1 ${galat ? 'bg-background-error border-error-300 ' : ''}${className ?? ''}`}>
      <View className="flex-row items-center justify-between gap-2">
        <Txt v="sekunder" className={`flex-1 ${teksGalat ?? ''}`} style={{ fontFamily: 'Rubik_600SemiBold' }} numberOfLines={1}>
          {title}
        </Txt>
        {Ikon ? <Ikon size={16} color={warnaIkon} /> : null}
      </View>
      <TxtSusut
        susut={0.7}
        v={mono ? 'uangBesar' : 'judulBagian'}
        className={`mt-1.5 ${teksGalat ?? ''}`}
        style={{ fontSize: 24, lineHeight: 30, fontFamily: mono ? 'JetBrainsMono_700Bold' : 'Rubik_800ExtraBold' }}
      >
        {value}
      </TxtSusut>
      {description ? (
        <Txt v="redup" className={`mt-1 ${teksGalat ?? ''}`} numberOfLines={2}>
          {description}
        </Txt>
      ) : null}
    </Card>
  );
}

/** Tiles in rows of up to four (wide) or two (narrow), 8 px apart, a short last row filled with empty cells. */
export function StatsRow({ children }: { children: ReactNode[] | ReactNode }) {
  const { isWide } = useLayout();
  const ubin = (Array.isArray(children) ? children : [children]).filter((c) => c !== null && c !== undefined && c !== false);
  return (
    <View style={{ gap: 8 }}>
      {barisUbin(ubin, isWide).map((b, i) => (
        <View key={i} style={{ flexDirection: 'row', gap: 8 }}>
          {b.map((u, j) => (
            <View key={j} style={{ flex: 1, flexDirection: 'row' }}>
              {u}
            </View>
          ))}
        </View>
      ))}
    </View>
  );
}

// ---- rows ----

export type NadaNilai = 'default' | 'brand' | 'error' | 'warning' | 'success';
const KELAS_NADA: Record<string, string> = {
  brand: 'text-primary-600',
  error: 'text-error-600',
  warning: 'text-warning-600',
  success: 'text-success-600',
};

export function KeyValueRow({ label, value, penekanan, tone }: { label: string; value: ReactNode; penekanan?: boolean; tone?: NadaNilai | string }) {
  const nada = tone ? KELAS_NADA[tone] : undefined;
  return (
    <View className="flex-row items-center justify-between gap-3 py-1.5">
      <Txt v={penekanan ? 'judulKartu' : 'sekunder'} className={penekanan ? undefined : 'text-typography-500'} numberOfLines={2} style={{ flexShrink: 1 }}>
        {label}
      </Txt>
      {typeof value === 'string' || typeof value === 'number' ? (
        <Txt v={penekanan ? 'judulBagian' : 'sekunder'} className={nada ?? (penekanan ? undefined : 'text-typography-900')} numberOfLines={1}>
          {value}
        </Txt>
      ) : (
        value
      )}
    </View>
  );
}

export function MoneyRow({ label, nilai, penekanan, tanda, tone }: { label: string; nilai: number; penekanan?: boolean; tanda?: boolean; tone?: NadaNilai }) {
  const nada = tone ? KELAS_NADA[tone] : undefined;
  return <KeyValueRow label={label} penekanan={penekanan} value={<Uang nilai={nilai} tanda={tanda} v={penekanan ? 'uangTotal' : 'uang'} className={nada} />} />;
}

export function StackedValue({ label, value }: { label: string; value: ReactNode }) {
  return (
    <View>
      <Txt v="labelMungil">{label}</Txt>
      {typeof value === 'string' || typeof value === 'number' ? <Txt v="nilaiRingkas">{value}</Txt> : value}
    </View>
  );
}

export function IconTextRow({ icon: Ikon, children }: { icon: IkonKomponen; children: ReactNode }) {
  const w = useColors();
  return (
    <View className="flex-row items-center gap-1.5">
      <Ikon size={13} color={w.textMuted} />
      <Txt v="sekunder" style={{ flexShrink: 1 }}>
        {children}
      </Txt>
    </View>
  );
}

export function Divider({ className }: { className?: string }) {
  return <View className={`bg-outline-200 ${className ?? ''}`} style={{ height: 1 }} />;
}

export function RowGroup({ children, className }: { children: ReactNode; className?: string }) {
  const anak = (Array.isArray(children) ? children : [children]).filter(Boolean);
  return (
    <View className={`rounded-2xl border border-outline-200 bg-background-0 overflow-hidden ${className ?? ''}`}>
      {anak.map((c, i) => (
        <View key={i}>
          {i > 0 ? <Divider /> : null}
          {c}
        </View>
      ))}
    </View>
  );
}

// ---- leaf backdrop ----

/** A 64-unit square with 14-unit corners except the top right, which has 30. */
export const JALUR_DAUN = 'M14 0 H34 A30 30 0 0 1 64 30 V50 A14 14 0 0 1 50 64 H14 A14 14 0 0 1 0 50 V14 A14 14 0 0 1 14 0 Z';

export function IkonLatar({
  icon: Ikon,
  size = 64,
  iconSize,
  fill,
  color,
  muted,
}: {
  icon: IkonKomponen;
  size?: number;
  iconSize?: number;
  fill?: string;
  color?: string;
  muted?: boolean;
}) {
  const w = useColors();
  const latar = fill ?? (muted ? w.surfaceAlt : w.brandSoft);
  const warna = color ?? (muted ? w.textMuted : w.brand);
  const is = iconSize ?? Math.round(0.42 * size);
  return (
    <View style={{ width: size, height: size, alignItems: 'center', justifyContent: 'center' }}>
      <View style={{ position: 'absolute', top: 0, left: 0 }}>
        <Svg width={size} height={size} viewBox="0 0 64 64">
          <Path d={JALUR_DAUN} fill={latar} />
        </Svg>
      </View>
      <View style={{ position: 'relative' }}>
        <Ikon size={is} color={warna} secondaryColor={warna} secondaryOpacity={DUOTONE_OPASITAS} />
      </View>
    </View>
  );
}

export const NavRow = memo(function NavRow({
  icon,
  title,
  description,
  onPress,
  dalamGrup,
  aksen,
  muted,
}: {
  icon?: IkonKomponen;
  title: string;
  description?: string;
  onPress?: () => void;
  dalamGrup?: boolean;
  aksen?: boolean;
  muted?: boolean;
}) {
  const w = useColors();
  useElemenPeta({ peran: 'baris', label: title, aktif: Boolean(onPress), kelas: 'aman' }, () => onPress?.());
  const Ikon = icon;
  return (
    <Pressable
      role="button"
      accessibilityLabel={`Buka ${title}`}
      onPress={onPress}
      className={`${dalamGrup ? 'flex-row items-center gap-3 px-4 py-3.5' : 'flex-row items-center gap-3.5 p-3.5 rounded-2xl border border-outline-200 bg-background-0'} hover:bg-background-50 active:opacity-70`}
    >
      {Ikon ? dalamGrup ? <Ikon size={18} color={muted ? w.textMuted : w.brand} /> : <IkonLatar icon={Ikon} size={44} iconSize={22} muted={muted} /> : null}
      <View style={{ flex: 1 }}>
        <Txt v="judulKartu" className={aksen ? 'text-primary-600' : undefined} numberOfLines={1}>
          {title}
        </Txt>
        {description ? (
          <Txt v="redup" numberOfLines={2}>
            {description}
          </Txt>
        ) : null}
      </View>
      <IkonPanahKanan size={18} color={w.textFaint} />
    </Pressable>
  );
});
