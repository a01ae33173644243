// The intro slides shown before the first sign-in on a device.
import { useRef, useState } from 'react';
import { Pressable, ScrollView, View, useWindowDimensions, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { CartLarge2Icon } from '@solar-icons/react-native/linear/cart-large-2';
import { Chart2Icon } from '@solar-icons/react-native/linear/chart-2';
import { WiFiOffIcon } from '@solar-icons/react-native/linear/wi-fi-off';
import { RocketIcon } from '@solar-icons/react-native/linear/rocket';
import { LoginIcon } from '@solar-icons/react-native/linear/login';
import { HERO } from '@/components/theme/warna';
import { useLayout } from '@/components/layout/useLayout';
import { BrandMark, Button, Txt } from '@/components/ui';
import { LayarPeta, useElemenPeta } from '@/components/peta/kait';
import { useUiStore } from '@/components/frame/useUiStore';
import { LatarHero } from '@/features/auth/AuthShell';
import { indeksSlide, SLIDES, tinggiAtas, type Slide } from './slide';

const IKON = { keranjang: CartLarge2Icon, grafik: Chart2Icon, tanpaSinyal: WiFiOffIcon, roket: RocketIcon } as const;

function TautanLewati({ onPress }: { onPress: () => void }) {
  useElemenPeta({ peran: 'tombol', label: 'Lewati pengenalan', aktif: true, kelas: 'aman' }, onPress);
  return (
    <Pressable role="button" accessibilityLabel="Lewati pengenalan" onPress={onPress} hitSlop={10} testID="pengenalan-lewati">
      {({ pressed }) => (
        <Txt v="badanTegas" style={{ color: HERO.white, opacity: pressed ? 0.6 : 0.9 }}>
          Lewati
        </Txt>
      )}
    </Pressable>
  );
}

function HalamanIkon({ slide, lebar, tinggi }: { slide: Slide; lebar: number; tinggi: number }) {
  const Ikon = IKON[slide.ikon];
  return (
    <View style={{ width: lebar, height: tinggi, alignItems: 'center', justifyContent: 'center' }}>
      <View
        style={{
          width: 144,
          height: 144,
          borderRadius: 40,
          alignItems: 'center',
          justifyContent: 'center',
          backgroundColor: 'rgba(255, 255, 255, 0.12)',
          borderWidth: 1,
          borderColor: 'rgba(255, 255, 255, 0.18)',
        }}
      >
        <Ikon size={64} color={HERO.white} strokeWidth={1.2} />
      </View>
    </View>
  );
}

export function LayarPengenalan() {
  const router = useRouter();
  const inset = useSafeAreaInsets();
  const { width, height } = useWindowDimensions();
  const { isWide } = useLayout();
  const completeOnboarding = useUiStore((s) => s.completeOnboarding);
  const pager = useRef<ScrollView>(null);
  const [indeks, setIndeks] = useState(0);
  // While "Lanjut" scrolls to a slide, the pager's passing offsets must not pull the index back.
  const tujuan = useRef<{ i: number; sampai: number } | null>(null);
  const terakhir = indeks === SLIDES.length - 1;
  const slide = SLIDES[indeks];
  const atas = tinggiAtas(height, isWide);

  const ikuti = (e: NativeSyntheticEvent<NativeScrollEvent>) => {
    const i = indeksSlide(e.nativeEvent.contentOffset.x, width);
    const t = tujuan.current;
    if (t && Date.now() < t.sampai && i !== t.i) return;
    tujuan.current = null;
    setIndeks(i);
  };
  const ke = (i: number) => {
    tujuan.current = { i, sampai: Date.now() + 800 };
    setIndeks(i);
    pager.current?.scrollTo({ x: i * width, animated: true });
  };
  const tinggiPager = atas - (inset.top + 16 + 30) - 28;
  const keluar = async (tujuan: Href) => {
    try {
      await completeOnboarding();
    } catch {
      /* the intro may show once more after a reload */
    }
    router.replace(tujuan);
  };

  return (
    <LayarPeta nama="Pengenalan">
      <View testID="layar-pengenalan" style={{ flex: 1 }} className="bg-background-0">
        <View style={{ height: atas }}>
          <LatarHero>
            <View
              style={{
                flexDirection: 'row',
                alignItems: 'center',
                justifyContent: 'space-between',
                paddingTop: inset.top + 16,
                paddingHorizontal: 20,
                width: '100%',
                maxWidth: isWide ? 960 : undefined,
                alignSelf: 'center',
              }}
            >
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                <BrandMark size={30} />
                <Txt v="judulKartu" className="text-white" style={{ fontFamily: 'Rubik_700Bold' }}>
                  Kovra PoS
                </Txt>
              </View>
              {terakhir ? null : <TautanLewati onPress={() => void keluar('/(auth)/login')} />}
            </View>
            <ScrollView
              ref={pager}
              horizontal
              pagingEnabled
              showsHorizontalScrollIndicator={false}
              onScroll={ikuti}
              onMomentumScrollEnd={ikuti}
              scrollEventThrottle={16}
              style={{ flex: 1 }}
              accessibilityLabel="Slide pengenalan"
            >
              {SLIDES.map((s) => (
                <HalamanIkon key={s.eyebrow} slide={s} lebar={width} tinggi={tinggiPager} />
              ))}
            </ScrollView>
          </LatarHero>
        </View>
        <View
          className="bg-background-0"
          style={{
            flex: 1,
            marginTop: -28,
            borderTopLeftRadius: 28,
            borderTopRightRadius: 28,
            width: '100%',
            maxWidth: isWide ? 560 : undefined,
            alignSelf: 'center',
            paddingHorizontal: 24,
            paddingTop: 28,
            paddingBottom: inset.bottom + 24,
          }}
        >
          <View style={{ flex: 1 }} aria-live="polite">
            <Txt v="labelBagian" className="text-primary-600" style={{ letterSpacing: 1.6 }}>
              {slide.eyebrow}
            </Txt>
            <Txt v="hero" className="text-typography-900" role="heading" aria-level={1} style={{ marginTop: 8 }}>
              {`${slide.judul[0]}\n${slide.judul[1]}`}
            </Txt>
            <Txt v="badan" className="text-typography-600" style={{ marginTop: 12 }}>
              {slide.deskripsi}
            </Txt>
          </View>
          <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', marginTop: 20, marginBottom: 16 }}>
            <View style={{ flexDirection: 'row', gap: 6 }} accessibilityLabel={`Slide ${indeks + 1} dari ${SLIDES.length}`}>
              {SLIDES.map((s, i) => (
                <View
                  key={s.eyebrow}
                  className={i === indeks ? 'bg-primary-500' : 'bg-outline-200'}
                  style={{ height: 8, width: i === indeks ? 24 : 8, borderRadius: 4 }}
                />
              ))}
            </View>
            <Txt v="kode" testID="pengenalan-posisi">{`${indeks + 1} / ${SLIDES.length}`}</Txt>
          </View>
          {terakhir ? (
            <View style={{ flexDirection: 'row', gap: 10 }}>
              <View style={{ flex: 1 }}>
                <Button label="Masuk" variant="outline" icon={LoginIcon} onPress={() => void keluar('/(auth)/login')} testID="pengenalan-masuk" />
              </View>
              <View style={{ flex: 1 }}>
                <Button label="Daftar Gratis" onPress={() => void keluar('/(auth)/register')} testID="pengenalan-daftar" />
              </View>
            </View>
          ) : (
            <Button label="Lanjut" onPress={() => ke(Math.min(SLIDES.length - 1, Math.max(indeks, tujuan.current?.i ?? 0) + 1))} testID="pengenalan-lanjut" />
          )}
        </View>
      </View>
    </LayarPeta>
  );
}
