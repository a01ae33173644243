import { useEffect, useRef, type ReactNode } from 'react';
import { Pressable, ScrollView, type RefreshControlProps, View, useWindowDimensions, type NativeScrollEvent, type NativeSyntheticEvent, type StyleProp, type ViewStyle } from 'react-native';
import type { ReactElement } from 'react';
import { useGlobalSearchParams, usePathname, useRouter } from 'expo-router';
import { LinearGradient } from 'expo-linear-gradient';
import Svg, { Circle, Path, Pattern, Rect } from 'react-native-svg';
import { Defs, useIdSvg } from './svg';
import Animated, { Easing, useAnimatedStyle, useSharedValue, withTiming } from 'react-native-reanimated';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { BRAND, BRAND_GRADIENT } from '@/components/theme/warna';
import { useLayout, useReadableStyle } from '@/components/layout/useLayout';
import { useLayarFokus } from '@/lib/cache/kait';
import { OfflineBanner } from './OfflineBanner';
import { useElemenPeta } from '@/components/peta/kait';
import { IkonKembali, type IkonKomponen } from '@/components/ikon';
import { dilayangi, ambilArah, dekatUjungGulir, DURASI_SLIDE_MS, hitungGeser, JARAK_UJUNG_GULIR, masukBergeser, tandaiMundur } from './aturan';
import { sambungan } from './sambungan';
import { TxtSusut } from './Txt';

// ---- entrance ----

/** Each time the screen gains focus it fades in while sliding from the side it came from. */
export function SlideIn({ children, style }: { children: ReactNode; style?: StyleProp<ViewStyle> }) {
  const fokus = useLayarFokus();
  const { width } = useWindowDimensions();
  const jalan = useSharedValue(1);
  const geser = useSharedValue(0);
  useEffect(() => {
    if (!fokus) return;
    const arah = ambilArah();
    if (!masukBergeser(width)) {
      geser.value = 0;
      jalan.value = 1;
      return;
    }
    geser.value = hitungGeser(width, arah);
    jalan.value = 0;
    jalan.value = withTiming(1, { duration: DURASI_SLIDE_MS, easing: Easing.linear });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fokus]);
  const gaya = useAnimatedStyle(() => {
    const t = jalan.value;
    return { opacity: Math.min(1, t / 0.35), transform: [{ translateX: geser.value * Math.pow(1 - t, 3) }] };
  });
  return <Animated.View style={[{ flex: 1 }, style, gaya]}>{children}</Animated.View>;
}
export const FadeIn = SlideIn;

// ---- gradient band ----

export function GradientBackground({
  colors = BRAND_GRADIENT as unknown as string[],
  pattern = 'dots',
  patternColor = '#FFFFFF',
  patternOpacity = 0.12,
  borderRadius,
  style,
}: {
  colors?: readonly string[];
  pattern?: 'dots' | 'grid' | 'none';
  patternColor?: string;
  patternOpacity?: number;
  borderRadius?: number;
  style?: StyleProp<ViewStyle>;
}) {
  const idPola = useIdSvg(pattern === 'dots' ? 'kit-pola-titik' : 'kit-pola-kisi');
  return (
    <View pointerEvents="none" style={[{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, overflow: 'hidden', borderRadius }, style]}>
      <LinearGradient colors={colors as [string, string, ...string[]]} start={{ x: 0, y: 0 }} end={{ x: 1, y: 1 }} style={{ flex: 1 }} />
      {pattern !== 'none' ? (
        <View style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0 }}>
        <Svg width="100%" height="100%">
          <Defs>
            {pattern === 'dots' ? (
              <Pattern id={idPola} width={22} height={22} patternUnits="userSpaceOnUse">
                <Circle cx={4} cy={4} r={2} fill={patternColor} />
              </Pattern>
            ) : (
              <Pattern id={idPola} width={28} height={28} patternUnits="userSpaceOnUse">
                <Path d="M0 0.5 H28 M0.5 0 V28" stroke={patternColor} strokeWidth={1} />
              </Pattern>
            )}
          </Defs>
          <Rect width="100%" height="100%" fill={`url(#${idPola})`} opacity={patternOpacity} />
        </Svg>
        </View>
      ) : null}
    </View>
  );
}

