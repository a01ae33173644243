// The pure parts of the photo intake: the proposal's fields, reading a typed value, and whether it may be saved.

export type JenisBidang = 'teks' | 'angka';

export const BIDANG_INTAKE = [
  { kunci: 'nama', label: 'Nama barang', jenis: 'teks', wajib: true },
  { kunci: 'hargajual', label: 'Harga jual', jenis: 'angka', wajib: true },
  { kunci: 'hargabeli', label: 'Harga beli', jenis: 'angka' },
  { kunci: 'stokAwal', label: 'Stok awal', jenis: 'angka', hint: 'Dicatat sebagai nota Stok Masuk' },
  { kunci: 'kategori', label: 'Kategori', jenis: 'teks' },
  { kunci: 'brand', label: 'Merek', jenis: 'teks' },
] as const satisfies readonly { kunci: string; label: string; jenis: JenisBidang; wajib?: boolean; hint?: string }[];

export type BidangIntake = (typeof BIDANG_INTAKE)[number];

export const PESAN_TANPA_USULAN = 'Kovra tidak bisa membaca barang dari foto itu. Coba foto kemasannya lebih dekat, atau isi manual.';

export function placeholderIntake(b: BidangIntake): string {
  return b.jenis === 'angka' ? '0' : `Isi ${b.label.toLowerCase()}`;
}

/** An argument as the field shows it: its text, empty when missing. */
export function nilaiTeks(v: unknown): string {
  return v === null || v === undefined ? '' : String(v);
}

/**
 * A written number: digits with "." as thousands and "," as the decimal point ("15.000", "2,5", "Rp 7.500").
 * The spoken forms ("lima belas ribu") are the voice engine's; until it is part of this build they read as null.
 */
export function angkaTertulis(teks: string): number | null {
  const t = teks.replace(/^\s*rp\.?\s*/i, '').replace(/\s+/g, '');
  if (!/^-?\d{1,3}(\.\d{3})*(,\d+)?$|^-?\d+(,\d+)?$/.test(t)) return null;
  const n = Number(t.replace(/\./g, '').replace(',', '.'));
  return Number.isFinite(n) ? n : null;
}

/**
 * The value a typed text gives the proposal: `undefined` keeps the proposal's own. Text fields take the trimmed
 * text as typed (empty stays empty); number fields a rounded number, never a negative or unreadable one.
 */
export function bacaNilai(b: BidangIntake, teks: string, baca: (t: string) => number | null = angkaTertulis): string | number | undefined {
  const t = teks.trim();
  if (b.jenis === 'teks') return t;
  if (t === '') return '';
  const n = baca(t);
  if (n === null || !Number.isFinite(n) || n < 0) return undefined;
  return Math.round(n);
}

/** Null when the proposal may be saved, else the message shown under the fields. */
export function kesiapanIntake(args: Record<string, unknown>, pilihanTertunda: boolean): string | null {
  const kurang: string[] = [];
  if (typeof args.nama !== 'string' || args.nama.trim() === '') kurang.push('nama barang');
  const h = typeof args.hargajual === 'number' ? args.hargajual : typeof args.hargajual === 'string' && args.hargajual.trim() !== '' ? Number(args.hargajual) : NaN;
  if (!(Number.isFinite(h) && h > 0)) kurang.push('harga jual');
  if (kurang.length) return `Lengkapi dulu: ${kurang.join(' dan ')}.`;
  if (pilihanTertunda) return 'Pilih dulu nilai yang ditawarkan di atas.';
  return null;
}
