// The phone application's update: the manifest the server publishes, and the decision whether to offer an
// update, require it, or show nothing. The desktop and the browser have neither an app-store check nor an
// own version code, so every decision there is quiet; the manifest is still fetched.
import { apiUrl } from '../api/config';

export interface Manifes {
  version: string;
  versionCode: number;
  url: string;
  catatan: string;
  wajibMinimal: number;
}

/** What the app store's own check answers (phones only). */
export interface CekPlay {
  updateAvailable: boolean;
  storeVersion: string;
  serverPriority: number;
  immediateAllowed: boolean;
}

export type StatusPembaruan = 'diam' | 'tawarkan' | 'wajib';
export type AlasanDiam = 'sudah-terbaru' | 'sedang-transaksi' | 'tidak-ada-manifes' | 'versi-sendiri-tak-diketahui';
export type JalurPembaruan = 'play' | 'sideload';

export interface KeputusanPembaruan {
  status: StatusPembaruan;
  alasan: AlasanDiam | null;
  jalur: JalurPembaruan;
  manifes: Manifes | null;
  versi: string | null;
}

export type AksiPembaruan = { jenis: 'tidak-ada' } | { jenis: 'play'; immediate: boolean } | { jenis: 'unduh'; url: string };

/** The app store's update priority from which an update is required. */
export const PRIORITAS_WAJIB = 4;

export const PATH_MANIFES = '/unduh/mobile/latest.json';
const BATAS_WAKTU_MANIFES_MS = 8_000;

function bulatPositif(v: unknown): v is number {
  return typeof v === 'number' && Number.isSafeInteger(v) && v > 0;
}

/** The manifest as the server wrote it, or null when any required part is missing or malformed. */
export function bacaManifes(value: unknown): Manifes | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.version !== 'string') return null;
  const version = v.version.trim();
  if (!version) return null;
  if (!bulatPositif(v.versionCode)) return null;
  if (typeof v.url !== 'string' || !/^https:\/\/\S+$/.test(v.url)) return null;
  return {
    version,
    versionCode: v.versionCode,
    url: v.url,
    catatan: typeof v.catatan === 'string' ? v.catatan : '',
    wajibMinimal: bulatPositif(v.wajibMinimal) ? v.wajibMinimal : 0,
  };
}

/** GETs the manifest without session headers; null for 204 or a status outside 2xx. A failed or timed-out fetch rejects. */
export async function ambilManifesPembaruan(): Promise<Manifes | null> {
  const henti = new AbortController();
  const pewaktu = setTimeout(() => henti.abort(), BATAS_WAKTU_MANIFES_MS);
  try {
    const jawaban = await fetch(apiUrl + PATH_MANIFES, { headers: { Accept: 'application/json' }, signal: henti.signal });
    if (jawaban.status === 204 || jawaban.status < 200 || jawaban.status > 299) return null;
    const teks = await jawaban.text();
    let isi: unknown = null;
    try {
      isi = JSON.parse(teks);
    } catch {
      isi = null;
    }
    return bacaManifes(isi);
  } finally {
    clearTimeout(pewaktu);
  }
}

function bagianVersi(teks: unknown): [number, number, number] | null {
  if (typeof teks !== 'string') return null;
  const m = /^(\d+)(?:\.(\d+))?(?:\.(\d+))?/.exec(teks.trim());
  if (!m) return null;
  return [Number(m[1]), Number(m[2] ?? 0), Number(m[3] ?? 0)];
}

/** -1 when a is older than b, 1 when newer, 0 when equal; null when either does not begin with a version. */
export function bandingVersi(a: unknown, b: unknown): -1 | 0 | 1 | null {
  const x = bagianVersi(a);
  const y = bagianVersi(b);
  if (!x || !y) return null;
  for (let i = 0; i < 3; i++) {
    if (x[i] < y[i]) return -1;
    if (x[i] > y[i]) return 1;
  }
  return 0;
}

