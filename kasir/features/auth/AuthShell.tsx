// The frame of every sign-in screen: the brand on the deep hero, then one card with the error, the body and
// the footer. Centred on wide windows; on narrow ones the card follows the hero.
import type { ReactNode } from 'react';
import { KeyboardAvoidingView, Pressable, ScrollView, View } from 'react-native';
import { LinearGradient } from 'expo-linear-gradient';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { BRAND_DEEP, HERO, HERO_GRADIENT } from '@/components/theme/warna';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { BrandMark, Txt } from '@/components/ui';
import { IkonGalat, IkonTutup } from '@/components/ikon';
import { useElemenPeta } from '@/components/peta/kait';

export const LEBAR_KARTU_AUTH = 460;

export function LatarHero({ children }: { children?: ReactNode }) {
  return (
    <View style={{ flex: 1, backgroundColor: BRAND_DEEP }}>
      <LinearGradient
        colors={HERO_GRADIENT as unknown as [string, string, string]}
        start={{ x: 0, y: 0 }}
        end={{ x: 1, y: 1 }}
        style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0 }}
      />
      <View pointerEvents="none" style={{ position: 'absolute', width: 360, height: 360, borderRadius: 180, top: -140, right: -120, backgroundColor: HERO.glowA, opacity: 0.18 }} />
      <View pointerEvents="none" style={{ position: 'absolute', width: 300, height: 300, borderRadius: 150, bottom: -120, left: -110, backgroundColor: HERO.glowB, opacity: 0.16 }} />
      {children}
    </View>
  );
}

function KotakGalat({ pesan, onDismiss }: { pesan: string; onDismiss?: () => void }) {
  const w = useColors();
  useElemenPeta(onDismiss ? { peran: 'tombol', label: 'Tutup pesan galat', aktif: true, kelas: 'aman' } : null, onDismiss);
  return (
    <View
      testID="auth-galat"
      role="alert"
      className="flex-row items-start rounded-xl border border-error-200 bg-background-error"
      style={{ gap: 10, padding: 12, marginBottom: 16 }}
    >
      <IkonGalat size={18} color={w.error} />
      <Txt v="sekunder" className="text-error-700" style={{ flex: 1 }}>
        {pesan}
      </Txt>
      {onDismiss ? (
        <Pressable
          role="button"
          accessibilityLabel="Tutup pesan galat"
          onPress={onDismiss}
          hitSlop={8}
          style={({ pressed }) => ({ opacity: pressed ? 0.6 : 1, padding: 2 })}
        >
          <IkonTutup size={16} color={w.error} />
        </Pressable>
      ) : null}
    </View>
  );
}

export function AuthShell({
  title,
  subtitle,
  error,
  onDismissError,
  children,
  footer,
  testID,
}: {
  title: string;
  subtitle?: string;
  error?: string | null;
  onDismissError?: () => void;
  children?: ReactNode;
  footer?: ReactNode;
  testID?: string;
}) {
  const { isWide } = useLayout();
  const inset = useSafeAreaInsets();
  return (
    <LatarHero>
      <KeyboardAvoidingView behavior="padding" style={{ flex: 1 }}>
        <ScrollView
          testID={testID}
          keyboardShouldPersistTaps="handled"
          showsVerticalScrollIndicator={false}
          contentContainerStyle={{
            flexGrow: 1,
            justifyContent: isWide ? 'center' : 'flex-start',
            paddingTop: inset.top + (isWide ? 40 : 28),
            paddingBottom: inset.bottom + 32,
            paddingHorizontal: isWide ? 24 : 16,
          }}
        >
          <View style={{ width: '100%', maxWidth: LEBAR_KARTU_AUTH, alignSelf: 'center' }}>
            <View style={{ alignItems: isWide ? 'center' : 'flex-start', paddingHorizontal: 4, marginBottom: 20 }}>
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 10, marginBottom: 18 }}>
                <BrandMark size={40} />
                <Txt v="judulKartu" className="text-white" style={{ fontFamily: 'Rubik_700Bold', fontSize: 17 }}>
                  Kovra PoS
                </Txt>
              </View>
              <Txt v="hero" role="heading" aria-level={1} style={{ textAlign: isWide ? 'center' : 'left' }}>
                {title}
              </Txt>
              {subtitle ? (
                <Txt v="badan" style={{ color: HERO.accent, marginTop: 6, textAlign: isWide ? 'center' : 'left' }}>
                  {subtitle}
                </Txt>
              ) : null}
            </View>
            <View className="rounded-3xl bg-background-0" style={{ padding: isWide ? 24 : 20, boxShadow: '0px 18px 40px rgba(2, 44, 34, 0.35)' }}>
              {error ? <KotakGalat pesan={error} onDismiss={onDismissError} /> : null}
              {children}
              {footer ? <View style={{ marginTop: 20 }}>{footer}</View> : null}
            </View>
          </View>
        </ScrollView>
      </KeyboardAvoidingView>
    </LatarHero>
  );
}
