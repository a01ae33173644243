// The in-page boot splash, shown until the six boot gates are open; after 8 s it names the gates still pending
// and after 20 s it offers a reload.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { Animated, Easing, Pressable, Text, View } from 'react-native';
import { LinearGradient } from 'expo-linear-gradient';
import { BrandMark } from '@/components/ui/BrandMark';
import { BRAND_DEEP, DARK, FONTS, HERO, HERO_GRADIENT, LIGHT } from '@/components/theme';
import type { DiagnosisBoot } from './boot';

function muatUlang() {
  (globalThis as { location?: { reload?: () => void } }).location?.reload?.();
}

export function SplashScreen({ diagnosis }: { diagnosis: DiagnosisBoot | null }) {
  const muncul = useRef(new Animated.Value(0)).current;
  const skala = useRef(new Animated.Value(0.86)).current;
  const denyut = useRef(new Animated.Value(0)).current;

  // When the page's own splash is first in the document (the start-up profile reads it).
  useLayoutEffect(() => {
    globalThis.performance?.mark?.('kovra:splash-dipasang');
  }, []);

  useEffect(() => {
    Animated.parallel([
      Animated.timing(muncul, { toValue: 1, duration: 520, easing: Easing.out(Easing.quad), useNativeDriver: false }),
      Animated.timing(skala, { toValue: 1, duration: 640, easing: Easing.out(Easing.back(1.3)), useNativeDriver: false }),
    ]).start();
    const ulang = Animated.loop(
      Animated.sequence([
        Animated.timing(denyut, { toValue: 1, duration: 900, easing: Easing.inOut(Easing.quad), useNativeDriver: false }),
        Animated.timing(denyut, { toValue: 0, duration: 900, easing: Easing.inOut(Easing.quad), useNativeDriver: false }),
      ]),
    );
    ulang.start();
    return () => ulang.stop();
  }, [muncul, skala, denyut]);

  return (
    <View testID="splash-boot" accessibilityLabel="Kovra PoS sedang dibuka" style={{ flex: 1, backgroundColor: BRAND_DEEP, overflow: 'hidden' }}>
      <LinearGradient colors={[...HERO_GRADIENT]} start={{ x: 0, y: 0 }} end={{ x: 1, y: 1 }} style={{ position: 'absolute', inset: 0 }} />
      <View style={{ position: 'absolute', width: 340, height: 340, borderRadius: 170, top: -120, right: -110, backgroundColor: HERO.glowA, opacity: 0.18 }} />
      <View style={{ position: 'absolute', width: 300, height: 300, borderRadius: 150, bottom: -110, left: -100, backgroundColor: HERO.glowB, opacity: 0.16 }} />

      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24 }}>
        <Animated.View style={{ alignItems: 'center', opacity: muncul, transform: [{ scale: skala }] }}>
          <View style={{ borderRadius: 28, boxShadow: '0px 12px 28px rgba(0, 0, 0, 0.35)' }}>
            <BrandMark size={104} />
          </View>
          <Text
            style={{ marginTop: 20, color: '#FFFFFF', fontSize: 30, lineHeight: 36, letterSpacing: -0.5, fontWeight: '800', fontFamily: FONTS.displayExtraBold }}
          >
            Kovra PoS
          </Text>
          <Text style={{ marginTop: 4, color: HERO.accent, fontSize: 15, lineHeight: 20, fontFamily: FONTS.bodyMedium }}>Kasir &amp; manajemen toko</Text>
        </Animated.View>
      </View>

      <View style={{ position: 'absolute', bottom: 48, left: 0, right: 0, alignItems: 'center' }}>
        <View style={{ width: 96, height: 4, borderRadius: 2, backgroundColor: 'rgba(255,255,255,0.18)', overflow: 'hidden' }}>
          <Animated.View
            style={{
              width: 96,
              height: 4,
              borderRadius: 2,
              backgroundColor: HERO.bar,
              transformOrigin: 'left',
              transform: [
                { translateX: denyut.interpolate({ inputRange: [0, 1], outputRange: [-48, 0] }) },
                { scaleX: denyut.interpolate({ inputRange: [0, 1], outputRange: [0.2, 1] }) },
              ],
            }}
          />
        </View>
      </View>

      {diagnosis ? (
        <View
          testID="diagnosis-boot"
          accessibilityRole="alert"
          style={{
            position: 'absolute',
            top: 16,
            left: 16,
            right: 16,
            padding: 12,
            borderRadius: 10,
            backgroundColor: DARK.surface,
            borderWidth: 1,
            borderColor: DARK.warning,
            gap: 4,
          }}
        >
          <Text style={{ color: DARK.warning, fontSize: 13, lineHeight: 18, fontWeight: '700', fontFamily: FONTS.bodyBold }}>Boot belum selesai</Text>
          <Text style={{ color: DARK.text, fontSize: 13, lineHeight: 18, fontFamily: FONTS.body }}>
            {`Masih menunggu: ${diagnosis.tertunda.join(', ')}`}
          </Text>
          {diagnosis.bolehMuatUlang ? (
            <Pressable
              accessibilityRole="button"
              accessibilityLabel="Muat ulang"
              onPress={muatUlang}
              style={({ pressed }) => ({
                marginTop: 6,
                alignSelf: 'flex-start',
                backgroundColor: LIGHT.warning,
                borderRadius: 999,
                paddingVertical: 6,
                paddingHorizontal: 14,
                opacity: pressed ? 0.8 : 1,
              })}
            >
              <Text style={{ color: '#1F1300', fontSize: 13, lineHeight: 18, fontWeight: '700', fontFamily: FONTS.bodyBold }}>Muat ulang</Text>
            </Pressable>
          ) : null}
        </View>
      ) : null}
    </View>
  );
}
