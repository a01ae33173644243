import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { Animated, RefreshControl, View, type DimensionValue, type ViewStyle } from 'react-native';
import { useColors } from '@/components/theme';
import { IkonKosong, type IkonKomponen } from '@/components/ikon';
import { Button } from './Button';
import { Txt } from './Txt';

// ---- empty state ----

export function EmptyState({
  icon: Ikon = IkonKosong,
  title,
  description,
  menyaring,
  titleMenyaring = 'Tidak ada hasil',
  descriptionMenyaring = 'Tidak ada hasil untuk pencarian/filter ini.',
  onReset,
  resetLabel = 'Hapus filter',
  action,
  actionSekunder,
  compact,
  footer,
}: {
  icon?: IkonKomponen;
  title: string;
  description?: string;
  menyaring?: boolean;
  titleMenyaring?: string;
  descriptionMenyaring?: string;
  onReset?: () => void;
  resetLabel?: string;
  action?: { label: string; onPress: () => void };
  actionSekunder?: { label: string; onPress: () => void };
  compact?: boolean;
  footer?: ReactNode;
}) {
  const w = useColors();
  const judul = menyaring ? titleMenyaring : title;
  const uraian = menyaring ? descriptionMenyaring : description;
  return (
    <View testID="empty-state" style={{ alignItems: 'center', paddingVertical: compact ? 20 : 40, paddingHorizontal: compact ? 16 : 24, gap: compact ? 6 : 8 }}>
      <View style={{ marginBottom: compact ? 2 : 6 }}>
        <Ikon size={compact ? 28 : 44} color={w.iconFaint} secondaryColor={w.textFaint} secondaryOpacity={0.4} />
      </View>
      <Txt v={compact ? 'judulKartu' : 'judulBagian'} style={{ textAlign: 'center' }}>
        {judul}
      </Txt>
      {uraian ? (
        <Txt v="sekunder" className="text-typography-500" style={{ textAlign: 'center', maxWidth: 360 }}>
          {uraian}
        </Txt>
      ) : null}
      {menyaring ? (
        onReset ? (
          <View style={{ marginTop: 8 }}>
            <Button label={resetLabel} onPress={onReset} variant="secondary" size="sm" fullWidth={false} suara="aman" />
          </View>
        ) : null
      ) : (
        <>
          {action || actionSekunder ? (
            <View style={{ flexDirection: 'row', gap: 8, marginTop: 8 }}>
              {action ? <Button label={action.label} onPress={action.onPress} size="sm" fullWidth={false} /> : null}
              {actionSekunder ? <Button label={actionSekunder.label} onPress={actionSekunder.onPress} variant="secondary" size="sm" fullWidth={false} /> : null}
            </View>
          ) : null}
          {footer}
        </>
      )}
    </View>
  );
}

// ---- pull to refresh ----

export const BATAS_TUNGGU_NAIK_MS = 1_000;

/** The pull-to-refresh control: on while the refresh runs (its promise, or the busy flag rising and falling). */
export function useRefresh(sibuk: boolean, segarkan: () => unknown) {
  const w = useColors();
  const [berputar, setBerputar] = useState(false);
  const tarikan = useRef(0);
  const menungguFlag = useRef<{ naik: boolean; batas: ReturnType<typeof setTimeout> | null } | null>(null);

  useEffect(() => {
    const m = menungguFlag.current;
    if (!m) return;
    if (sibuk) m.naik = true;
    else if (m.naik) {
      if (m.batas) clearTimeout(m.batas);
      menungguFlag.current = null;
      setBerputar(false);
    }
  }, [sibuk]);
  useEffect(() => () => void (menungguFlag.current?.batas && clearTimeout(menungguFlag.current.batas)), []);

  const onRefresh = useCallback(() => {
    const ini = ++tarikan.current;
    setBerputar(true);
    let hasil: unknown;
    try {
      hasil = segarkan();
    } catch (e) {
      setBerputar(false);
      throw e;
    }
    if (hasil && typeof (hasil as Promise<unknown>).then === 'function') {
      const selesai = () => {
        if (tarikan.current === ini) setBerputar(false);
      };
      (hasil as Promise<unknown>).then(selesai, selesai);
      return;
    }
    if (menungguFlag.current?.batas) clearTimeout(menungguFlag.current.batas);
    const m: { naik: boolean; batas: ReturnType<typeof setTimeout> | null } = { naik: sibuk, batas: null };
    m.batas = setTimeout(() => {
      if (menungguFlag.current === m && !m.naik) {
        menungguFlag.current = null;
        setBerputar(false);
      }
    }, BATAS_TUNGGU_NAIK_MS);
    menungguFlag.current = m;
  }, [segarkan, sibuk]);

  return { refreshing: berputar, control: <RefreshControl refreshing={berputar} onRefresh={onRefresh} colors={[w.brand]} tintColor={w.brand} /> };
}

