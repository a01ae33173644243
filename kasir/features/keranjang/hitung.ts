// The cart's totals and the rules around them (discounts, tax presets, the loyalty claim, the compounding
// fee). Percentages of money are rounded to whole rupiah with halves upwards, on the percent's exact decimal
// digits, so 12,345 at 10 % is 1,235 and 11 % of 150 is 17 (never 16.499… in floating point).
import { jepitDiskonNota } from '@/lib/format';
import { totalBaris } from '@/lib/qty';
import { persenDari } from '@/lib/qty/totalTransaksi';
import type { CartItem, Racikan, Resep } from './jenis';
import { tambahanPerUnit } from './opsi';

const angka = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export function diskonBaris(l: Pick<CartItem, 'harga' | 'qty' | 'skala' | 'diskonPersen' | 'diskonNominal'>): number {
  const gross = totalBaris(l.harga, l.qty, l.skala);
  const p = angka(l.diskonPersen);
  return p > 0 ? persenDari(gross, p) : totalBaris(angka(l.diskonNominal), l.qty, l.skala);
}

/** What one line adds to the subtotal: its gross less its discount, plus its options' extra. */
export function nilaiBaris(l: CartItem): number {
  return totalBaris(l.harga, l.qty, l.skala) - diskonBaris(l) + totalBaris(tambahanPerUnit(l.opsi), l.qty, l.skala);
}

export function subtotalKeranjang(items: readonly CartItem[]): number {
  return items.reduce((a, l) => a + nilaiBaris(l), 0);
}

export interface KeadaanTotal {
  items: readonly CartItem[];
  globalDiskonPersen: number;
  globalDiskonNominal: number;
  pajakPersen: number;
  paymentAmount: number;
  resep: Resep | null;
}

export interface TotalKeranjang {
  subtotal: number;
  totalDiskon: number;
  totalPajak: number;
  biayaRacik: number;
  grandTotal: number;
  kembalian: number;
  totalItems: number;
  totalQty: number;
}

export function totalDiskonDari(subtotal: number, persen: number, nominal: number): number {
  const p = angka(persen);
  return p > 0 ? jepitDiskonNota(persenDari(subtotal, p), subtotal) : jepitDiskonNota(nominal, subtotal);
}

export function hitungKeranjang(s: KeadaanTotal): TotalKeranjang {
  const subtotal = subtotalKeranjang(s.items);
  const totalDiskon = totalDiskonDari(subtotal, s.globalDiskonPersen, s.globalDiskonNominal);
  const t = angka(s.pajakPersen);
  const totalPajak = t > 0 ? persenDari(subtotal - totalDiskon, t) : 0;
  const biayaRacik = s.resep ? biayaRacikKeranjang(s.resep.racikan ?? [], s.items) : 0;
  const grandTotal = subtotal - totalDiskon + totalPajak + biayaRacik;
  // Summed in thousandths: 0.1 kg + 0.2 kg is 0.3, not 0.30000000000000004.
  const ribuan = s.items.reduce((a, l) => a + Math.round((l.qty * 1000) / l.skala), 0);
  return {
    subtotal,
    totalDiskon,
    totalPajak,
    biayaRacik,
    grandTotal,
    kembalian: Math.max(0, angka(s.paymentAmount) - grandTotal),
    totalItems: s.items.length,
    totalQty: ribuan / 1000,
  };
}

export function biayaRacikKeranjang(racikan: readonly Racikan[], lines: readonly Pick<CartItem, 'kode' | 'qty' | 'unitQtyDasar'>[]): number {
  if (!racikan.length) return 0;
  const dasar = new Map<string, number>();
  for (const l of lines) {
    const f = l.unitQtyDasar > 1 ? Math.floor(l.unitQtyDasar) : 1;
    dasar.set(l.kode, (dasar.get(l.kode) ?? 0) + l.qty * f);
  }
  let biaya = 0;
  for (const r of racikan) {
    const komponen = Array.isArray(r.komponen) ? r.komponen : [];
    if (komponen.length && komponen.every((k) => dasar.get(k.kode) === k.qty)) biaya += angka(r.biaya);
  }
  return biaya;
}

export interface KeadaanDiskon {
  items: readonly Pick<CartItem, 'diskonPersen' | 'diskonNominal'>[];
  globalDiskonPersen: number;
  globalDiskonNominal: number;
}

export function cartUsesDiscount(s: KeadaanDiskon): boolean {
  return (
    angka(s.globalDiskonPersen) > 0 ||
    angka(s.globalDiskonNominal) > 0 ||
    s.items.some((l) => angka(l.diskonPersen) > 0 || angka(l.diskonNominal) > 0)
  );
}

export function clearCartDiscounts<T extends KeadaanDiskon>(s: T): T {
  return {
    ...s,
    globalDiskonPersen: 0,
    globalDiskonNominal: 0,
    items: s.items.map((l) => (angka(l.diskonPersen) > 0 || angka(l.diskonNominal) > 0 ? { ...l, diskonPersen: 0, diskonNominal: 0 } : l)),
  };
}

export const PRESET_PAJAK_WARISAN = [0, 10, 11, 12] as const;

export function pajakPresets(storeTaxPercent: number | null | undefined): number[] {
  if (storeTaxPercent === null || storeTaxPercent === undefined) return [...PRESET_PAJAK_WARISAN];
  if (!Number.isFinite(storeTaxPercent) || storeTaxPercent <= 0) return [];
  return [0, storeTaxPercent];
}

export function klaimDiskonLoyalitas(applied: number | null | undefined, billPercent: number): 'LOYALITAS' | null {
  return typeof applied === 'number' && applied > 0 && applied === billPercent ? 'LOYALITAS' : null;
}

/**
 * The price type of a price typed into a line: the catalogue's own price is the plain price ("UMUM"), not a
 * manual one; any other amount is "MANUAL".
 */
export function tipeHargaKetikan(harga: number, hargaAsli: number): 'UMUM' | 'MANUAL' {
  return harga === hargaAsli ? 'UMUM' : 'MANUAL';
}
