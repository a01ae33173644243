import '../global.css';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { majukanJam } from '@/lib/jam';
import { sinkronkanSekarang, tungguSyncSelesai } from '@/lib/sync/penuh';
import { AppState } from 'react-native';
import { enableScreens } from 'react-native-screens';
import { router as penjelajah, Slot, useRouter, useSegments, type Href } from 'expo-router';
import { StatusBar } from 'expo-status-bar';
import { focusManager, QueryClientProvider } from '@tanstack/react-query';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { GestureHandlerRootView } from 'react-native-gesture-handler';
import { SolarProvider } from '@solar-icons/react-native/lib/SolarProvider';
import { useShallow } from 'zustand/react/shallow';
import { queryClient } from '@/lib/queryClient';
import { muatCacheKueri, pasangPersistensiKueri } from '@/lib/cache';
import { useAuthStore } from '@/lib/auth';
import { SCREEN_REGISTRY, useModeStore } from '@/lib/akses';
import { useOnlineStatus } from '@/lib/online/useOnlineStatus';
import { useAppFonts, useThemeStore, applyDefaultBodyFont, DUOTONE_OPASITAS, GARIS_IKON } from '@/components/theme';
import { PenyediaTema } from '@/components/theme/PenyediaTema';
import { daftarPemicuSuara, petaLayar, ToastProvider, usePaletStore } from '@/components/kit';
import { ErrorBoundary } from '@/components/frame/ErrorBoundary';
import { SplashScreen } from '@/components/frame/SplashScreen';
import { aturRute, bootSiap, diagnosisBoot, RUTE_UJI_DATA, type GerbangBoot } from '@/components/frame/boot';
import { useUiStore } from '@/components/frame/useUiStore';
import { pasangSambunganFrame } from '@/components/frame/sambungan';
import { daftarkanHitungKeranjang } from '@/components/frame/lencana';
import { daftarkanCsAktif, daftarkanTokoStruk } from '@/lib/akses/konteks';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { useLencanaKasir } from '@/features/keranjang/lencana';
import { useCsAktif } from '@/features/cs/kait';
import { useTerminalStore } from '@/features/absensi/useTerminalStore';
import { useLayarStore } from '@/features/layar/useLayarStore';
import { useCartStore } from '@/features/keranjang/useCartStore';
import { useServiceCartStore } from '@/features/layanan/useServiceCartStore';
import { useAsistenStore } from '@/features/asisten/useAsistenStore';
import { belahBlok } from '@/features/asisten/markdown';
import { useSyncStore } from '@/lib/sync/store';
import * as db from '@/lib/db';

// Cached queries refetch when the window becomes visible again: the page counts as focused while it is active.
focusManager.setEventListener((fokus) => {
  const sub = AppState.addEventListener('change', (s) => fokus(s === 'active'));
  return () => sub.remove();
});
// On the web the navigators keep a left screen mounted; without screens turned on it stays laid out under the
// focused one (z-index -1), still reachable by Tab and by assistive technology. Turned on, a blurred screen is
// hidden (display: none) until it is focused again.
enableScreens(true);
pasangSambunganFrame();
// The data layer and the frame read the receipt profile and the cart through these, never importing a feature.
daftarkanTokoStruk(useReceiptStore);
daftarkanHitungKeranjang(useLencanaKasir);
daftarkanCsAktif(useCsAktif);

/** Restores the saved server data, the session and the device's identities once, at the first render. */
function usePemulihanAwal(): boolean {
  const [sessionReady, setSessionReady] = useState(false);
  useEffect(() => {
    let aktif = true;
    let lepas: (() => void) | null = null;
    void muatCacheKueri(queryClient).finally(() => {
      if (aktif) lepas = pasangPersistensiKueri(queryClient);
    });
    void useAuthStore
      .getState()
      .restoreSession()
      .catch(() => false)
      .finally(() => {
        if (aktif) setSessionReady(true);
      });
    void useUiStore.getState().checkOnboarding();
    void useThemeStore.getState().load();
    void useTerminalStore.getState().load();
    void useLayarStore.getState().load();
    return () => {
      aktif = false;
      lepas?.();
    };
  }, []);
  return sessionReady;
}

function useGerbang(sessionReady: boolean): GerbangBoot {
  const fontsLoaded = useAppFonts();
  const onboardingDone = useUiStore((s) => s.onboardingDone !== null);
  const themeHydrated = useThemeStore((s) => s.hydrated);
  const terminalHydrated = useTerminalStore((s) => s.hydrated);
  const layarHydrated = useLayarStore((s) => s.hydrated);
  return { sessionReady, onboardingDone, fontsLoaded, themeHydrated, terminalHydrated, layarHydrated };
}

/** The mode follows the signed-in store; coming back online refreshes the rights once per transition. */
function useModeDanSambungUlang() {
  const { masuk, storeId } = useAuthStore(useShallow((s) => ({ masuk: s.isAuthenticated, storeId: s.storeId })));
  useEffect(() => {
    if (masuk && storeId) void useModeStore.getState().load();
    else useModeStore.getState().reset();
  }, [masuk, storeId]);

  const online = useOnlineStatus().online;
  const sebelumnya = useRef(online);
  useEffect(() => {
    const tadi = sebelumnya.current;
    sebelumnya.current = online;
    if (tadi || !online) return;
    const a = useAuthStore.getState();
    if (!a.isAuthenticated || !a.storeId) return;
    void a.refreshPermissions();
    if (!useModeStore.getState().capabilities) void useModeStore.getState().load();
  }, [online]);
}

