// Quantities are held as integers: the real quantity times the product's scale (1, 10, 100 or 1000).
// Everything here is exact integer arithmetic on BigInt; plain numbers appear only at the edges.

export const SKALA_QTY_SAH = [1, 10, 100, 1000] as const;
export type SkalaQty = (typeof SKALA_QTY_SAH)[number];
export const QTY_TERSIMPAN_MAKS = 9007199254740991n;

export type KodeQtyGalat = 'SKALA' | 'FORMAT' | 'NEGATIF' | 'PRESISI' | 'LUAP';

export class QtyGalat extends Error {
  override name = 'QtyGalat' as const;
  kode: KodeQtyGalat;
  constructor(kode: KodeQtyGalat, message: string) {
    super(message);
    this.kode = kode;
  }
}

const PESAN_BENTUK = 'Jumlah tidak valid. Gunakan angka, mis. 2 atau 1,5.';
const PESAN_BULAT = 'Nilai qty tersimpan harus bilangan bulat.';

export function adalahSkalaQty(s: unknown): s is SkalaQty {
  return typeof s === 'number' && (SKALA_QTY_SAH as readonly number[]).includes(s);
}

function cekSkala(s: unknown): SkalaQty {
  if (!adalahSkalaQty(s)) throw new QtyGalat('SKALA', `Skala qty tidak sah: ${String(s)} (harus 1, 10, 100, atau 1000).`);
  return s;
}

export function digitDesimal(s: unknown): number {
  return String(cekSkala(s)).length - 1;
}

/** A stored quantity or an integer price: a big integer, a safe-integer number, or text of digits. */
export type BulatMasuk = bigint | number | string;

export function keBigInt(v: unknown): bigint {
  if (typeof v === 'bigint') return v;
  if (typeof v === 'number' && Number.isSafeInteger(v)) return BigInt(v);
  if (typeof v === 'string' && /^\s*-?\d+\s*$/.test(v)) return BigInt(v.trim());
  throw new QtyGalat('FORMAT', PESAN_BULAT);
}

export function parseQty(masukan: unknown, skala: unknown): bigint {
  const s = cekSkala(skala);
  let t: string;
  if (typeof masukan === 'bigint') t = masukan.toString();
  else if (typeof masukan === 'number') {
    if (!Number.isFinite(masukan)) throw new QtyGalat('FORMAT', 'Jumlah tidak valid.');
    t = String(masukan);
  } else if (typeof masukan === 'string') t = masukan.trim();
  else throw new QtyGalat('FORMAT', 'Jumlah tidak valid.');

  if (t.startsWith('-')) {
    if (!/\d/.test(t)) throw new QtyGalat('FORMAT', PESAN_BENTUK);
    if (/^-(?:0+(?:[.,]0*)?|[.,]0+)$/.test(t)) return 0n;
    throw new QtyGalat('NEGATIF', 'Jumlah tidak boleh negatif.');
  }
  const m = /^(\d*)(?:[.,](\d*))?$/.exec(t);
  if (!m || (m[1] === '' && (m[2] ?? '') === '')) throw new QtyGalat('FORMAT', PESAN_BENTUK);
  const bulat = m[1] || '0';
  const pecahan = m[2] ?? '';
  const d = digitDesimal(s);
  if (/[1-9]/.test(pecahan.slice(d))) {
    throw new QtyGalat(
      'PRESISI',
      d === 0 ? 'Barang ini hanya bisa dijual dalam jumlah bulat.' : `Barang ini hanya mendukung ${d} angka di belakang koma.`,
    );
  }
  const v = BigInt(bulat + pecahan.slice(0, d).padEnd(d, '0'));
  if (v > QTY_TERSIMPAN_MAKS) throw new QtyGalat('LUAP', 'Jumlah terlalu besar.');
  return v;
}

function pisah(q: BulatMasuk, skala: unknown) {
  const s = cekSkala(skala);
  const v = keBigInt(q);
  const negatif = v < 0n;
  const mutlak = negatif ? -v : v;
  const S = BigInt(s);
  const d = digitDesimal(s);
  return {
    negatif,
    bulat: (mutlak / S).toString(),
    pecahan: d === 0 ? '' : (mutlak % S).toString().padStart(d, '0'),
  };
}

export function toWire(q: BulatMasuk, skala: unknown): string {
  const { negatif, bulat, pecahan } = pisah(q, skala);
  const f = pecahan.replace(/0+$/, '');
  const teks = f ? `${bulat}.${f}` : bulat;
  return negatif && teks !== '0' ? `-${teks}` : teks;
}

export function kelompokRibuan(digit: string): string {
  return digit.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

export function formatQty(q: BulatMasuk, skala: unknown, opsi: { tanpaRibuan?: boolean; tetap?: boolean } = {}): string {
  const { negatif, bulat, pecahan } = pisah(q, skala);
  const b = opsi.tanpaRibuan ? bulat : kelompokRibuan(bulat);
  const f = opsi.tetap ? pecahan : pecahan.replace(/0+$/, '');
  const teks = f ? `${b},${f}` : b;
  return negatif ? `-${teks}` : teks;
}

/** Price times quantity in whole rupiah, halves away from zero. */
export function kaliHarga(harga: BulatMasuk, q: BulatMasuk, skala: unknown): bigint {
  const s = BigInt(cekSkala(skala));
  const p = keBigInt(harga);
  const v = keBigInt(q);
  const ap = p < 0n ? -p : p;
  const av = v < 0n ? -v : v;
  const besar = (2n * ap * av + s) / (2n * s);
  return p !== 0n && v !== 0n && p < 0n !== v < 0n ? -besar : besar;
}

export function ubahSkala(q: BulatMasuk, dari: unknown, ke: unknown): bigint {
  const a = BigInt(cekSkala(dari));
  const b = BigInt(cekSkala(ke));
  const v = keBigInt(q);
  if (b >= a) return v * (b / a);
  const k = a / b;
  if (v % k !== 0n) throw new QtyGalat('PRESISI', 'Skala tidak bisa diturunkan: ada qty yang akan kehilangan presisi.');
  return v / k;
}

export function qtyBerbentukSah(v: unknown): boolean {
  if (typeof v === 'bigint') return v >= 0n;
  if (typeof v === 'number') return Number.isFinite(v) && v >= 0 && !/e/i.test(String(v));
  if (typeof v === 'string') return /^\s*(?:\d+(?:[.,]\d*)?|[.,]\d+)\s*$/.test(v);
  return false;
}

export function qtyPositif(v: unknown): boolean {
  return qtyBerbentukSah(v) && /[1-9]/.test(String(v));
}
