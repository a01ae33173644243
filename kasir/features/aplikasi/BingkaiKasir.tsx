// The cashier frame: every screen of the group is a tab of one navigator, with a bottom bar on narrow windows
// and the module rail from 600 px on. Each screen runs inside its render boundary and the route guard, and
// stops rendering while another screen has the focus.
import { useCallback, useMemo } from 'react';
import { View } from 'react-native';
import { Tabs, useGlobalSearchParams, usePathname, useRouter, type Href } from 'expo-router';
import type { BottomTabBarProps } from 'expo-router/build/react-navigation/bottom-tabs';
import { LayarPeta, pasangSambungan, useToast } from '@/components/kit';
import { TombolKovra } from '@/features/suara/TombolKovra';
import { InfoTombol } from '@/features/bantuan/InfoTombol';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { BarBawah } from '@/components/frame/BarBawah';
import { Sidebar } from '@/components/frame/Sidebar';
import { PagarLayar } from '@/components/frame/PagarLayar';
import { PenjagaAkses } from '@/components/frame/PenjagaAkses';
import { BekuSaatBlur } from '@/components/frame/BekuSaatBlur';
import { PintasanGlobal } from '@/components/pintasan/PintasanGlobal';
import { LAYAR_PRA_TOKO, susunTabBawah, type NamaTab } from '@/components/frame/tab';
import { useLencanaTab } from '@/components/frame/lencana';
import { canUseAbsensi, canUseCashier, canUseMeja, canUseService, useAksesPenuh } from '@/lib/akses';
import { useAuthStore } from '@/lib/auth';
import { useSinkronBingkai } from '@/components/frame/useSinkronBingkai';
import { AsistenPanel } from '@/features/asisten/AsistenPanel';
import { PembacaSuara } from '@/features/asisten/PembacaSuara';
import { bukaAsisten } from '@/features/asisten/bukaAsisten';
import { useAsistenStore } from '@/features/asisten/useAsistenStore';

const BERANDA = '/(app)/';

// The header's page help belongs to the frame's screens.
pasangSambungan({ InfoTombol });

function BilahFrame({ state }: BottomTabBarProps) {
  const router = useRouter();
  const path = usePathname();
  const { m } = useGlobalSearchParams<{ m?: string }>();
  const { isWide } = useLayout();
  const akses = useAksesPenuh();
  const aktif = state.routes[state.index]?.name ?? 'index';
  const { levels, submenus, layananMejaMode } = akses;
  const tabs = useMemo(() => {
    const c = { levels, submenus, actions: null, layananMejaMode };
    return susunTabBawah({ kasir: canUseCashier(c), layanan: canUseService(c), meja: canUseMeja(c), absensi: canUseAbsensi(c) });
  }, [levels, submenus, layananMejaMode]);
  const keBeranda = useCallback(() => router.navigate(BERANDA as Href), [router]);
  const keTab = useCallback((nama: NamaTab) => router.navigate((nama === 'index' ? BERANDA : `/(app)/${nama}`) as Href), [router]);
  const { show } = useToast();
  const asistenTerbuka = useAsistenStore((s) => s.terbuka);
  const kasirSibuk = useAsistenStore((s) => s.kasirSibuk);
  const asisten = useMemo(
    () => (kasirSibuk ? null : { terbuka: asistenTerbuka, onAlih: () => void bukaAsisten(show, { alih: true }) }),
    [kasirSibuk, asistenTerbuka, show],
  );

  if (LAYAR_PRA_TOKO.includes(aktif)) return null;
  if (isWide)
    return (
      <Sidebar
        akses={akses}
        path={path}
        modulAktif={typeof m === 'string' ? m : null}
        keBeranda={keBeranda}
        keModul={(kunci) => router.navigate({ pathname: '/(app)/module', params: { m: kunci } })}
        kePengaturan={() => router.navigate('/(app)/settings' as Href)}
        asisten={asisten}
      />
    );
  return <BarBawahLencana tabs={tabs} aktif={aktif} keTab={keTab} keBeranda={keBeranda} />;
}

// Only the bottom bar shows the cart's count: followed here, a scan on a wide window leaves the frame alone.
function BarBawahLencana(p: Omit<React.ComponentProps<typeof BarBawah>, 'lencana'>) {
  const lencana = useLencanaTab();
  return <BarBawah {...p} lencana={lencana} />;
}

export function BingkaiKasir() {
  const storeId = useAuthStore((s) => s.storeId);
  const { isWide } = useLayout();
  const w = useColors();
  useSinkronBingkai();

  return (
    <View style={{ flex: 1 }}>
      {/* The docked assistant panel takes its width beside the navigator; the sheet lies over both. */}
      <View style={{ flex: 1, flexDirection: 'row' }}>
        <View style={{ flex: 1 }}>
          <Tabs
            key={storeId ?? 'tanpa-toko'}
            backBehavior="history"
            tabBar={(p) => <BilahFrame {...p} />}
            screenOptions={{
              headerShown: false,
              freezeOnBlur: true,
              tabBarPosition: isWide ? 'left' : 'bottom',
              sceneStyle: { backgroundColor: w.bg },
            }}
            screenLayout={({ children, route }) => (
              <PagarLayar layar={route.name} beranda={BERANDA}>
                <LayarPeta id={route.key} nama={route.name}>
                  <PenjagaAkses nama={route.name}>
                    <BekuSaatBlur>{children}</BekuSaatBlur>
                  </PenjagaAkses>
                </LayarPeta>
              </PagarLayar>
            )}
          />
        </View>
        <AsistenPanel />
      </View>
      <PintasanGlobal />
      <TombolKovra />
      <PembacaSuara />
    </View>
  );
}
