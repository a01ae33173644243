// What sign-out and a store switch clear of the cache and of the stored keys.
import type { QueryClient } from '@tanstack/react-query';
import { storageKeys, type NamaKunci } from '../api/config';
import { hapusAman } from '../kv/penyimpan';
import { hapusMetaMilikToko, KUNCI_IZIN_TERSIMPAN, setSyncMeta } from '../db';
import { setSeatNo } from '../perangkat/kursi';
import { useSyncStore } from '../sync/store';
import { hapusCacheKueri } from './persistensi';

export const KEYS_KEPT_ON_LOGOUT: readonly NamaKunci[] = ['DEVICE_ID', 'THEME_MODE', 'ASISTEN_PIN'];
/** Every constant name of the given key table except the kept ones, in the table's order. */
export function keysToClearOnLogout<K extends string>(table: Readonly<Record<K, string>>): K[] {
  return (Object.keys(table) as K[]).filter((k) => !(KEYS_KEPT_ON_LOGOUT as readonly string[]).includes(k));
}

/**
 * Sign-out's part of the cache: the stored keys other than the kept ones, the saved snapshot, and the cache
 * in memory too. Keeping the memory cache would show the next user of the same page load the previous
 * user's stores and profile.
 */
export async function bersihkanSaatKeluar(client: QueryClient): Promise<void> {
  await client.cancelQueries().catch(() => {});
  client.clear();
  // The session ends before its snapshot goes: a save of another tab that checked the session before this
  // then either lands before the deletion or finds the session gone once it has written (`simpanSnapshot`).
  await Promise.all(keysToClearOnLogout(storageKeys).map((k) => hapusAman(storageKeys[k]).catch(() => {})));
  await hapusCacheKueri();
}

export const URUTAN_RESET = [
  'bersihkanKueriMemori',
  'bersihkanKueriTersimpan',
  'bersihkanThumb',
  'bersihkanIzinTersimpan',
  'bersihkanMetaToko',
  'kosongkanKeranjang',
  'bersihkanAsisten',
  'resetMode',
  'bersihkanPilihanPerangkat',
  'resetKursi',
] as const;
export type LangkahReset = (typeof URUTAN_RESET)[number];
export type ImplementasiReset = Partial<Record<LangkahReset, () => unknown>>;

/** Runs every step in order; a failing step is listed and the next one still runs. */
export async function bersihkanStateToko(langkah: ImplementasiReset): Promise<{ gagal: { langkah: LangkahReset; galat: unknown }[] }> {
  const gagal: { langkah: LangkahReset; galat: unknown }[] = [];
  for (const nama of URUTAN_RESET) {
    const fn = langkah[nama];
    if (!fn) continue;
    try {
      await fn();
    } catch (galat) {
      gagal.push({ langkah: nama, galat });
    }
  }
  return { gagal };
}

/** The steps this layer owns; the session store adds the carts, the assistant and the mode. */
export function langkahResetData(client: QueryClient): ImplementasiReset {
  return {
    bersihkanKueriMemori: () => client.clear(),
    bersihkanKueriTersimpan: () => hapusCacheKueri(),
    bersihkanThumb: () => {},
    bersihkanIzinTersimpan: () => setSyncMeta(KUNCI_IZIN_TERSIMPAN, ''),
    bersihkanMetaToko: () => hapusMetaMilikToko(),
    bersihkanPilihanPerangkat: () => hapusAman('meja_hub_stasiun'),
    resetKursi: async () => {
      await setSeatNo(null);
      useSyncStore.getState().setKursi('TAK_DIKETAHUI');
    },
  };
}

// ---- store offers and focus reloads ----

export const STALE_SINGKAT_MS = 30_000;
export const BATAS_HALAMAN_MUAT_ULANG = 3;

export function putuskanMuatUlangFokus(a: { dataUpdatedAt: number; kini: number; jumlahHalaman: number }): 'diam' | 'pangkas' | 'muat' {
  if (a.dataUpdatedAt > 0 && a.kini - a.dataUpdatedAt < STALE_SINGKAT_MS) return 'diam';
  return a.jumlahHalaman > BATAS_HALAMAN_MUAT_ULANG ? 'pangkas' : 'muat';
}

export function akunPemilik(stores: unknown): boolean {
  return Array.isArray(stores) && stores.some((s) => (s as { role?: unknown })?.role === 'OWNER');
}

export function bolehGantiToko(stores: unknown, o: { bisaBuatToko?: boolean } = {}): boolean {
  return akunPemilik(stores) && ((stores as unknown[]).length > 1 || o.bisaBuatToko === true);
}

export function adalahGantiToko(aktif: string | null | undefined, dipilih: string | null | undefined): boolean {
  return Boolean(aktif) && aktif !== dipilih;
}
