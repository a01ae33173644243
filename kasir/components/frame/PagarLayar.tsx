// The boundary the frames put around each tab screen: a screen that throws shows this panel in its own place,
// while the bar or rail and the other screens keep working.
import type { ReactNode } from 'react';
import { ScrollView, View } from 'react-native';
import { router, type Href } from 'expo-router';
import { Button, Txt } from '@/components/kit';
import { FONTS, useColors } from '@/components/theme';
import { ErrorBoundary, pesanGalat, type GalatRender } from './ErrorBoundary';

function PanelGalat({ error, info, pulih, beranda }: GalatRender & { beranda: string }) {
  const w = useColors();
  return (
    <View testID="pagar-layar" className="flex-1 bg-background-0" style={{ flex: 1, padding: 24, alignItems: 'center', justifyContent: 'center' }}>
      <View style={{ width: '100%', maxWidth: 520, gap: 10 }}>
        <Txt v="judulBagian" style={{ fontSize: 18, lineHeight: 24 }}>
          Layar ini gagal ditampilkan
        </Txt>
        <Txt v="badan" className="text-typography-500">
          Data &amp; transaksi Anda tetap aman. Menu lain tetap bisa dibuka dari bilah bawah.
        </Txt>
        <ScrollView
          style={{ maxHeight: 160, borderRadius: 12, borderWidth: 1, borderColor: w.border, backgroundColor: w.surface }}
          contentContainerStyle={{ padding: 12, gap: 6 }}
        >
          <Txt selectable style={{ fontFamily: FONTS.mono, fontSize: 12, lineHeight: 17, color: w.errorStrong }}>
            {pesanGalat(error)}
          </Txt>
          {info ? (
            <Txt selectable style={{ fontFamily: FONTS.mono, fontSize: 11, lineHeight: 15, color: w.textFaint }}>
              {info}
            </Txt>
          ) : null}
        </ScrollView>
        <View style={{ flexDirection: 'row', gap: 8, marginTop: 4 }}>
          <View style={{ flex: 1 }}>
            <Button label="Coba lagi" onPress={pulih} suara="aman" />
          </View>
          <View style={{ flex: 1 }}>
            <Button
              label="Ke Beranda"
              variant="outline"
              suara="aman"
              onPress={() => {
                pulih();
                try {
                  router.navigate(beranda as Href);
                } catch {
                  /* staying put is fine: the panel is gone */
                }
              }}
            />
          </View>
        </View>
      </View>
    </View>
  );
}

export function PagarLayar({ layar, beranda, children }: { layar: string; beranda: string; children: ReactNode }) {
  return (
    <ErrorBoundary layar={layar} fallback={(g) => <PanelGalat {...g} beranda={beranda} />}>
      {children}
    </ErrorBoundary>
  );
}
