// Rules of the store display: what a playlist answer means, when the screen is dark, which slides show now,
// and which images a payload needs in the disk cache before it may be shown.
import { adalahApiError } from '@/lib/api';

export const LEBAR_GAMBAR_SLIDE = { poster: 1600, produk: 960, daftar: 128 } as const;
export const OFFLINE_TERLALU_LAMA_MS = 604_800_000;
/** A stalled playlist answer counts as a failed poll after this long, so the loop never stops for good. */
export const BATAS_WAKTU_PLAYLIST_MS = 30_000;
export const PERIODE_BAWAAN_MS = 60_000;
/** Below this the server's period would hammer it; such a period counts as missing. */
export const PERIODE_MINIMUM_MS = 5_000;
export const DURASI_BAWAAN_DETIK = 10;
export const NAMA_CACHE_LAYAR = 'kovra-layar';

export type JenisSlide = 'GAMBAR' | 'TEKS' | 'POSTER' | 'PRODUK' | 'HARGA';

export interface BarangSlide {
  kode?: string;
  nama: string;
  harga: string | number;
  avatar?: string | null;
}

export interface Slide {
  id: string;
  jenis: JenisSlide | string;
  durasiDetik?: number | null;
  mulaiTayang?: string | null;
  akhirTayang?: string | null;
  judul?: string | null;
  isi?: string | null;
  gambar?: string | null;
  subjudul?: string | null;
  label?: string | null;
  latar?: string | null;
  latarGambar?: string | null;
  latarTemplate?: string | null;
  barang?: BarangSlide | BarangSlide[] | null;
  catatan?: string | null;
  kolom?: number | null;
  tampilGambar?: boolean | null;
}

export type JamBuka = Record<string, [string, string] | string[] | null> | null | undefined;

export interface Muatan {
  etag?: string | null;
  intervalPollMs?: unknown;
  playlist?: { transisi?: string | null } | null;
  layar?: { jamTayang?: string | null } | null;
  toko?: { nama?: string | null; jamBuka?: JamBuka } | null;
  slides?: Slide[] | null;
  gambar?: Record<string, string> | null;
}

export type Keputusan =
  | { aksi: 'ganti' }
  | { aksi: 'tetap' }
  | { aksi: 'lepas' }
  | { aksi: 'tolak'; pesan: string; kode: string }
  | { aksi: 'tunda'; tungguMs: number };

export function putuskanRespons(status: number, body: any, retryAfterDetik: number | null | undefined): Keputusan {
  if (status === 200) return { aksi: 'ganti' };
  if (status === 304) return { aksi: 'tetap' };
  if (status === 401) return { aksi: 'lepas' };
  if (status === 403) {
    const pesan = typeof body?.message === 'string' && body.message ? body.message : 'Layar ini tidak dapat menayangkan.';
    const kode = typeof body?.code === 'string' && body.code ? body.code : 'FORBIDDEN';
    return { aksi: 'tolak', pesan, kode };
  }
  if (status === 429) {
    const detik = typeof retryAfterDetik === 'number' && Number.isFinite(retryAfterDetik) ? retryAfterDetik : 60;
    return { aksi: 'tunda', tungguMs: 1000 * Math.max(1, detik) };
  }
  return { aksi: 'tetap' };
}

/** A dead display token; wrong credentials at the hidden exit are never one, whatever their status. */
export function adalahLayarMati(e: unknown): boolean {
  if (!adalahApiError(e)) return false;
  if (e.code === 'INVALID_CREDENTIALS') return false;
  return e.status === 401 || e.code === 'INVALID_TOKEN';
}

export function periodePoll(muatan: Muatan | null | undefined): number {
  const p = muatan?.intervalPollMs;
  return typeof p === 'number' && Number.isFinite(p) && p >= PERIODE_MINIMUM_MS ? p : PERIODE_BAWAAN_MS;
}

export function durasiSlideMs(slide: Slide | null | undefined): number {
  const d = slide?.durasiDetik;
  return 1000 * (typeof d === 'number' && Number.isFinite(d) && d >= 1 ? d : DURASI_BAWAAN_DETIK);
}

const HARI = ['sen', 'sel', 'rab', 'kam', 'jum', 'sab', 'min'];
const WIB_MS = 25_200_000;

function menitDari(hhmm: unknown): number | null {
  if (typeof hhmm !== 'string') return null;
  const m = /^(\d{1,2}):(\d{2})$/.exec(hhmm.trim());
  if (!m) return null;
  const j = Number(m[1]);
  const n = Number(m[2]);
  return j <= 24 && n <= 59 ? j * 60 + n : null;
}

function pasanganJam(v: unknown): [number, number] | null {
  if (!Array.isArray(v) || v.length < 2) return null;
  const a = menitDari(v[0]);
  const b = menitDari(v[1]);
  return a === null || b === null ? null : [a, b];
}

/** Opening hours are entered in WIB, so the day and minute are read at UTC+7 whatever the device's zone. */
export function layarGelap(muatan: Muatan | null | undefined, sekarang: number): boolean {
  if (muatan?.layar?.jamTayang !== 'JAM_BUKA') return false;
  const jam = muatan?.toko?.jamBuka;
  if (!jam || typeof jam !== 'object') return false;
  if (!HARI.some((h) => pasanganJam((jam as any)[h]) !== null)) return false;
  const d = new Date(sekarang + WIB_MS);
  const hari = HARI[(d.getUTCDay() + 6) % 7];
  const menit = d.getUTCHours() * 60 + d.getUTCMinutes();
  const p = pasanganJam((jam as any)[hari]);
  if (!p) return true;
  return !(menit >= p[0] && menit < p[1]);
}

