// The round home and voice button of the frame (middle of the bar, top of the rail). A tap goes home, or ends
// listening while it listens; holding it for a second starts voice input through the voice store's trigger.
import { memo, useEffect, useRef } from 'react';
import { Animated, Easing, Pressable, View } from 'react-native';
import { router } from 'expo-router';
import { BrandMark, useToast } from '@/components/kit';
import { BRAND, useColors } from '@/components/theme';
import { PESAN_TANPA_PENGENAL, TAHAN_SUARA_MS } from '@/lib/suara';
import { useSuaraStore } from '@/lib/suara/store';

export function petunjukLingkaran(labelTujuan: string | null | undefined): string {
  return `${labelTujuan ? `Tahan 1 detik untuk dikte suara ke ${labelTujuan}` : 'Tahan 1 detik untuk perintah suara'} · atau Ctrl+Spasi`;
}

export const LingkaranKovra = memo(function LingkaranKovra({
  ukuran,
  terangkat = false,
  onPress,
}: {
  ukuran: number;
  terangkat?: boolean;
  /** The tap when not listening; home by default. */
  onPress?: () => void;
}) {
  const w = useColors();
  const { show } = useToast();
  const mendikte = useSuaraStore((s) => s.mendikte);
  const labelTujuan = useSuaraStore((s) => s.target?.label ?? null);
  const cincin = useRef(new Animated.Value(0)).current;
  const tahan = useRef<ReturnType<typeof setTimeout> | null>(null);
  const tertahan = useRef(false);

  useEffect(() => () => void (tahan.current && clearTimeout(tahan.current)), []);

  const picuSuara = () => {
    const s = useSuaraStore.getState();
    if (s.didukung && s.pemicu) s.pemicu();
    else show(PESAN_TANPA_PENGENAL, 'error');
  };
  const ketuk = () => {
    if (useSuaraStore.getState().mendikte) {
      useSuaraStore.getState().pemicu?.();
      return;
    }
    if (onPress) onPress();
    else router.navigate('/(app)');
  };
  const masuk = () => {
    tertahan.current = false;
    if (useSuaraStore.getState().mendikte) return;
    cincin.setValue(0);
    Animated.timing(cincin, { toValue: 1, duration: TAHAN_SUARA_MS, easing: Easing.linear, useNativeDriver: false }).start();
    tahan.current = setTimeout(() => {
      tahan.current = null;
      tertahan.current = true;
      picuSuara();
    }, TAHAN_SUARA_MS);
  };
  const keluar = () => {
    Animated.timing(cincin, { toValue: 0, duration: 120, useNativeDriver: false }).start();
    if (tahan.current) {
      clearTimeout(tahan.current);
      tahan.current = null;
    }
  };
  const tekan = () => {
    if (tertahan.current) {
      tertahan.current = false;
      return;
    }
    ketuk();
  };

  const skala = cincin.interpolate({ inputRange: [0, 1], outputRange: [1, 1.28] });
  const redup = cincin.interpolate({ inputRange: [0, 0.05, 1], outputRange: [0, 0.35, 0.6] });
  return (
    <View style={{ width: ukuran, height: ukuran }}>
      <Animated.View
        pointerEvents="none"
        style={{
          position: 'absolute',
          inset: 0,
          borderRadius: ukuran / 2,
          backgroundColor: BRAND,
          opacity: redup,
          transform: [{ scale: skala }],
        }}
      />
      <Pressable
        testID="lingkaran-kovra"
        role="button"
        accessibilityLabel={mendikte ? 'Hentikan dikte suara' : 'Beranda'}
        accessibilityHint={petunjukLingkaran(labelTujuan)}
        accessibilityActions={[{ name: 'perintah-suara', label: 'Perintah suara' }]}
        onAccessibilityAction={(e) => {
          if (e.nativeEvent.actionName === 'perintah-suara' && !useSuaraStore.getState().mendikte) picuSuara();
        }}
        onPressIn={masuk}
        onPressOut={keluar}
        onPress={tekan}
        style={{
          width: ukuran,
          height: ukuran,
          borderRadius: ukuran / 2,
          backgroundColor: mendikte ? w.bg : BRAND,
          alignItems: 'center',
          justifyContent: 'center',
          borderWidth: mendikte ? 2 : terangkat ? 4 : 0,
          borderColor: mendikte ? w.error : 'rgba(255,255,255,0.9)',
          boxShadow: terangkat ? '0px 6px 14px rgba(5, 150, 105, 0.35)' : undefined,
        }}
      >
        {mendikte ? (
          <View style={{ width: ukuran / 2, height: ukuran / 2, borderRadius: ukuran / 10, backgroundColor: w.error }} />
        ) : (
          <BrandMark size={Math.round(ukuran * (terangkat ? 0.62 : 0.7))} tone="white" />
        )}
      </Pressable>
    </View>
  );
});
