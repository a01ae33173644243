// The speech measurement instrument: a fixed script read aloud to the device's own recogniser, each attempt
// scored with the number reader and the normalisation of voice commands, and summarised.
import { cariAngka, pisahkanAngka, ratakan } from '@/lib/suara';

export const LOCALE_UJI = 'id-ID';

export type JenisButir = 'angka' | 'perintah' | 'produk';
export interface ButirUkur {
  id: string;
  frasa: string;
  jenis: JenisButir;
  harap: number | string;
  catatan?: string;
}

const teks = (id: string, frasa: string, jenis: JenisButir): ButirUkur => ({ id, frasa, jenis, harap: frasa.toLowerCase() });

export const SKRIP_UKUR: readonly ButirUkur[] = [
  { id: 'a1', frasa: 'seratus lima puluh ribu', jenis: 'angka', harap: 150000 },
  { id: 'a2', frasa: 'dua belas ribu lima ratus', jenis: 'angka', harap: 12500 },
  { id: 'a3', frasa: 'dua juta lima ratus ribu', jenis: 'angka', harap: 2500000 },
  { id: 'a4', frasa: 'lima puluh ribu', jenis: 'angka', harap: 50000 },
  { id: 'a5', frasa: 'dua setengah', jenis: 'angka', harap: 2.5, catatan: 'kuantitas kiloan' },
  { id: 'a6', frasa: 'tiga', jenis: 'angka', harap: 3, catatan: 'ucapan terpendek — paling rawan terpotong' },
  teks('p1', 'buka kasir', 'perintah'),
  teks('p2', 'buka laporan penjualan', 'perintah'),
  teks('p3', 'tambah dua', 'perintah'),
  teks('p4', 'hapus baris terakhir', 'perintah'),
  teks('p5', 'bayar tunai', 'perintah'),
  teks('p6', 'buka stok', 'perintah'),
  teks('n1', 'Mi Lezato', 'produk'),
  teks('n2', 'beras premium', 'produk'),
  teks('n3', 'minyak goreng', 'produk'),
];

export type ModeUji = 'daring' | 'luring';

export interface Percobaan {
  butirId: string;
  transkrip: string;
  ms: number;
  mode: ModeUji;
  galat: string | null;
  jenis: JenisButir;
  cocok: boolean;
  terbaca: number | string | null;
}

/** Two command texts are the same when they normalise alike, or hold the same number around the same words. */
export function samaPerintah(a: string, b: string): boolean {
  if (ratakan(a) === ratakan(b)) return true;
  const x = pisahkanAngka(a);
  const y = pisahkanAngka(b);
  return x.angka !== null && x.angka === y.angka && x.sisa === y.sisa;
}

export function nilaiPercobaan(
  butir: ButirUkur,
  a: { transkrip: string; ms: number; mode: ModeUji; galat?: string | null },
): Percobaan {
  const dasar = { butirId: butir.id, transkrip: a.transkrip, ms: a.ms, mode: a.mode, galat: a.galat ?? null, jenis: butir.jenis };
  if (a.galat) return { ...dasar, cocok: false, terbaca: null };
  if (butir.jenis === 'angka') {
    const n = cariAngka(a.transkrip)?.nilai ?? null;
    return { ...dasar, cocok: n !== null && n === butir.harap, terbaca: n };
  }
  return { ...dasar, cocok: samaPerintah(a.transkrip, String(butir.harap)), terbaca: ratakan(a.transkrip) };
}

export function persentil(p: number, nilai: readonly number[]): number | null {
  if (!nilai.length) return null;
  const urut = [...nilai].sort((x, y) => x - y);
  return urut[Math.min(urut.length - 1, Math.max(0, Math.ceil((p / 100) * urut.length) - 1))];
}

interface Hitung {
  total: number;
  cocok: number;
  akurasi: number | null;
}
const hitung = (xs: readonly Percobaan[]): Hitung => {
  const c = xs.filter((x) => x.cocok).length;
  return { total: xs.length, cocok: c, akurasi: xs.length ? c / xs.length : null };
};

export interface Ringkasan {
  jenis: Record<JenisButir, Hitung>;
  mode: Record<ModeUji, Hitung>;
  galat: Record<string, number>;
  latensi: { p50: number | null; p90: number | null };
}

