// The cashier screen's rules that need no screen: quick entry, stock already in the cart, refusals and
// their texts, the quantity field's commit, repeated scans.
import { cekQty, tampilStok } from '@/lib/qty';
import type { CartItem } from '@/features/keranjang/jenis';

/** "3*kode", "3 x kode", "12X 899": a quantity of up to four digits before the code; anything else is one. */
export function uraiEntriKasir(teks: string): { qty: number; query: string } {
  const t = (teks ?? '').trim();
  const m = /^(\d{1,4})\s*[*xX]\s*(.*)$/s.exec(t);
  if (!m) return { qty: 1, query: t };
  return { qty: Math.max(1, Number(m[1])), query: m[2]!.trim() };
}

/** Stock in the cart per product code, in the product's own stored units (a pack of 12 counts 12). */
export function stokTerpakai(lines: readonly Pick<CartItem, 'kode' | 'qty' | 'unitQtyDasar'>[]): Map<string, number> {
  const m = new Map<string, number>();
  for (const l of lines) m.set(l.kode, (m.get(l.kode) ?? 0) + l.qty * (l.unitQtyDasar || 1));
  return m;
}

let terakhirBaris: readonly unknown[] | null = null;
let terakhirTerpakai = new Map<string, number>();

/** `stokTerpakai` of the cart's lines, counted once per lines array however many tiles ask. */
export function terpakaiKeranjang(lines: readonly Pick<CartItem, 'kode' | 'qty' | 'unitQtyDasar'>[]): ReadonlyMap<string, number> {
  if (lines !== terakhirBaris) {
    terakhirTerpakai = stokTerpakai(lines);
    terakhirBaris = lines;
  }
  return terakhirTerpakai;
}

function samaDangkal(a: object, b: object): boolean {
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  for (const k of ka) if (!Object.is((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k])) return false;
  return true;
}

/**
 * A new page of products with the objects of the old one wherever a product reads the same (by code, field
 * for field), and the old array itself when nothing changed: unchanged tiles then skip their render.
 */
export function samakanBaris<T extends { kode: string }>(lama: readonly T[], baru: T[]): T[] {
  if (!lama.length) return baru;
  const menurutKode = new Map(lama.map((p) => [p.kode, p]));
  let semua = lama.length === baru.length;
  const hasil = baru.map((p, i) => {
    const l = menurutKode.get(p.kode);
    const pakai = l && samaDangkal(l, p) ? l : p;
    if (pakai !== lama[i]) semua = false;
    return pakai;
  });
  return semua ? (lama as T[]) : hasil;
}

export function barisProduk<T>(list: readonly T[], n: number): T[][] {
  const k = Math.max(1, Math.floor(n) || 1);
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += k) out.push(list.slice(i, i + k));
  return out;
}

/** The grid's rows: `n` to a row, the last one filled up with empty cells (each keeps the tile drawn there). */
export function barisGrid<T>(list: readonly T[], n: number): Array<Array<T | null>> {
  const k = Math.max(1, Math.floor(n) || 1);
  const b = barisProduk(list, k) as Array<Array<T | null>>;
  const akhir = b[b.length - 1];
  if (akhir) while (akhir.length < k) akhir.push(null);
  return b;
}

/** A new search's first read before the grid has been measured: more than any window shows at once. */
export const BACA_AWAL_TANPA_UKURAN = 96;

/**
 * Products a new search reads ahead of the rest of its page: the grid's rows at the top of an answer (those in
 * view and the list's reach below them) and one row more, as the list's height and row height (gap included)
 * give them. Before the grid is measured, `BACA_AWAL_TANPA_UKURAN`.
 */
export function bacaAwalCari(tinggiDaftar: number, tinggiBaris: number, jangkauan: number, kolom: number): number {
  if (!(tinggiDaftar > 0) || !(tinggiBaris > 0)) return BACA_AWAL_TANPA_UKURAN;
  return Math.max(1, kolom) * (Math.ceil((tinggiDaftar + jangkauan) / tinggiBaris) + 1);
}