/** An app-store version that is a version code (digits only, a positive safe whole number), else null. */
export function kodeVersiPlay(teks: unknown): number | null {
  if (typeof teks !== 'string') return null;
  const t = teks.trim();
  if (!/^\d+$/.test(t)) return null;
  const n = Number(t);
  return Number.isSafeInteger(n) && n > 0 ? n : null;
}

function diam(alasan: AlasanDiam, jalur: JalurPembaruan, manifes: Manifes | null): KeputusanPembaruan {
  return { status: 'diam', alasan, jalur, manifes, versi: null };
}

export function putuskanPembaruan(masukan: {
  manifes: Manifes | null;
  versionCodeSekarang: number | null | undefined;
  versiSekarang?: string | null;
  keranjangTerisi?: boolean;
  play?: CekPlay | null;
}): KeputusanPembaruan {
  const { manifes, versionCodeSekarang } = masukan;
  const versiSekarang = masukan.versiSekarang ?? null;
  const keranjangTerisi = masukan.keranjangTerisi ?? false;
  const play = masukan.play ?? null;
  const kodeSendiri = bulatPositif(versionCodeSekarang) ? versionCodeSekarang : null;

  if (play) {
    const f = kodeVersiPlay(play.storeVersion);
    const b = f !== null ? (kodeSendiri === null ? null : Math.sign(f - kodeSendiri)) : bandingVersi(play.storeVersion, versiSekarang);
    if (!play.updateAvailable || b === 0 || b === -1) return diam('sudah-terbaru', 'play', manifes);
    if (keranjangTerisi) return diam('sedang-transaksi', 'play', manifes);
    const status: StatusPembaruan = play.serverPriority >= PRIORITAS_WAJIB && play.immediateAllowed ? 'wajib' : 'tawarkan';
    let versi: string | null;
    if (f !== null) versi = manifes && f === manifes.versionCode ? manifes.version : null;
    else versi = typeof play.storeVersion === 'string' && play.storeVersion.trim() ? play.storeVersion.trim() : null;
    return { status, alasan: null, jalur: 'play', manifes, versi };
  }

  if (!manifes) return diam('tidak-ada-manifes', 'sideload', null);
  if (kodeSendiri === null) return diam('versi-sendiri-tak-diketahui', 'sideload', manifes);
  if (kodeSendiri >= manifes.versionCode) return diam('sudah-terbaru', 'sideload', manifes);
  if (keranjangTerisi) return diam('sedang-transaksi', 'sideload', manifes);
  const status: StatusPembaruan = kodeSendiri < manifes.wajibMinimal ? 'wajib' : 'tawarkan';
  return { status, alasan: null, jalur: 'sideload', manifes, versi: manifes.version };
}

export function aksiPembaruan(k: KeputusanPembaruan): AksiPembaruan {
  if (k.status === 'diam') return { jenis: 'tidak-ada' };
  if (k.jalur === 'play') return { jenis: 'play', immediate: k.status === 'wajib' };
  if (k.manifes) return { jenis: 'unduh', url: k.manifes.url };
  return { jenis: 'tidak-ada' };
}

export function judulPembaruan(k: KeputusanPembaruan): string {
  if (k.status === 'wajib') return k.versi ? `Wajib perbarui ke versi ${k.versi}` : 'Pembaruan wajib tersedia';
  if (k.status === 'tawarkan') return k.versi ? `Versi ${k.versi} tersedia` : 'Pembaruan tersedia';
  return 'Aplikasi sudah versi terbaru';
}

export function catatanPembaruan(k: KeputusanPembaruan): string {
  if (k.status === 'diam' || !k.manifes) return '';
  // The app store may offer another version than the manifest describes: its notes would be wrong.
  if (k.jalur === 'play' && k.versi !== k.manifes.version) return '';
  return k.manifes.catatan.trim();
}

export function urlPlay(idPaket: string): { app: string; web: string } {
  return {
    app: `market://details?id=${idPaket}`,
    web: `https://play.google.com/store/apps/details?id=${idPaket}`,
  };
}
