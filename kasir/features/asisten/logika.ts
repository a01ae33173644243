// The assistant's pure rules: the page context a question carries, the greeting and quick prompts of a
// screen, the busy rule, text tidying, the proposal card's summary, image attachments and read-aloud text.
import { hrefCloudUntuk, kunciVarian, routeIdUntuk } from '@/lib/peta/jalur';
import { AKAR_CLOUD, ANALISA_GLOBAL, KATALOG_ASISTEN, MAKS_CHIP, MODUL_SLUG, MULAI_BERJUALAN, SAPAAN_BAWAAN, type EntriKatalog } from '@/lib/peta/katalog';

export { MAKS_CHIP };

export const NAMA_ASISTEN = 'Kovra';
export const SAPAAN_ASISTEN = 'Halo! Saya Kovra, asisten toko Anda.';
export const PESAN_OFFLINE = 'Asisten AI membutuhkan koneksi ke cloud. Periksa internet lalu coba lagi.';
export const PESAN_TERCATAT = 'Sudah dicatat.';
export const SUFIKS_GRAFIK = '\n\n(Sertakan grafik pendukung yang relevan — panggil tool reports.generate_chart.)';
export const TEKS_GAMBAR_SAJA = 'Tolong lihat gambar ini.';
export const PESAN_TIPE_SALAH = 'Hanya gambar (PNG, JPG, WEBP, GIF) yang bisa dilampirkan.';
export const PESAN_GAGAL_BACA = 'Gambar gagal dibaca. Coba lampirkan ulang.';
export const PESAN_TERLALU_BESAR = 'Ukuran gambar melebihi 5 MB. Perkecil dulu gambarnya.';
export const PESAN_PAPAN_KLIP_KOSONG = 'Tidak ada gambar di papan klip.';
export const TIPE_GAMBAR = ['image/png', 'image/jpeg', 'image/webp', 'image/gif'] as const;
export const MAKS_BYTE = 5_242_880;
export const BATAS_BACA = 240;
export const BAHASA_ASR = 'id-ID';

type Kueri = Readonly<Record<string, string | string[] | undefined>>;

export interface KonteksHalaman {
  routeId: string;
  judul?: string;
  seleksi?: { jenis: string; id: string };
  filter?: Record<string, string>;
  kemampuan?: string[];
  maturity?: 'DASAR' | 'LENGKAP' | 'AHLI';
}

export interface Sapaan {
  judul: string;
  ringkas: string;
  contoh: readonly string[];
}

const PARAM_SELEKSI = ['kode', 'nota', 'nomor', 'id', 'kodeBarang', 'username', 'jid'];
const PARAM_LEWAT = new Set(['index', '_data', 'redirectTo', 'page', 'offset', 'from', 'returnTo']);
const MAKS_FILTER = 12;

const pertama = (v: string | string[] | undefined): string => (Array.isArray(v) ? (v[0] ?? '') : (v ?? '')).trim();

