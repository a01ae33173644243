import { isValidElement, useRef, type ReactNode } from 'react';
import { ActivityIndicator, Animated, Pressable, ScrollView, View, type GestureResponderEvent, type PressableProps, type StyleProp, type ViewStyle } from 'react-native';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { kelasTombol, type KelasPeta } from '@/components/peta/peta';
import { useElemenPeta } from '@/components/peta/kait';
import type { IkonKomponen } from '@/components/ikon';
import { dilayangi, teksTombolKop } from './aturan';
import { useTekanKini } from './tekan';
import { Txt } from './Txt';

export type VarianTombol = 'primary' | 'secondary' | 'outline' | 'ghost' | 'danger';
export type UkuranTombol = 'sm' | 'md' | 'lg';

// Filled buttons carry white text. The dark scheme turns step 500 into a light shade (emerald 500, red 400) that
// white text cannot be read on, so there the fill is the deeper step 300 (emerald 600, red 600), the light
// scheme's own button colours.
export const ISI_BRAND = 'bg-primary-500 dark:bg-primary-300';
export const ISI_BAHAYA = 'bg-error-500 dark:bg-error-300';
/** The same pairing for a filled chip, whose border takes the fill's colour. */
export const ISI_BRAND_BERBINGKAI = `${ISI_BRAND} border-primary-500 dark:border-primary-300`;

const VARIAN: Record<VarianTombol, { kelas: string; teks: string }> = {
  primary: { kelas: ISI_BRAND, teks: 'text-white' },
  secondary: { kelas: 'bg-background-50 border border-outline-200', teks: 'text-typography-900' },
  outline: { kelas: 'bg-transparent border border-primary-500', teks: 'text-primary-600' },
  ghost: { kelas: 'bg-transparent', teks: 'text-primary-600' },
  danger: { kelas: 'bg-error-50 border border-error-200', teks: 'text-error-600' },
};
const UKURAN: Record<UkuranTombol, { kelas: string; ikon: number; peran: 'tombol' | 'tombolKecil' }> = {
  sm: { kelas: 'py-2 px-3 rounded-lg', ikon: 14, peran: 'tombolKecil' },
  md: { kelas: 'py-3.5 px-4 rounded-xl', ikon: 17, peran: 'tombol' },
  lg: { kelas: 'py-4 px-5 rounded-2xl', ikon: 18, peran: 'tombol' },
};
const BAYANGAN_PRIMER = { boxShadow: '0px 4px 8px rgba(5, 150, 105, 0.3)' } as const;

export interface ButtonProps {
  label: string;
  onPress?: () => void;
  variant?: VarianTombol;
  size?: UkuranTombol;
  loading?: boolean;
  loadingLabel?: string;
  disabled?: boolean;
  icon?: IkonKomponen | ReactNode;
  fullWidth?: boolean;
  className?: string;
  accessibilityLabel?: string;
  /** The class in the screen map; false keeps the button out of it. */
  suara?: KelasPeta | false;
  testID?: string;
}