export interface ProdukStok {
  kode: string;
  nama: string | null;
  sisa: number;
  skala_qty?: number;
}

const namaDari = (p: ProdukStok) => p.nama || p.kode;

/** Why a tap or a typed entry may not add the product, as its error toast; null when it may. */
export function tolakStok(p: ProdukStok, terpakai: ReadonlyMap<string, number>, stokMinusBoleh: boolean): string | null {
  if (stokMinusBoleh) return null;
  if (p.sisa <= 0) return `"${namaDari(p)}" stoknya habis — isi lewat Stok Masuk`;
  if (p.sisa - (terpakai.get(p.kode) ?? 0) <= 0) return `"${namaDari(p)}" — semua stok sudah di keranjang`;
  return null;
}

export const pesanRugi = (p: ProdukStok) => `"${namaDari(p)}" harga jualnya di bawah modal — perbarui harga jual dulu`;
export const pesanMasuk = (p: ProdukStok, unit?: string | null) =>
  unit ? `"${namaDari(p)}" (${unit}) masuk keranjang` : `"${namaDari(p)}" masuk keranjang`;
export const pesanTidakDitemukan = (query: string) => `"${query}" tidak ditemukan di katalog`;
export const pesanDihapus = (nama: string) => `"${nama}" dihapus dari keranjang`;

export type NadaPindai = 'ok' | 'warn' | 'error';
export interface UmpanPindai {
  nada: NadaPindai;
  pesan: string;
}

/** The scanner's own refusals; null when the scanned product may be added. */
export function tolakPindai(
  kode: string,
  p: ProdukStok | null,
  terpakai: ReadonlyMap<string, number>,
  stokMinusBoleh: boolean,
): UmpanPindai | null {
  if (!p) return { nada: 'error', pesan: `Barcode ${kode} tidak ada di katalog toko ini` };
  if (stokMinusBoleh) return null;
  if (p.sisa <= 0) return { nada: 'warn', pesan: `${namaDari(p)} — stok habis, tidak bisa dijual` };
  if (p.sisa - (terpakai.get(p.kode) ?? 0) <= 0)
    return { nada: 'warn', pesan: `${namaDari(p)} — seluruh stok (${tampilStok(p.sisa, p.skala_qty ?? 1)}) sudah di keranjang` };
  return null;
}

/** The same code read again within this time is the same label still in front of the camera. */
export const JEDA_PINDAI_SAMA_MS = 1500;

export function buatPenyaringPindai(jedaMs = JEDA_PINDAI_SAMA_MS) {
  const terakhir = new Map<string, number>();
  return (mentah: string, kini: number = Date.now()): string | null => {
    const kode = (mentah ?? '').trim();
    if (!kode) return null;
    const t = terakhir.get(kode);
    terakhir.set(kode, kini);
    return t !== undefined && kini - t < jedaMs ? null : kode;
  };
}

/**
 * The quantity field's commit: the new stored quantity, or null when the typed text must revert. Whole
 * products take digits only; the value is capped at the line's limit (but never below one step).
 */
export function komitQty(teks: string, l: Pick<CartItem, 'skala' | 'maxQty'>): number | null {
  const t = (teks ?? '').trim();
  if (l.skala === 1) {
    if (!/^\d+$/.test(t)) return null;
    const n = Number(t);
    return n < 1 ? null : Math.min(n, Math.max(1, l.maxQty));
  }
  const r = cekQty(t, l.skala);
  return r.ok ? Math.min(r.tersimpan, Math.max(l.skala, l.maxQty)) : null;
}

/** What the quantity field accepts while typing: digits only for whole products. */
export function saringKetikQty(teks: string, skala: number): { teks: string; sah: boolean } {
  if (skala === 1) return { teks: teks.replace(/[^\d.,]/g, '').slice(0, 5), sah: /^\d*$/.test(teks) };
  return { teks: teks.replace(/[^\d.,]/g, '').slice(0, 9), sah: true };
}
