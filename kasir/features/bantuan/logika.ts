// Which help a screen shows: its key from the path (registry entry, else the route name), and the record.
import { entriRegistriUntuk, namaLayar } from '@/lib/peta/jalur';
import { INFO_HALAMAN, type InfoHalaman } from './info';

type Kueri = Readonly<Record<string, string | string[] | undefined>>;

export const INFO_GENERIK: InfoHalaman = {
  ringkas: 'Panduan khusus halaman ini sedang disiapkan.',
  bisa: ['Jelajahi halaman ini — semua tombolnya meminta konfirmasi sebelum menyimpan atau menghapus.', 'Tanyakan ke Kovra bila ada yang membingungkan.'],
};

/** Screens that need no help. */
export const TANPA_INFO: readonly string[] = ['_layout', 'create-store', 'store-select', 'suara-ukur'];

/** A sub-screen borrowing its parent's record, with a note on what it shows itself. Empty in this release. */
export const INDUK_INFO: Readonly<Record<string, { induk: string; diLayarIni: string; judul?: string }>> = {};

const ALIAS: Readonly<Record<string, string>> = {
  'impor-barang': 'product-impor',
  'stock-admin': 'stock',
  'settings-general': 'settings',
};

/**
 * The registry entry's key, else the route name; an alias applies only to a route name without a record of its
 * own (the settings-general screen has one, which the alias to "settings" would otherwise hide).
 */
export function kunciInfo(path: string, params: Kueri = {}): string {
  const e = entriRegistriUntuk(path, params);
  if (e) return e.key;
  const nama = namaLayar(path);
  if (INFO_HALAMAN[nama]) return nama;
  return ALIAS[nama] ?? nama;
}

export type HasilInfo =
  | { info: InfoHalaman; generik: false; diLayarIni?: undefined; judul?: undefined; induk?: undefined }
  | { info: InfoHalaman; generik: false; diLayarIni: string; judul?: string; induk: string }
  | { info: InfoHalaman; generik: true; diLayarIni?: undefined; judul?: undefined; induk?: undefined };

export function infoUntuk(kunci: string): HasilInfo {
  const sendiri = INFO_HALAMAN[kunci];
  if (sendiri) return { info: sendiri, generik: false };
  const p = INDUK_INFO[kunci];
  const milikInduk = p ? INFO_HALAMAN[p.induk] : undefined;
  if (p && milikInduk) return { info: milikInduk, generik: false, diLayarIni: p.diLayarIni, ...(p.judul ? { judul: p.judul } : {}), induk: p.induk };
  return { info: INFO_GENERIK, generik: true };
}

export const KUNCI_INFO_DILIHAT = 'info_halaman_dilihat';

export function bacaDilihat(teks: string | null): string[] {
  if (!teks) return [];
  try {
    const v = JSON.parse(teks);
    return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
  } catch {
    return [];
  }
}