export function ringkas(hasil: readonly Percobaan[]): Ringkasan {
  const galat: Record<string, number> = {};
  for (const h of hasil) if (h.galat) galat[h.galat] = (galat[h.galat] ?? 0) + 1;
  const ms = hasil.filter((h) => !h.galat).map((h) => h.ms);
  return {
    jenis: {
      angka: hitung(hasil.filter((h) => h.jenis === 'angka')),
      perintah: hitung(hasil.filter((h) => h.jenis === 'perintah')),
      produk: hitung(hasil.filter((h) => h.jenis === 'produk')),
    },
    mode: { luring: hitung(hasil.filter((h) => h.mode === 'luring')), daring: hitung(hasil.filter((h) => h.mode === 'daring')) },
    galat,
    latensi: { p50: persentil(50, ms), p90: persentil(90, ms) },
  };
}

/** The last attempt per item wins. */
export function catatPercobaan(hasil: readonly Percobaan[], p: Percobaan): Percobaan[] {
  return [...hasil.filter((h) => h.butirId !== p.butirId), p];
}

// ---- the device ----

export interface ProbePerangkat {
  tersedia: boolean;
  dukungLuring: boolean;
  localeDidukung: string[];
  localeTerpasang: string[];
  layanan: string[];
  layananBawaan: string;
}

export type TingkatKemampuan = 'tak-ada' | 'hanya-daring' | 'luring-siap' | 'luring-bisa-diunduh';
export interface Kemampuan {
  tingkat: TingkatKemampuan;
  alasan: string;
  bolehUjiLuring: boolean;
}

function bahasaDasar(l: string): string {
  const b = l.toLowerCase().replace(/_/g, '-').split('-')[0];
  return b === 'in' ? 'id' : b;
}
const punya = (daftar: readonly string[], bahasa: string) => daftar.some((l) => bahasaDasar(l) === bahasaDasar(bahasa));

export function ringkasKemampuan(p: ProbePerangkat, bahasa = LOCALE_UJI): Kemampuan {
  if (!p.tersedia) return { tingkat: 'tak-ada', alasan: 'Perangkat ini tidak bisa mengenali ucapan sama sekali.', bolehUjiLuring: false };
  if (p.localeDidukung.length && !punya(p.localeDidukung, bahasa))
    return { tingkat: 'hanya-daring', alasan: `Bahasa ${bahasa} tidak ada di daftar dukungan perangkat; hanya jalur daring.`, bolehUjiLuring: false };
  if (!p.dukungLuring)
    return { tingkat: 'hanya-daring', alasan: 'Perangkat tidak mendukung pengenalan luring — tiap ucapan menuntut jaringan.', bolehUjiLuring: false };
  if (punya(p.localeTerpasang, bahasa)) return { tingkat: 'luring-siap', alasan: `Model luring ${bahasa} sudah terpasang.`, bolehUjiLuring: true };
  return {
    tingkat: 'luring-bisa-diunduh',
    alasan: `Perangkat mendukung luring tetapi model ${bahasa} belum terpasang — perlu sekali unduh.`,
    bolehUjiLuring: true,
  };
}

/** The browser's recogniser class, where there is one. */
export interface KelasPengenal {
  new (): SpeechRecognitionLike;
  available?: (o: { langs: string[]; processLocally: boolean }) => Promise<string>;
  install?: (o: { langs: string[]; processLocally: boolean }) => Promise<boolean>;
}
export interface SpeechRecognitionLike {
  lang: string;
  interimResults: boolean;
  continuous: boolean;
  processLocally?: boolean;
  onresult: ((e: { results: ArrayLike<ArrayLike<{ transcript: string }> & { isFinal: boolean }> }) => void) | null;
  onerror: ((e: { error: string; message?: string }) => void) | null;
  onend: (() => void) | null;
  start: () => void;
  stop: () => void;
  abort: () => void;
}

export function kelasPengenal(g: unknown = globalThis): KelasPengenal | null {
  const w = g as { SpeechRecognition?: KelasPengenal; webkitSpeechRecognition?: KelasPengenal };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition ?? null;
}

/** What the device's recogniser can do; every part falls back to false or empty when the platform throws. */
export async function bacaProbe(g: unknown = globalThis, bahasa = LOCALE_UJI): Promise<ProbePerangkat> {
  const K = kelasPengenal(g);
  const p: ProbePerangkat = { tersedia: Boolean(K), dukungLuring: false, localeDidukung: [], localeTerpasang: [], layanan: [], layananBawaan: '' };
  if (!K || typeof K.available !== 'function') return p;
  try {
    const status = await K.available({ langs: [bahasa], processLocally: true });
    p.dukungLuring = status !== 'unavailable';
    if (status === 'available') p.localeTerpasang = [bahasa];
  } catch {
    p.dukungLuring = false;
  }
  return p;
}