// ---- header ----

/** Back: marks the move as backward, then goes back, or home when there is no history. */
export function useKembaliAtauBeranda() {
  const router = useRouter();
  return () => {
    tandaiMundur();
    if (router.canGoBack()) router.back();
    else router.replace('/(app)');
  };
}

function TombolKembali({ onBack }: { onBack?: () => void }) {
  const kembali = useKembaliAtauBeranda();
  const jalankan = onBack ?? kembali;
  useElemenPeta({ peran: 'tombol', label: 'Kembali', aktif: true, kelas: 'aman' }, jalankan);
  return (
    <Pressable
      role="button"
      accessibilityLabel="Kembali"
      onPress={jalankan}
      style={({ pressed, ...s }) => ({
        width: 40,
        height: 40,
        borderRadius: 20,
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: `rgba(255, 255, 255, ${pressed ? 0.3 : dilayangi(s) ? 0.24 : 0.18})`,
      })}
    >
      <IkonKembali size={20} color="#FFFFFF" />
    </Pressable>
  );
}

export interface ScreenHeaderProps {
  title: string;
  titleIcon?: IkonKomponen;
  salamIcon?: ReactNode;
  subtitle?: string;
  subtitleIcon?: IkonKomponen;
  showBack?: boolean;
  onBack?: () => void;
  right?: ReactNode;
  colors?: readonly string[];
  pattern?: 'dots' | 'grid' | 'none';
  children?: ReactNode;
  rounded?: boolean;
  showNetworkStatus?: boolean;
  info?: boolean;
}

export function ScreenHeader({
  title,
  titleIcon,
  salamIcon,
  subtitle,
  subtitleIcon: IkonSub,
  showBack = false,
  onBack,
  right,
  colors,
  pattern = 'none',
  children,
  rounded = true,
  showNetworkStatus = true,
  info = true,
}: ScreenHeaderProps) {
  const { isWide } = useLayout();
  const atas = useSafeAreaInsets().top;
  const path = usePathname();
  const query = useGlobalSearchParams();
  const IkonLayar = IkonSub ? undefined : (sambungan.ikonLayarUntuk(path, query as Record<string, string>) ?? titleIcon);
  const Info = info ? sambungan.InfoTombol : null;
  const adaAksi = Boolean(Info || right);
  const barisAksi = !isWide && adaAksi;
  const sudut = rounded ? (isWide ? 16 : 28) : 0;
  const bawahDalam = isWide ? 12 : barisAksi ? (children ? 16 : 22) : children ? 24 : 40;
  const aksi = adaAksi ? (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
      {Info ? <Info /> : null}
      {right}
    </View>
  ) : null;
  return (
    <View>
      <View
        testID="screen-header"
        style={{
          backgroundColor: BRAND,
          borderBottomLeftRadius: sudut,
          borderBottomRightRadius: sudut,
          overflow: 'hidden',
          paddingTop: atas + (isWide ? 2 : 8),
          paddingHorizontal: 20,
        }}
      >
        <GradientBackground colors={colors} pattern={pattern} />
        <View
          pointerEvents="none"
          style={{ position: 'absolute', width: 220, height: 220, borderRadius: 110, top: -110, right: -60, backgroundColor: 'rgba(255, 255, 255, 0.08)' }}
        />
        <View style={{ paddingTop: isWide ? 4 : 8, paddingBottom: bawahDalam }}>
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12, minHeight: 40 }}>
            {showBack ? <TombolKembali onBack={onBack} /> : null}
            <View style={{ flex: 1, minWidth: 0 }}>
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                {IkonLayar && !subtitle ? <IkonLayar size={20} color="#FFFFFF" /> : null}
                <TxtSusut susut={0.72} v={isWide ? 'judulLayarRingkas' : 'judulLayar'} role="heading" aria-level={1} style={{ flexShrink: 1 }}>
                  {title}
                </TxtSusut>
                {salamIcon ? <View style={{ width: 20, height: 20 }}>{salamIcon}</View> : null}
              </View>
              {subtitle ? (
                <View style={{ flexDirection: 'row', alignItems: 'center', gap: 6, marginTop: 2 }}>
                  {IkonSub ? (
                    <View style={{ opacity: 0.8 }}>
                      <IkonSub size={13} color="#FFFFFF" />
                    </View>
                  ) : IkonLayar ? (
                    <IkonLayar size={15} color="rgba(255, 255, 255, 0.8)" />
                  ) : null}
                  <TxtSusut susut={0.85} v="sekunder" className="text-white" style={{ fontFamily: 'Rubik_500Medium', color: 'rgba(255, 255, 255, 0.8)', flexShrink: 1 }}>
                    {subtitle}
                  </TxtSusut>
                </View>
              ) : null}
            </View>
            {isWide ? aksi : null}
          </View>
          {barisAksi ? <View style={{ flexDirection: 'row', justifyContent: 'flex-end', marginTop: 10 }}>{aksi}</View> : null}
          {children ? <View style={{ marginTop: isWide ? 8 : 16 }}>{children}</View> : null}
        </View>
      </View>
      {showNetworkStatus ? <OfflineBanner /> : null}
    </View>
  );
}

