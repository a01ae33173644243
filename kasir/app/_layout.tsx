import '../global.css';
import { Suspense, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { AppState, View } from 'react-native';
import { enableScreens } from 'react-native-screens';
import { Slot, useRouter, useSegments, type Href } from 'expo-router';
import { StatusBar } from 'expo-status-bar';
import { focusManager, QueryClientProvider } from '@tanstack/react-query';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { SolarProvider } from '@solar-icons/react-native/lib/SolarProvider';
import { useShallow } from 'zustand/react/shallow';
import { queryClient } from '@/lib/queryClient';
import { muatCacheKueri, pasangPersistensiKueri } from '@/lib/cache';
import { useAuthStore } from '@/lib/auth';
import { useModeStore } from '@/lib/akses';
import { useOnlineStatus } from '@/lib/online/useOnlineStatus';
import { useAppFonts, useThemeStore, applyDefaultBodyFont, DUOTONE_OPASITAS, GARIS_IKON } from '@/components/theme';
import { PenyediaTema } from '@/components/theme/PenyediaTema';
import { ErrorBoundary } from '@/components/frame/ErrorBoundary';
import { SplashScreen } from '@/components/frame/SplashScreen';
import { lepasSplashAwal } from '@/components/frame/splashAwal';
import { aturRute, bootSiap, diagnosisBoot, RUTE_UJI_DATA, ujiAktif, type GerbangBoot } from '@/components/frame/boot';
import { useUiStore } from '@/components/frame/useUiStore';
import { useTerminalStore } from '@/features/absensi/useTerminalStore';
import { useLayarStore } from '@/features/layar/useLayarStore';
import { muatIsi, useIsi, isiTermuat, type Isi } from '@/features/aplikasi/muat';

// Cached queries refetch when the window becomes visible again: the page counts as focused while it is active.
focusManager.setEventListener((fokus) => {
  const sub = AppState.addEventListener('change', (s) => fokus(s === 'active'));
  return () => sub.remove();
});
// On the web the navigators keep a left screen mounted; without screens turned on it stays laid out under the
// focused one (z-index -1), still reachable by Tab and by assistive technology. Turned on, a blurred screen is
// hidden (display: none) until it is focused again.
enableScreens(true);
/**
 * The screens, the frames and what only they use come in one deferred chunk (features/aplikasi/muat.tsx), so
 * the first bundle holds little more than the splash and the boot gates. It is asked for once the splash's
 * first frame is out (a chunk asked for earlier holds the page's load, and with it that frame, until it has
 * run) and awaited behind the splash, while the gates fill; its start-up registrations run as it arrives,
 * before any screen renders. A failed load is asked for again each second while the splash waits.
 */
function useIsiTermuat(): Isi | null {
  const [isi, setIsi] = useState(isiTermuat);
  useEffect(() => {
    if (isi) return;
    let aktif = true;
    let t: ReturnType<typeof setTimeout> | undefined;
    const coba = () =>
      muatIsi().then(
        (m) => aktif && setIsi(m),
        () => {
          if (aktif) t = setTimeout(coba, 1_000);
        },
      );
    const bingkai = requestAnimationFrame(() => {
      t = setTimeout(coba, 0);
    });
    return () => {
      aktif = false;
      cancelAnimationFrame(bingkai);
      clearTimeout(t);
    };
  }, [isi]);
  return isi;
}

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
  const isi = useIsiTermuat();
  const siap = bootSiap(gerbang) && isi !== null;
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

  if (!siap || !isi) return <SplashScreen diagnosis={diagnosisBoot(detik, gerbang)} />;
  return (
    <isi.PenyediaAplikasi>
      <PenyediaTema mode={mode}>
        <SolarProvider strokeWidth={GARIS_IKON} secondaryOpacity={DUOTONE_OPASITAS}>
          <StatusBar style={mode === 'dark' ? 'light' : mode === 'light' ? 'dark' : 'auto'} />
          <ErrorBoundary>
            <Slot />
          </ErrorBoundary>
          <PenjagaRute />
          <isi.UjiAkar />
        </SolarProvider>
      </PenyediaTema>
    </isi.PenyediaAplikasi>
  );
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

/** A harness route renders once the deferred part is there (its screens use the kit's providers). */
function Harness() {
  const isi = useIsi();
  return (
    <isi.PenyediaAplikasi>
      <SolarProvider strokeWidth={GARIS_IKON} secondaryOpacity={DUOTONE_OPASITAS}>
        <Slot />
      </SolarProvider>
    </isi.PenyediaAplikasi>
  );
}

export default function RootLayout() {
  const harness = useHarnessSaja();
  // The document's own splash goes in the commit that mounts the page's (or a harness): never both, no gap.
  useLayoutEffect(() => lepasSplashAwal(), []);
  return (
    <View style={{ flex: 1 }}>
      <SafeAreaProvider>
        <QueryClientProvider client={queryClient}>
          <ErrorBoundary>
            {harness ? (
              <Suspense fallback={null}>
                <Harness />
              </Suspense>
            ) : (
              <Akar />
            )}
          </ErrorBoundary>
        </QueryClientProvider>
      </SafeAreaProvider>
    </View>
  );
}
