// The field-sales frame: five tabs and the hidden screens of a salesman's road, each inside its render boundary.
import { View } from 'react-native';
import { Tabs } from 'expo-router';
import { LayarPeta } from '@/components/kit';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { PagarLayar } from '@/components/frame/PagarLayar';
import { useAuthStore } from '@/lib/auth';
import { useSinkronBingkai } from '@/components/frame/useSinkronBingkai';
import { BilahSales, LAYAR_TERSEMBUNYI, TAB_SALES } from './BilahSales';

const BERANDA = '/(sales)/';

export function BingkaiSales() {
  const storeId = useAuthStore((s) => s.storeId);
  const { isWide } = useLayout();
  const w = useColors();
  useSinkronBingkai();
  return (
    <View style={{ flex: 1 }}>
      <Tabs
        key={storeId ?? 'tanpa-toko'}
        backBehavior="history"
        tabBar={(p) => <BilahSales {...p} />}
        screenOptions={{ headerShown: false, tabBarPosition: isWide ? 'left' : 'bottom', sceneStyle: { backgroundColor: w.bg } }}
        screenLayout={({ children, route }) => (
          <PagarLayar layar={route.name} beranda={BERANDA}>
            <LayarPeta id={route.key} nama={route.name}>
              {children}
            </LayarPeta>
          </PagarLayar>
        )}
      >
        {TAB_SALES.map((t) => (
          <Tabs.Screen key={t.name} name={t.name} options={{ title: t.title }} />
        ))}
        {LAYAR_TERSEMBUNYI.map((n) => (
          <Tabs.Screen key={n} name={n} options={{ href: null }} />
        ))}
      </Tabs>
    </View>
  );
}