// ---- screen ----

export interface ScreenProps {
  header?: ScreenHeaderProps;
  headerNode?: ReactNode;
  atasIsi?: ReactNode;
  scroll?: boolean;
  contentClassName?: string;
  contentStyle?: StyleProp<ViewStyle>;
  refreshControl?: ReactElement<RefreshControlProps>;
  bottomInset?: boolean;
  readable?: boolean;
  onEndReached?: () => void;
  children?: ReactNode;
  testID?: string;
}

export function Screen({
  header,
  headerNode,
  atasIsi,
  scroll = true,
  contentClassName,
  contentStyle,
  refreshControl,
  bottomInset = true,
  readable = false,
  onEndReached,
  children,
  testID,
}: ScreenProps) {
  const bawah = useSafeAreaInsets().bottom;
  const gayaBaca = useReadableStyle();
  const ujung = useRef(onEndReached);
  ujung.current = onEndReached;
  const padBawah = bottomInset ? bawah + 16 : 0;
  const isi = readable && gayaBaca ? [gayaBaca, contentStyle] : contentStyle;
  const onScroll = onEndReached
    ? (e: NativeSyntheticEvent<NativeScrollEvent>) => {
        if (dekatUjungGulir(e.nativeEvent, JARAK_UJUNG_GULIR)) ujung.current?.();
      }
    : undefined;
  return (
    <View testID={testID} className="flex-1 bg-background-0" style={{ flex: 1, minHeight: 0 }}>
      {headerNode}
      {header ? <ScreenHeader {...header} /> : null}
      {atasIsi}
      <SlideIn>
        {scroll ? (
          <ScrollView
            style={{ flex: 1 }}
            keyboardShouldPersistTaps="handled"
            showsVerticalScrollIndicator={false}
            refreshControl={refreshControl}
            onScroll={onScroll}
            scrollEventThrottle={200}
            contentContainerClassName={contentClassName}
            contentContainerStyle={[{ paddingBottom: padBawah }, isi]}
          >
            {children}
          </ScrollView>
        ) : (
          <View className={contentClassName} style={[{ flex: 1, minHeight: 0, paddingBottom: padBawah }, isi]}>
            {children}
          </View>
        )}
      </SlideIn>
    </View>
  );
}
