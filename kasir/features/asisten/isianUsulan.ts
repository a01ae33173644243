// The fields a user may correct on a proposal in the panel before recording it: per known operation the values
// the card shows, read from the typed text the way the photo intake reads its fields, and whether the corrected
// proposal may be sent. An unknown operation has no fields: nothing on it is the user's to change.
import { keAngka } from '@/lib/suara/angka';
import type { Usulan } from './logika';

export type JenisIsian = 'teks' | 'angka';

export interface BidangIsian {
  kunci: string;
  label: string;
  jenis: JenisIsian;
  wajib?: boolean;
  /** Money is kept in whole rupiah: a typed fraction is rounded. */
  bulat?: boolean;
  /** Only whole numbers: a typed fraction is refused. */
  utuh?: boolean;
}

const orang: readonly BidangIsian[] = [
  { kunci: 'nama', label: 'Nama', jenis: 'teks', wajib: true },
  { kunci: 'nohp', label: 'No. HP', jenis: 'teks' },
  { kunci: 'alamat', label: 'Alamat', jenis: 'teks' },
];

// What is required follows the screens' own create checks: a name everywhere, and an expense's amount above 0; a
// product may be recorded without a price, as its form allows (a member who sets no prices records one at 0).
// The expense type is not typed: it is one of the store's types, answered by the proposal's choice.
const ISIAN: Record<string, readonly BidangIsian[]> = {
  'customers.create': orang,
  'suppliers.create': orang,
  'expenses.create': [
    { kunci: 'nama', label: 'Keperluan', jenis: 'teks', wajib: true },
    { kunci: 'biaya', label: 'Nominal', jenis: 'angka', wajib: true, bulat: true },
    { kunci: 'tanggal', label: 'Tanggal', jenis: 'teks' },
    { kunci: 'keterangan', label: 'Keterangan', jenis: 'teks' },
  ],
  'products.create': [
    { kunci: 'nama', label: 'Nama barang', jenis: 'teks', wajib: true },
    { kunci: 'hargajual', label: 'Harga jual', jenis: 'angka', bulat: true },
    { kunci: 'hargabeli', label: 'Harga beli', jenis: 'angka', bulat: true },
    { kunci: 'kategori', label: 'Kategori', jenis: 'teks' },
    { kunci: 'brand', label: 'Brand', jenis: 'teks' },
    { kunci: 'satuan', label: 'Satuan', jenis: 'teks' },
    { kunci: 'barcode', label: 'Barcode', jenis: 'teks' },
    // A proposed product has no quantity scale, so it counts in whole units; its form sets decimals with a scale.
    { kunci: 'stokmin', label: 'Stok minimal', jenis: 'angka', utuh: true },
    { kunci: 'keterangan', label: 'Keterangan', jenis: 'teks' },
  ],
};

/** The editable fields of a proposal; the field of a pending choice is left to the choice. */
export function bidangIsianUntuk(u: Pick<Usulan, 'tool' | 'pilihan'>): readonly BidangIsian[] {
  const semua = ISIAN[u.tool] ?? [];
  const pilih = u.pilihan?.bidang;
  return pilih ? semua.filter((b) => b.kunci !== pilih) : semua;
}

/** The set `ubahUsulan` is given: only these arguments may change. */
export function kunciIsian(u: Pick<Usulan, 'tool' | 'pilihan'>): ReadonlySet<string> {
  return new Set(bidangIsianUntuk(u).map((b) => b.kunci));
}

/** An argument as its field shows it: a number without grouping, empty when missing. */
export function teksIsian(v: unknown): string {
  return v === null || v === undefined ? '' : String(v);
}

/**
 * The value a typed text gives the argument, `undefined` when it is refused (the proposal keeps its own): text
 * fields take the trimmed text (empty removes the argument); number fields a number that is not negative,
 * rounded where the field is whole rupiah, refused with a fraction where it counts whole units.
 */
export function bacaIsian(
  b: Pick<BidangIsian, 'jenis' | 'bulat' | 'utuh'>,
  teks: string,
  baca: (t: string) => number | null = keAngka,
): string | number | undefined {
  const t = teks.trim();
  if (b.jenis === 'teks' || t === '') return t;
  // The number reader knows no sign: a typed minus must not turn "-500" into 500.
  const minus = /^[-\u2212]/.test(t);
  const m = baca(minus ? t.slice(1) : t);
  const n = m === null ? null : minus ? -m : m;
  if (n === null || !Number.isFinite(n) || n < 0) return undefined;
  if (b.utuh && !Number.isInteger(n)) return undefined;
  return b.bulat ? Math.round(n) : n;
}

const terisi = (b: BidangIsian, v: unknown): boolean => {
  if (b.jenis === 'teks') return typeof v === 'string' ? v.trim() !== '' : v !== null && v !== undefined && v !== '';
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) && n > 0;
};

/**
 * Null when the proposal may be recorded, else the text shown on the card: required values missing first
 * ("Lengkapi dulu: …"), then typed numbers the reader refused ("Periksa dulu: …", the proposal still holds its
 * old value there, so recording now would save something other than what the field shows).
 */
export function kesiapanUsulan(
  bidang: readonly BidangIsian[],
  args: Record<string, unknown>,
  teks: Readonly<Record<string, string>> = {},
): string | null {
  const kurang = bidang.filter((b) => b.wajib && !terisi(b, args[b.kunci])).map((b) => b.label.toLowerCase());
  if (kurang.length) return `Lengkapi dulu: ${kurang.join(' dan ')}.`;
  const salah = bidang
    .filter((b) => b.jenis === 'angka' && teks[b.kunci] !== undefined && bacaIsian(b, teks[b.kunci]!) === undefined)
    .map((b) => b.label.toLowerCase());
  if (salah.length) return `Periksa dulu: ${salah.join(' dan ')}.`;
  return null;
}
