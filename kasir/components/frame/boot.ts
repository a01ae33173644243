// The page root's decisions, kept pure: the boot diagnosis on the splash and the redirect rules between groups.
import type { Capabilities, Mode } from '@/lib/akses/cek';
import { LAYAR_PRA_TOKO } from './tab';

export const DETIK_TAMPILKAN_DIAGNOSIS = 8;
export const DETIK_TAWARKAN_MUAT_ULANG = 20;

export interface GerbangBoot {
  sessionReady: boolean;
  onboardingDone: boolean;
  fontsLoaded: boolean;
  themeHydrated: boolean;
  terminalHydrated: boolean;
  layarHydrated: boolean;
}

export const LABEL_GERBANG: readonly [keyof GerbangBoot, string][] = [
  ['sessionReady', 'memulihkan sesi (database lokal)'],
  ['onboardingDone', 'status panduan awal'],
  ['fontsLoaded', 'huruf'],
  ['themeHydrated', 'tema'],
  ['terminalHydrated', 'mode terminal'],
  ['layarHydrated', 'mode Layar Toko'],
];

export interface DiagnosisBoot {
  tertunda: string[];
  bolehMuatUlang: boolean;
}

export const bootSiap = (g: GerbangBoot): boolean => LABEL_GERBANG.every(([k]) => g[k]);

export function diagnosisBoot(detik: number, g: GerbangBoot): DiagnosisBoot | null {
  if (detik < DETIK_TAMPILKAN_DIAGNOSIS) return null;
  const tertunda = LABEL_GERBANG.filter(([k]) => !g[k]).map(([, label]) => label);
  if (!tertunda.length) return null;
  return { tertunda, bolehMuatUlang: detik >= DETIK_TAWARKAN_MUAT_ULANG };
}

/** A page opened as ".../index.html" is sent home rather than shown as unknown. */
export function rutePerluDiluruskan(path: unknown): boolean {
  return typeof path === 'string' && (path === 'index.html' || path.endsWith('/index.html'));
}

/** Whether the page carries the test flag (`kovra_uji` in local storage). */
export function ujiAktif(): boolean {
  try {
    return (globalThis as { localStorage?: Storage }).localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

/** Test harness routes of the data layer and the kit, each behind the `kovra_uji` flag. */
export const RUTE_UJI_DATA: readonly string[] = ['__uji', '__uji-db', '__uji-cetak', '__uji-perkakas', '__kit'];

export interface KeadaanRute {
  segmen: readonly string[];
  onboardingDone: boolean | null;
  layarToken: string | null;
  terminalToken: string | null;
  terminalDicabut: boolean;
  signedIn: boolean;
  storeId: string | null;
  activeMode: Mode | null;
  capabilities: Capabilities | null;
}

export type LangkahRute = { jenis: 'tetap' } | { jenis: 'ganti'; ke: string } | { jenis: 'modeKasir' };

const tetap: LangkahRute = { jenis: 'tetap' };
const ganti = (ke: string): LangkahRute => ({ jenis: 'ganti', ke });

export const adalahPraToko = (segmen: readonly string[]): boolean =>
  segmen[0] === '(app)' && LAYAR_PRA_TOKO.includes(segmen[1] ?? '');

/** The first rule that applies, in order; "tetap" ends the pass without moving. */
export function aturRute(k: KeadaanRute): LangkahRute {
  const [g0 = ''] = k.segmen;
  // Test harness routes ("__uji", "__kit", …) keep their place: each sends itself home without the test flag.
  if (g0.startsWith('__')) return tetap;
  if (k.onboardingDone === false) return g0 === 'onboarding' ? tetap : ganti('/onboarding');
  if (k.layarToken) return g0 === '(layar)' ? tetap : ganti('/(layar)');
  if (g0 === '(layar)') return ganti('/(auth)/login');
  if (k.terminalToken || k.terminalDicabut) return g0 === '(absensi)' ? tetap : ganti('/(absensi)');
  if (g0 === '(absensi)') return ganti('/(auth)/login');
  if (!k.signedIn) return g0 === '(auth)' ? tetap : ganti('/(auth)/login');
  const praToko = adalahPraToko(k.segmen);
  if (!k.storeId) return praToko ? tetap : ganti('/(app)/store-select');
  if (k.activeMode === null) return tetap;
  if (k.capabilities?.salesDimatikan) return g0 === 'sales-dimatikan' || praToko ? tetap : ganti('/sales-dimatikan');
  const beranda = k.activeMode === 'SALES' ? '/(sales)/' : '/(app)/';
  if (g0 === 'sales-dimatikan') return ganti(beranda);
  if (k.activeMode === 'SALES' && k.capabilities && !k.capabilities.availableModes?.includes('SALES')) return { jenis: 'modeKasir' };
  if (g0 === '(auth)' || g0 === 'onboarding') return ganti(beranda);
  if (k.activeMode === 'SALES' && g0 !== '(sales)' && !praToko) return ganti('/(sales)/');
  if (k.activeMode === 'KASIR' && g0 === '(sales)') return ganti('/(app)/');
  return tetap;
}
