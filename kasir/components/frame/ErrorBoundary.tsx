// Render-error boundaries: the page's outermost one (full window, back to the cashier home) and the per-screen
// one the frames put around each tab (its own panel; the bar or rail and the other tabs keep working).
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Pressable, ScrollView, Text, View } from 'react-native';
import { router } from 'expo-router';
import { BRAND_DEEP, FONTS, HERO } from '@/components/theme';
import { pesanGalat, ringkasTumpukan } from './ringkas';

export { pesanGalat };

export interface GalatRender {
  error: unknown;
  info: string;
  pulih: () => void;
}

interface Props {
  layar?: string;
  fallback?: (g: GalatRender) => ReactNode;
  children: ReactNode;
}

interface State {
  galat: { error: unknown } | null;
  info: string;
}

export class ErrorBoundary extends Component<Props, State> {
  state: State = { galat: null, info: '' };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { galat: { error } };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    const ringkas = ringkasTumpukan(info.componentStack);
    this.setState({ info: ringkas });
    const asal = this.props.layar ? ` di ${this.props.layar}` : '';
    console.error(`[render] galat tak tertangkap${asal}:`, error, ringkas);
  }

  pulih = () => this.setState({ galat: null, info: '' });

  render() {
    const { galat, info } = this.state;
    if (!galat) return this.props.children;
    if (this.props.fallback) return this.props.fallback({ error: galat.error, info, pulih: this.pulih });
    return <LayarGalatPenuh error={galat.error} info={info} pulih={this.pulih} />;
  }
}

function LayarGalatPenuh({ error, info, pulih }: GalatRender) {
  const keBeranda = () => {
    pulih();
    try {
      router.replace('/(app)/');
    } catch {
      /* the route stays; the page is usable again either way */
    }
  };
  return (
    <View testID="galat-render" style={{ flex: 1, backgroundColor: BRAND_DEEP, padding: 24, alignItems: 'center', justifyContent: 'center' }}>
      <View style={{ width: '100%', maxWidth: 560, gap: 12 }}>
        <Text style={{ color: '#FFFFFF', fontSize: 22, lineHeight: 28, fontWeight: '800', fontFamily: FONTS.displayExtraBold }}>
          Terjadi kesalahan tampilan
        </Text>
        <Text style={{ color: HERO.accent, fontSize: 14, lineHeight: 20, fontFamily: FONTS.body }}>
          Layar ini gagal dirender. Data &amp; transaksi Anda tetap aman. Kirimkan pesan di bawah ke admin bila terulang.
        </Text>
        <ScrollView style={{ maxHeight: 220, borderRadius: 12, backgroundColor: 'rgba(0,0,0,0.25)' }} contentContainerStyle={{ padding: 12, gap: 8 }}>
          <Text selectable style={{ color: '#FFFFFF', fontSize: 12, lineHeight: 17, fontFamily: FONTS.mono }}>
            {pesanGalat(error)}
          </Text>
          {info ? (
            <Text selectable style={{ color: HERO.accent, fontSize: 11, lineHeight: 15, fontFamily: FONTS.mono }}>
              {info}
            </Text>
          ) : null}
        </ScrollView>
        <Pressable
          accessibilityRole="button"
          accessibilityLabel="Kembali ke Beranda"
          onPress={keBeranda}
          style={({ pressed }) => ({
            marginTop: 4,
            alignSelf: 'flex-start',
            backgroundColor: '#FFFFFF',
            borderRadius: 12,
            paddingVertical: 12,
            paddingHorizontal: 18,
            opacity: pressed ? 0.8 : 1,
          })}
        >
          <Text style={{ color: BRAND_DEEP, fontSize: 15, lineHeight: 20, fontFamily: FONTS.bodyBold }}>Kembali ke Beranda</Text>
        </Pressable>
      </View>
    </View>
  );
}