// ---- loading placeholders ----

const denyut = new Animated.Value(0.35);
let dipasang = 0;
let putaran: Animated.CompositeAnimation | null = null;
function mulaiDenyut() {
  if (dipasang++ > 0) return;
  putaran = Animated.loop(
    Animated.sequence([
      Animated.timing(denyut, { toValue: 0.7, duration: 700, useNativeDriver: false }),
      Animated.timing(denyut, { toValue: 0.35, duration: 700, useNativeDriver: false }),
    ]),
  );
  putaran.start();
}
function hentikanDenyut() {
  if (--dipasang > 0) return;
  putaran?.stop();
  putaran = null;
  denyut.setValue(0.35);
}

/** A placeholder block; every mounted skeleton pulses on one shared value. */
export function Skeleton({ width = '100%', height = 14, radius = 8, style }: { width?: DimensionValue; height?: DimensionValue; radius?: number; style?: ViewStyle }) {
  const w = useColors();
  useEffect(() => {
    mulaiDenyut();
    return hentikanDenyut;
  }, []);
  return <Animated.View style={[{ width, height, borderRadius: radius, backgroundColor: w.skeleton, opacity: denyut }, style]} />;
}

const KERANGKA = 'rounded-2xl border border-outline-200 bg-background-0';

export function ProductCardSkeleton() {
  return (
    <View className={KERANGKA} style={{ flex: 1, padding: 10, gap: 8 }}>
      <Skeleton height={96} radius={12} />
      <Skeleton width="80%" />
      <Skeleton width="50%" height={12} />
    </View>
  );
}

export function ProductGridSkeleton({ count = 6, columns = 2 }: { count?: number; columns?: number }) {
  const kolom = Math.max(1, columns);
  const baris = Math.max(2, Math.ceil(count / kolom));
  return (
    <View style={{ gap: 10 }} accessibilityLabel="Memuat" role="progressbar">
      {Array.from({ length: baris }, (_, i) => (
        <View key={i} style={{ flexDirection: 'row', gap: 10 }}>
          {Array.from({ length: kolom }, (_, j) => (
            <ProductCardSkeleton key={j} />
          ))}
        </View>
      ))}
    </View>
  );
}

export function TransactionCardSkeleton() {
  return (
    <View className={KERANGKA} style={{ padding: 14, flexDirection: 'row', alignItems: 'center', gap: 12 }}>
      <Skeleton width={40} height={40} radius={12} />
      <View style={{ flex: 1, gap: 6 }}>
        <Skeleton width="55%" />
        <Skeleton width="35%" height={11} />
      </View>
      <Skeleton width={72} height={16} />
    </View>
  );
}

export function TransactionListSkeleton({ count = 5 }: { count?: number }) {
  return (
    <View style={{ gap: 10 }} accessibilityLabel="Memuat" role="progressbar">
      {Array.from({ length: count }, (_, i) => (
        <TransactionCardSkeleton key={i} />
      ))}
    </View>
  );
}

export function CardSkeleton() {
  return (
    <View className={KERANGKA} style={{ padding: 16, gap: 10 }}>
      <Skeleton width="40%" height={16} />
      <Skeleton />
      <Skeleton width="70%" />
    </View>
  );
}

export function ListSkeleton({ rows = 4, padded = true }: { rows?: number; padded?: boolean }) {
  return (
    <View style={{ gap: 10, padding: padded ? 16 : 0 }} accessibilityLabel="Memuat" role="progressbar">
      {Array.from({ length: rows }, (_, i) => (
        <TransactionCardSkeleton key={i} />
      ))}
    </View>
  );
}

export function MuatHalaman({ rows = 3 }: { rows?: number }) {
  return (
    <View testID="muat-halaman" accessibilityLabel="Memuat" role="progressbar" style={{ gap: 12 }}>
      <CardSkeleton />
      {Array.from({ length: rows }, (_, i) => (
        <TransactionCardSkeleton key={i} />
      ))}
    </View>
  );
}

// ---- brand ----

// The mark lives in a file of its own: the in-page splash draws it before the rest of the kit is loaded.
export { BrandMark } from './BrandMark';

/** Touch feedback; the desktop page has none, so every call does nothing. */
export const haptics = {
  tap: () => {},
  bump: () => {},
  success: () => {},
  warn: () => {},
  error: () => {},
};