function waktu(iso: string | null | undefined): number | null {
  if (iso === null || iso === undefined || iso === '') return null;
  const t = Date.parse(iso);
  return Number.isFinite(t) ? t : null;
}

export function slideTayangKini(slides: Slide[] | null | undefined, sekarang: number): Slide[] {
  return (slides ?? []).filter((s) => {
    const mulai = waktu(s.mulaiTayang);
    const akhir = waktu(s.akhirTayang);
    return (mulai === null || mulai <= sekarang) && (akhir === null || akhir > sekarang);
  });
}

/** The index to show among `n` slides now: a slide that went out of its window never leaves it past the end. */
export function indeksAman(i: number, n: number): number {
  return n > 0 && i >= 0 && i < n ? i : 0;
}

export function indeksBerikut(i: number, n: number): number {
  return n > 0 ? (indeksAman(i, n) + 1) % n : 0;
}

export const kunciGambar = (src: string, lebar: number) => `${src}|${lebar}`;
export const kunciCacheLayar = (kunci: string) => `layar:${kunci}`;
export const kunciCacheTemplate = (id: string) => `layar:tpl:${id}`;

export interface GambarPerlu {
  kunci: string;
  src: string;
  lebar: number;
}

export interface KebutuhanGambar {
  gambar: GambarPerlu[];
  template: string[];
}

function teks(v: unknown): string {
  return typeof v === 'string' ? v.trim() : '';
}

function barangTunggal(s: Slide): BarangSlide | null {
  return s.barang && !Array.isArray(s.barang) ? s.barang : null;
}

export function kebutuhanGambar(slides: Slide[] | null | undefined): KebutuhanGambar {
  const gambar: GambarPerlu[] = [];
  const template: string[] = [];
  const lihat = new Set<string>();
  const tambah = (src: unknown, lebar: number) => {
    const s = teks(src);
    if (!s) return;
    const kunci = kunciGambar(s, lebar);
    if (lihat.has(kunci)) return;
    lihat.add(kunci);
    gambar.push({ kunci, src: s, lebar });
  };
  for (const s of slides ?? []) {
    if (s.jenis === 'GAMBAR') tambah(s.gambar, LEBAR_GAMBAR_SLIDE.poster);
    else if (s.jenis === 'PRODUK') tambah(barangTunggal(s)?.avatar, LEBAR_GAMBAR_SLIDE.produk);
    else if (s.jenis === 'POSTER') {
      tambah(teks(s.gambar) || barangTunggal(s)?.avatar, LEBAR_GAMBAR_SLIDE.produk);
      tambah(s.latarGambar, LEBAR_GAMBAR_SLIDE.poster);
      const t = teks(s.latarTemplate);
      if (t && !template.includes(t)) template.push(t);
    } else if (s.jenis === 'HARGA' && s.tampilGambar && Array.isArray(s.barang)) {
      for (const b of s.barang) tambah(b?.avatar, LEBAR_GAMBAR_SLIDE.daftar);
    }
  }
  return { gambar, template };
}

/** The object URLs a slide draws from the image map (its pictures and its template background), in order. */
export function urlGambarSlide(slide: Slide | null | undefined, peta: Record<string, string>): string[] {
  if (!slide) return [];
  const { gambar, template } = kebutuhanGambar([slide]);
  return [...gambar.map((g) => peta[g.kunci]), ...template.map((t) => peta[`tpl:${t}`])].filter((u): u is string => !!u);
}

/** Only the images the payload names a URL for are loaded (and drawn). */
export function gambarBerUrl(muatan: Muatan): GambarPerlu[] {
  const peta = muatan.gambar ?? {};
  return kebutuhanGambar(muatan.slides).gambar.filter((g) => typeof peta[g.kunci] === 'string' && peta[g.kunci] !== '');
}

export function urlAbsolut(base: string, path: string): string {
  if (/^https?:\/\//i.test(path)) return path;
  const b = base.replace(/\/+$/, '');
  return path.startsWith('/') ? `${b}${path}` : `${b}/${path}`;
}

export function urlTemplateLatar(id: string): string {
  return `/resources/bg-template?id=${encodeURIComponent(id)}&size=1600`;
}

/** The disk cache the display keeps its images in; a stand-in in memory is given by tests. */
export interface CacheGambar {
  ada(kunci: string): Promise<boolean>;
  simpan(kunci: string, url: string): Promise<boolean>;
}

export async function unduhGambarMuatan(muatan: Muatan, base: string, cache: CacheGambar): Promise<boolean> {
  const peta = muatan.gambar ?? {};
  const tugas: { kunci: string; url: string }[] = gambarBerUrl(muatan).map((g) => ({
    kunci: kunciCacheLayar(g.kunci),
    url: urlAbsolut(base, peta[g.kunci]!),
  }));
  for (const t of kebutuhanGambar(muatan.slides).template)
    tugas.push({ kunci: kunciCacheTemplate(t), url: urlAbsolut(base, urlTemplateLatar(t)) });
  const hasil = await Promise.all(
    tugas.map(async (t) => {
      try {
        return (await cache.ada(t.kunci)) || (await cache.simpan(t.kunci, t.url));
      } catch {
        return false;
      }
    }),
  );
  return hasil.every(Boolean);
}