/** The catalogue entry of a back-office path: an exact match first, else the longest path above it. */
export function cocokSimpul(href: string): EntriKatalog | null {
  const jalur = href.split(/[?#]/)[0]!.replace(/\/+$/, '') || '/';
  let terbaik: EntriKatalog | null = null;
  for (const e of KATALOG_ASISTEN) {
    const cocok = e.href === jalur || (e.href !== AKAR_CLOUD && jalur.startsWith(`${e.href}/`));
    if (!cocok) continue;
    // A page beats the section head that shares its path: only the page has a summary to show.
    if (!terbaik || e.href.length > terbaik.href.length || (e.href.length === terbaik.href.length && e.anak && !terbaik.anak))
      terbaik = e;
  }
  return terbaik;
}

export function sapaanUntukHref(href: string | null): Sapaan {
  if (!href) return SAPAAN_BAWAAN;
  const e = cocokSimpul(href);
  if (!e) return SAPAAN_BAWAAN;
  if (!e.anak || !e.ringkas) return { ...SAPAAN_BAWAAN, judul: e.label };
  return { judul: e.label, ringkas: e.ringkas, contoh: e.contoh };
}

export function sapaanUntuk(path: string, params: Kueri = {}): Sapaan {
  return sapaanUntukHref(hrefCloudUntuk(path, params));
}

export function buildPageContext({
  pathname,
  params = {},
  levels = {},
  maturity,
}: {
  pathname: string;
  params?: Kueri;
  levels?: Readonly<Record<string, number | undefined>>;
  maturity?: string | null;
}): KonteksHalaman {
  const k: KonteksHalaman = { routeId: routeIdUntuk(pathname, params) };
  const judul = sapaanUntuk(pathname, params).judul;
  if (judul) k.judul = judul.slice(0, 120);
  let pilih: string | null = null;
  for (const p of PARAM_SELEKSI) {
    const v = pertama(params[p]);
    if (v) {
      k.seleksi = { jenis: p, id: v.slice(0, 64) };
      pilih = p;
      break;
    }
  }
  const varian = new Set(kunciVarian(pathname, params));
  const filter: Record<string, string> = {};
  let n = 0;
  for (const [nama, v] of Object.entries(params)) {
    if (n >= MAKS_FILTER) break;
    if (PARAM_LEWAT.has(nama) || varian.has(nama) || nama === pilih) continue;
    const t = pertama(v);
    if (!t) continue;
    filter[nama] = t.slice(0, 80);
    n++;
  }
  if (n > 0) k.filter = filter;
  const kemampuan: string[] = [];
  for (const [m, lv] of Object.entries(levels)) {
    if (!(typeof lv === 'number' && lv > 0)) continue;
    const slug = MODUL_SLUG[m] ?? m.toLowerCase();
    if (!kemampuan.includes(slug)) kemampuan.push(slug);
  }
  if (kemampuan.length) k.kemampuan = kemampuan;
  if (maturity === 'DASAR' || maturity === 'LENGKAP' || maturity === 'AHLI') k.maturity = maturity;
  return k;
}

export function promptCepatUntuk(path: string, params: Kueri = {}, { mulai = false }: { mulai?: boolean } = {}): string[] {
  const contoh = sapaanUntuk(path, params).contoh;
  const semua = mulai ? [...MULAI_BERJUALAN, ...contoh] : [...contoh, ...ANALISA_GLOBAL];
  return [...new Set(semua)].slice(0, MAKS_CHIP);
}

export function sedangMelayaniKasir(path: string, qtyKeranjang: number, barisLayanan: number): boolean {
  const nama = path.split('?')[0]!.replace(/^\/?\(app\)/, '').replace(/^\/+|\/+$/g, '').split('/')[0]!;
  if (nama === 'kasir' || nama === 'cart' || nama === 'payment') return qtyKeranjang > 0;
  if (nama === 'layanan' || nama === 'layanan-cart' || nama === 'layanan-detail') return barisLayanan > 0;
  return false;
}

export function bersihkanTeks(teks: string): string {
  return teks
    .replace(/\r\n?/g, '\n')
    .split('\n')
    .map((l) => l.replace(/[ \t]+/g, ' ').trim())
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

// ---- proposals ----

export interface Usulan {
  id?: string;
  tool: string;
  args: Record<string, unknown>;
  tebakan?: string[];
  pilihan?: { bidang: string; label: string; opsi: string[] };
  peringatan?: string;
}

export interface BarisRingkas {
  label: string;
  nilai: string;
  ditebak: boolean;
}

export interface RingkasUsulan {
  judul: string;
  baris: BarisRingkas[];
  tombol: string;
  pilihan?: Usulan['pilihan'];
  peringatan?: string;
}

type Bidang = readonly [nama: string, label: string, uang?: boolean];
const ALAT: Record<string, { judul: string; tombol: string; bidang: readonly Bidang[]; diam?: readonly string[]; daftar: string }> = {
  'customers.create': { judul: 'Daftarkan pelanggan baru', tombol: 'Daftarkan pelanggan', daftar: 'Pelanggan', bidang: [['nama', 'Nama'], ['nohp', 'No. HP'], ['alamat', 'Alamat']] },
  'suppliers.create': { judul: 'Daftarkan supplier baru', tombol: 'Daftarkan supplier', daftar: 'Supplier', bidang: [['nama', 'Nama'], ['nohp', 'No. HP'], ['alamat', 'Alamat']] },
  'expenses.create': {
    judul: 'Catat biaya operasional',
    tombol: 'Catat biaya',
    daftar: 'Biaya',
    bidang: [['nama', 'Keperluan'], ['biaya', 'Nominal', true], ['tipe', 'Tipe'], ['tanggal', 'Tanggal'], ['keterangan', 'Keterangan']],
  },
  'products.create': {
    judul: 'Tambah barang baru',
    tombol: 'Tambah barang',
    daftar: 'Barang',
    diam: ['force'],
    bidang: [
      ['nama', 'Nama barang'],
      ['hargajual', 'Harga jual', true],
      ['hargabeli', 'Harga beli', true],
      ['kategori', 'Kategori'],
      ['brand', 'Brand'],
      ['satuan', 'Satuan'],
      ['barcode', 'Barcode'],
      ['stokmin', 'Stok minimal'],
      ['keterangan', 'Keterangan'],
    ],
  },
};
const TERSEMBUNYI = new Set(['tenantId', 'kasir', 'kode']);

const kosong = (v: unknown) => v === undefined || v === null || v === '';
const teksNilai = (v: unknown): string => {
  if (kosong(v)) return '—';
  return typeof v === 'object' ? JSON.stringify(v) : String(v);
};

export function rupiah(v: unknown): string {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  if (!Number.isFinite(n)) return teksNilai(v);
  return `Rp${new Intl.NumberFormat('id-ID', { maximumFractionDigits: 0 }).format(n)}`;
}

/** The list a failed confirmation sends the user to check: the proposal's own. */
export function daftarUntukAlat(tool: string | undefined): string {
  return (tool && ALAT[tool]?.daftar) || 'Biaya';
}

export function ringkasUsulan(u: Usulan): RingkasUsulan {
  const args = u.args ?? {};
  const ditebak = new Set(u.tebakan ?? []);
  const t = ALAT[u.tool];
  const baris: BarisRingkas[] = [];
  let out: RingkasUsulan;
  if (t) {
    const dikenal = new Set([...t.bidang.map((b) => b[0]), ...(t.diam ?? [])]);
    for (const [nama, label, uang] of t.bidang) {
      const v = args[nama];
      if (kosong(v)) continue;
      const nilai = nama === 'hargabeli' && Number(v) === 0 ? 'Belum diisi' : uang ? rupiah(v) : teksNilai(v);
      baris.push({ label, nilai, ditebak: ditebak.has(nama) });
    }
    const lain = Object.entries(args)
      .filter(([k]) => !dikenal.has(k) && !TERSEMBUNYI.has(k))
      .map(([k, v]) => `${k}=${teksNilai(v)}`);
    if (lain.length) baris.push({ label: 'Lainnya', nilai: lain.join(', '), ditebak: false });
    out = { judul: t.judul, baris, tombol: t.tombol };
  } else {
    for (const [k, v] of Object.entries(args)) if (!TERSEMBUNYI.has(k)) baris.push({ label: k, nilai: teksNilai(v), ditebak: ditebak.has(k) });
    out = { judul: `Jalankan ${u.tool}`, baris, tombol: 'Jalankan' };
  }
  if (u.pilihan) out.pilihan = u.pilihan;
  if (u.peringatan) out.peringatan = u.peringatan;
  return out;
}

// ---- image attachments ----

export interface Lampiran {
  mimetype: (typeof TIPE_GAMBAR)[number];
  base64: string;
  fileName?: string;
  pratinjau: string;
}

export function normalisasiMime(t: string | null | undefined): string {
  if (!t) return '';
  const m = t.toLowerCase().split(';')[0]!.trim();
  return m === 'image/jpg' ? 'image/jpeg' : m;
}

const EKSTENSI: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp', gif: 'image/gif' };

export function mimeDariUri(uri: string | null | undefined): string {
  if (!uri || uri.startsWith('data:')) return '';
  const m = /\.([A-Za-z0-9]+)$/.exec(uri.split(/[?#]/)[0]!);
  return m ? (EKSTENSI[m[1]!.toLowerCase()] ?? '') : '';
}

/**
 * A clipboard image as `bentukLampiran` takes it: of the type its data says (on the web `getImageAsync` gives the
 * clipboard's own PNG whatever format was asked for), else the JPEG that was asked for.
 */
export function lampiranPapanKlip(data: string): { uri: string; mimeType: string; base64: string; fileName: string } {
  const tipe = normalisasiMime(/^\s*data:([^;,]+)/.exec(data)?.[1]) || 'image/jpeg';
  const ext = Object.entries(EKSTENSI).find(([, t]) => t === tipe)?.[0] ?? 'jpg';
  const fileName = `papan-klip.${ext}`;
  return { uri: fileName, mimeType: tipe, base64: data, fileName };
}

export function base64Murni(b64: string | null | undefined): string {
  if (!b64) return '';
  const t = b64.trim();
  return (t.startsWith('data:') ? t.slice(t.indexOf(',') + 1) : t).trim();
}

export function byteDariBase64(b64: string): number {
  const pad = b64.endsWith('==') ? 2 : b64.endsWith('=') ? 1 : 0;
  return Math.max(0, Math.floor((3 * b64.length) / 4) - pad);
}

export function bentukLampiran({
  uri,
  mimeType,
  base64,
  fileName,
  byteLength,
}: {
  uri?: string | null;
  mimeType?: string | null;
  base64?: string | null;
  fileName?: string | null;
  byteLength?: number | null;
}): { ok: true; lampiran: Lampiran } | { ok: false; pesan: string } {
  const dariData = /^\s*data:([^;,]+)/.exec(base64 ?? '')?.[1];
  const tipe = normalisasiMime(mimeType) || mimeDariUri(uri) || mimeDariUri(fileName) || normalisasiMime(dariData);
  if (!(TIPE_GAMBAR as readonly string[]).includes(tipe)) return { ok: false, pesan: PESAN_TIPE_SALAH };
  const murni = base64Murni(base64);
  if (!murni) return { ok: false, pesan: PESAN_GAGAL_BACA };
  const ukuran = typeof byteLength === 'number' && byteLength > 0 ? byteLength : byteDariBase64(murni);
  if (ukuran > MAKS_BYTE) return { ok: false, pesan: PESAN_TERLALU_BESAR };
  const lampiran: Lampiran = { mimetype: tipe as Lampiran['mimetype'], base64: murni, pratinjau: `data:${tipe};base64,${murni}` };
  if (fileName) lampiran.fileName = fileName.slice(0, 120);
  return { ok: true, lampiran };
}

// ---- read-aloud ----

export function tanpaMarkdown(teks: string): string {
  return teks
    .replace(/```[\s\S]*?(```|$)/g, ' ')
    .replace(/`([^`]*)`/g, '$1')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, ' ')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/^[ \t]*#{1,6}[ \t]+/gm, '')
    .replace(/^[ \t]*(?:[-*+]|\d{1,3}\.)[ \t]+/gm, '')
    .replace(/(\*\*|__|~~)(.+?)\1/g, '$2')
    .replace(/(\*|_|~)(\S.*?)\1/g, '$2')
    .replace(/\s+/g, ' ')
    .trim();
}

export function siapBacakan(teks: string | null | undefined): string | null {
  if (!teks || !teks.trim()) return null;
  if (/\|[^|\n]*\S[^|\n]*\|/.test(teks) || teks.includes('![') || teks.includes('```')) return null;
  const polos = tanpaMarkdown(teks);
  if (polos.length > BATAS_BACA || !/\p{L}/u.test(polos)) return null;
  return polos;
}

// ---- panel helpers ----

export function judulTugasDari(teks: string): string {
  for (const baris of teks.split(/\r?\n/)) {
    const t = baris.replace(/^[#*\-\s]+/, '').trim();
    if (t) return t.slice(0, 120);
  }
  return 'Tugas dari asisten';
}

export const TINGGI_BILAH_TAB = 64;
export const AMBANG_SERET = 48;
export const TINGGI_SERET_MIN = 120;
export const TINGGI_PAKAI_MIN = 160;
export const CELAH_ATAS = 8;

export function geometriLembar({
  tinggiWadah,
  insetAtas,
  bottom,
  tinggiPapanKetik,
}: {
  tinggiWadah: number;
  insetAtas: number;
  bottom: number;
  tinggiPapanKetik: number;
}): { bottom: number; maks: number } {
  const b = Math.max(bottom, tinggiPapanKetik > 0 ? tinggiPapanKetik : 0);
  return { bottom: b, maks: Math.max(TINGGI_PAKAI_MIN, tinggiWadah - b - insetAtas - CELAH_ATAS) };
}

/** Where a drag of the sheet's handle ends; d is the upward movement. */
export function akhirSeret({ d, penuh, tinggi, tinggiSetengah }: { d: number; penuh: boolean; tinggi: number; tinggiSetengah: number }): 'penuh' | 'setengah' | 'tutup' {
  if (Math.abs(d) < AMBANG_SERET) return penuh ? 'setengah' : 'penuh';
  if (d > 0) return 'penuh';
  if (penuh) return 'setengah';
  return tinggi < 0.6 * tinggiSetengah ? 'tutup' : 'setengah';
}

export function tinggiSaatSeret(mulai: number, gerakY: number, penuh: number): number {
  return Math.min(penuh, Math.max(TINGGI_SERET_MIN, mulai - gerakY));
}

/** Tomorrow's local date as yyyy-MM-dd (a task's due date). */
export function besokLokal(now = new Date()): string {
  const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}