export function Button({
  label,
  onPress,
  variant = 'primary',
  size = 'md',
  loading,
  loadingLabel,
  disabled,
  icon,
  fullWidth = true,
  className,
  accessibilityLabel,
  suara,
  testID,
}: ButtonProps) {
  const w = useColors();
  const v = VARIAN[variant] ?? VARIAN.primary;
  const u = UKURAN[size] ?? UKURAN.md;
  const mati = Boolean(disabled || loading);
  const warnaIkon = { primary: w.onBrand, secondary: w.text, outline: w.brand, ghost: w.brand, danger: w.error }[variant] ?? w.onBrand;
  useElemenPeta(
    suara === false ? null : { peran: 'tombol', label: accessibilityLabel ?? label, aktif: !mati && Boolean(onPress), kelas: kelasTombol(variant, suara) },
    () => onPress?.(),
  );
  const tekan = useTekanKini(mati, onPress);
  const Ikon = icon as IkonKomponen;
  const ikon = loading ? (
    <ActivityIndicator size="small" color={warnaIkon} />
  ) : icon ? (
    isValidElement(icon) ? icon : <Ikon size={u.ikon} color={warnaIkon} />
  ) : null;
  return (
    <Pressable
      testID={testID}
      role="button"
      accessibilityLabel={accessibilityLabel ?? label}
      {...({ accessibilityDisabled: tekan.accessibilityDisabled } as object)}
      accessibilityState={{ disabled: mati, busy: Boolean(loading) }}
      tabIndex={tekan.tabIndex}
      onPress={tekan.onPress}
      className={`flex-row items-center justify-center gap-2 ${v.kelas} ${u.kelas} ${fullWidth ? 'w-full' : 'self-start'} ${mati ? 'opacity-50' : 'active:opacity-80'} ${className ?? ''}`}
      style={variant === 'primary' && !mati ? BAYANGAN_PRIMER : tekan.style}
    >
      {ikon}
      <Txt v={u.peran} className={v.teks} numberOfLines={1}>
        {loading && loadingLabel ? loadingLabel : label}
      </Txt>
    </Pressable>
  );
}

/** Its children side by side, equal widths, 8 px apart. */
export function ButtonRow({ children }: { children: ReactNode }) {
  const anak = (Array.isArray(children) ? children : [children]).filter(Boolean);
  return (
    <View style={{ flexDirection: 'row', gap: 8 }}>
      {anak.map((c, i) => (
        <View key={i} style={{ flex: 1 }}>
          {c}
        </View>
      ))}
    </View>
  );
}

/** A pressable that springs its content to 93 % while pressed. */
export function PressScale({
  disabled,
  children,
  style,
  onPress,
  onPressIn,
  onPressOut,
  onLongPress,
  ...rest
}: Omit<PressableProps, 'style'> & { style?: StyleProp<ViewStyle>; children: ReactNode }) {
  const skala = useRef(new Animated.Value(1)).current;
  const pegas = (ke: number) => Animated.spring(skala, { toValue: ke, speed: 40, bounciness: 4, useNativeDriver: false }).start();
  const mati = Boolean(disabled);
  // Every handler reads the state the page shows, as Button's does: the Pressable's own lags a turn.
  const tekan = useTekanKini(mati, onPress);
  const masuk = useTekanKini(mati, (e: GestureResponderEvent) => {
    pegas(0.93);
    onPressIn?.(e);
  });
  const keluar = useTekanKini(mati, onPressOut);
  const lama = useTekanKini(mati, onLongPress);
  return (
    <Pressable
      role="button"
      {...rest}
      {...({ accessibilityDisabled: tekan.accessibilityDisabled } as object)}
      tabIndex={tekan.tabIndex}
      onPress={tekan.onPress}
      onPressIn={masuk.onPress}
      onPressOut={(e) => {
        pegas(1);
        keluar.onPress(e);
      }}
      // Only when asked for: a long-press handler makes a long press stop being a press.
      onLongPress={onLongPress ? lama.onPress : undefined}
      style={tekan.style}
    >
      <Animated.View style={[{ transform: [{ scale: skala }] }, style]}>{children}</Animated.View>
    </Pressable>
  );
}

/** A header button: a round icon on narrow windows, a pill with a short text on wide ones. */
export function HeaderAction({
  icon: Ikon,
  onPress,
  label,
  teks,
  disabled,
  testID,
}: {
  icon: IkonKomponen;
  onPress?: () => void;
  label: string;
  teks?: string;
  disabled?: boolean;
  testID?: string;
}) {
  const { isWide } = useLayout();
  useElemenPeta({ peran: 'tombol', label, aktif: !disabled && Boolean(onPress), kelas: 'tulis' }, () => onPress?.());
  const tekan = useTekanKini(Boolean(disabled), onPress);
  return (
    <Pressable
      testID={testID}
      role="button"
      accessibilityLabel={label}
      {...({ accessibilityDisabled: tekan.accessibilityDisabled } as object)}
      tabIndex={tekan.tabIndex}
      onPress={tekan.onPress}
      style={({ pressed, ...s }) => ({
        ...tekan.style,
        height: 36,
        minWidth: 36,
        borderRadius: 18,
        flexDirection: 'row',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 6,
        paddingHorizontal: isWide ? 12 : 0,
        backgroundColor: `rgba(255, 255, 255, ${pressed ? 0.3 : dilayangi(s) ? 0.24 : 0.18})`,
        opacity: disabled ? 0.5 : 1,
      })}
    >
      <Ikon size={isWide ? 18 : 20} color="#FFFFFF" />
      {isWide ? (
        <Txt v="tombolKecil" className="text-white" numberOfLines={1}>
          {teksTombolKop(label, teks)}
        </Txt>
      ) : null}
    </Pressable>
  );
}