/** Keeps the page in the route group that fits the device and the session. */
function PenjagaRute() {
  const segmen = useSegments() as string[];
  const router = useRouter();
  const s = useAuthStore(useShallow((x) => ({ masuk: x.isAuthenticated, storeId: x.storeId, sibuk: x.isLoading })));
  const onboardingDone = useUiStore((x) => x.onboardingDone);
  const m = useModeStore(useShallow((x) => ({ activeMode: x.activeMode, capabilities: x.capabilities })));
  const t = useTerminalStore(useShallow((x) => ({ token: x.token, dicabut: x.dicabut })));
  const layarToken = useLayarStore((x) => x.token);
  const g0 = segmen[0] ?? '';
  const g1 = segmen[1] ?? '';

  useEffect(() => {
    if (s.sibuk) return;
    const langkah = aturRute({
      segmen: [g0, g1],
      onboardingDone,
      layarToken,
      terminalToken: t.token,
      terminalDicabut: t.dicabut,
      signedIn: s.masuk,
      storeId: s.storeId,
      activeMode: m.activeMode,
      capabilities: m.capabilities,
    });
    if (langkah.jenis === 'ganti') router.replace(langkah.ke as Href);
    else if (langkah.jenis === 'modeKasir') useModeStore.setState({ activeMode: 'KASIR' });
  }, [g0, g1, s.sibuk, s.masuk, s.storeId, onboardingDone, layarToken, t.token, t.dicabut, m.activeMode, m.capabilities, router]);
  return null;
}

function Akar() {
  const sessionReady = usePemulihanAwal();
  const gerbang = useGerbang(sessionReady);
  const siap = bootSiap(gerbang);
  const [detik, setDetik] = useState(0);
  const mode = useThemeStore((s) => s.mode);
  useModeDanSambungUlang();

  useEffect(() => {
    if (siap) return;
    const t = setInterval(() => setDetik((d) => d + 1), 1_000);
    return () => clearInterval(t);
  }, [siap]);

  const hurufDipasang = useRef(false);
  useEffect(() => {
    if (gerbang.fontsLoaded && !hurufDipasang.current) {
      hurufDipasang.current = true;
      applyDefaultBodyFont();
    }
  }, [gerbang.fontsLoaded]);

  if (!siap) return <SplashScreen diagnosis={diagnosisBoot(detik, gerbang)} />;
  return (
    <PenyediaTema mode={mode}>
      <SolarProvider strokeWidth={GARIS_IKON} secondaryOpacity={DUOTONE_OPASITAS}>
        <StatusBar style={mode === 'dark' ? 'light' : mode === 'light' ? 'dark' : 'auto'} />
        <ErrorBoundary>
          <Slot />
        </ErrorBoundary>
        <PenjagaRute />
        <UjiAkar />
      </SolarProvider>
    </PenyediaTema>
  );
}

function ujiAktif(): boolean {
  try {
    return (globalThis as { localStorage?: Storage }).localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

/**
 * With the test flag set, the root's stores and the current route segments are reachable from a test, as the
 * data layer is on its harness routes.
 */
function UjiAkar(): ReactNode {
  const segmen = useSegments() as string[];
  const [aktif] = useState(ujiAktif);
  useEffect(() => {
    if (!aktif) return;
    (globalThis as { __kovraAkar?: unknown }).__kovraAkar = {
      useAuthStore,
      useModeStore,
      useUiStore,
      useTerminalStore,
      useLayarStore,
      useCartStore,
      useServiceCartStore,
      useAsistenStore,
      // The assistant's Markdown reader, so a benchmark can time the parse apart from the drawing.
      belahBlok,
      useSyncStore,
      db,
      queryClient,
      router: penjelajah,
      registri: SCREEN_REGISTRY,
      // A long outage in seconds: the queues' clock moved on, and the frame's run started, as a trigger would.
      majukanJam,
      sinkronkanSekarang,
      tungguSyncSelesai,
      daftarPemicuSuara,
      petaLayar,
      usePaletStore,
      segmen,
    };
  }, [aktif, segmen]);
  return null;
}

/**
 * A data-layer test harness opened with the test flag runs alone: the root's restorations would open the
 * database, restore the session and save the query cache behind the back of the tests that drive those layers.
 */
function useHarnessSaja(): boolean {
  const awal = useSegments()[0] ?? '';
  const [sendiri] = useState(() => RUTE_UJI_DATA.includes(awal) && ujiAktif());
  return sendiri;
}

export default function RootLayout() {
  const harness = useHarnessSaja();
  return (
    <GestureHandlerRootView style={{ flex: 1 }}>
      <SafeAreaProvider>
        <QueryClientProvider client={queryClient}>
          <ToastProvider>
            <ErrorBoundary>
              {harness ? (
                <SolarProvider strokeWidth={GARIS_IKON} secondaryOpacity={DUOTONE_OPASITAS}>
                  <Slot />
                </SolarProvider>
              ) : (
                <Akar />
              )}
            </ErrorBoundary>
          </ToastProvider>
        </QueryClientProvider>
      </SafeAreaProvider>
    </GestureHandlerRootView>
  );
}