// ---- chips ----

/**
 * Space chooses a chip as Enter does: the web's pressable reacts to Space only on buttons, so a keyboard
 * user could reach a chip but not pick it with the key that radios and checkboxes answer to.
 */
function spasiMemilih(onPress?: () => void) {
  return {
    onKeyDown: (e: { key?: string; preventDefault(): void }) => {
      if (!onPress || (e.key !== ' ' && e.key !== 'Spacebar')) return;
      e.preventDefault();
      onPress();
    },
  };
}

export function Chip({
  label,
  active,
  onPress,
  disabled,
  badge,
  aksesLabel,
  peran = 'radio',
  testID,
}: {
  label: string;
  /** "checkbox" where several chips of a group can be chosen at once. */
  peran?: 'radio' | 'checkbox';
  /** A fuller accessibility label for a chip whose text is a symbol. */
  aksesLabel?: string;
  active?: boolean;
  onPress?: () => void;
  disabled?: boolean;
  badge?: string | number;
  testID?: string;
}) {
  const adaLencana = badge !== undefined && badge !== null && badge !== '' && badge !== 0;
  useElemenPeta({ peran: 'chip', label, aktif: !disabled && Boolean(onPress), kelas: 'aman', terpilih: Boolean(active) }, () => onPress?.());
  const tekan = useTekanKini(Boolean(disabled), onPress);
  return (
    <Pressable
      testID={testID}
      role={peran}
      aria-checked={Boolean(active)}
      accessibilityState={{ selected: Boolean(active), checked: Boolean(active), disabled: Boolean(disabled) }}
      {...({ accessibilityDisabled: tekan.accessibilityDisabled } as object)}
      accessibilityLabel={adaLencana ? `${aksesLabel ?? label}, ${badge} gagal` : (aksesLabel ?? label)}
      tabIndex={tekan.tabIndex}
      onPress={tekan.onPress}
      {...spasiMemilih(onPress ? () => tekan.onPress(undefined) : undefined)}
      style={tekan.style}
      className={`flex-row items-center gap-1.5 rounded-full border px-3.5 py-2 ${active ? ISI_BRAND_BERBINGKAI : 'bg-background-0 border-outline-200'} ${disabled ? 'opacity-50' : 'active:opacity-80'}`}
    >
      <Txt v="tombolKecil" className={active ? 'text-white' : 'text-typography-700'} numberOfLines={1}>
        {label}
      </Txt>
      {adaLencana ? (
        <View className={`rounded-full px-1.5 ${ISI_BAHAYA}`} style={{ minWidth: 18, paddingVertical: 2, alignItems: 'center' }}>
          <Txt v="lencana">{String(badge)}</Txt>
        </View>
      ) : null}
    </Pressable>
  );
}

export function ChipRow({ children, wrap, label }: { children: ReactNode; wrap?: boolean; label?: string }) {
  if (wrap)
    return (
      <View role="radiogroup" accessibilityLabel={label} style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
        {children}
      </View>
    );
  return (
    <ScrollView
      role="radiogroup"
      accessibilityLabel={label}
      horizontal
      showsHorizontalScrollIndicator={false}
      contentContainerStyle={{ gap: 8, flexDirection: 'row' }}
    >
      {children}
    </ScrollView>
  );
}
