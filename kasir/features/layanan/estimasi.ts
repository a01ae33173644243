// What a service sale costs the customer, estimated on the device (the server computes the final figures).
import { totalDariWire } from '@/lib/qty';

export const JENIS_LAYANAN = ['JASA', 'PULSA', 'TOKEN', 'TRANSFER', 'TARIK'] as const;
export const JENIS_LABEL: Record<string, string> = {
  PULSA: 'Pulsa',
  TOKEN: 'Token Listrik',
  JASA: 'Jasa',
  TRANSFER: 'Transfer',
  TARIK: 'Tarik Tunai',
};

export interface BarisLayananRingkas {
  jenis?: string | null;
  nama?: string | null;
  qty?: number | string | null;
  hargajual?: number | null;
  modal?: number | null;
  nominalPokok?: number | null;
  fee?: number | null;
  feeMode?: string | null;
  diskon?: number | null;
  tujuan?: string | null;
  provider?: string | null;
}

const n = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : typeof v === 'string' && v.trim() !== '' && Number.isFinite(Number(v)) ? Number(v) : 0);

/** Phone credit, electricity tokens and general services are priced by selling price × quantity. */
export function isMarginJenis(jenis: string | null | undefined): boolean {
  return !jenis || (jenis !== 'TRANSFER' && jenis !== 'TARIK');
}

const qtyWire = (q: unknown) => (q === undefined || q === null || q === '' ? 1 : q);

export function estimateServiceItemTotal(l: BarisLayananRingkas): number {
  if (isMarginJenis(l.jenis)) return totalDariWire(n(l.hargajual), qtyWire(l.qty)) - n(l.diskon);
  if (l.jenis === 'TRANSFER') return n(l.nominalPokok) + n(l.fee);
  return l.feeMode === 'DEDUCTED' ? 0 : n(l.fee);
}

export function estimateServiceTotal(lines: readonly BarisLayananRingkas[]): number {
  return lines.reduce((a, l) => a + estimateServiceItemTotal(l), 0);
}

export function estimasiDiskonLayanan(lines: readonly BarisLayananRingkas[], persen: number, rupiah = 0): number {
  if (Number.isFinite(rupiah) && rupiah > 0) return Math.round(rupiah);
  if (!Number.isFinite(persen) || persen <= 0) return 0;
  const jual = lines.filter((l) => isMarginJenis(l.jenis)).reduce((a, l) => a + totalDariWire(n(l.hargajual), qtyWire(l.qty)), 0);
  return Math.floor((jual * Math.round(persen * 100)) / 10_000);
}

/** What a line does to the cash drawer: a withdrawal pays its principal out and keeps its fee. */
export function estimateServiceItemCashImpact(l: BarisLayananRingkas): number {
  if (isMarginJenis(l.jenis)) return totalDariWire(n(l.hargajual), qtyWire(l.qty));
  if (l.jenis === 'TRANSFER') return n(l.nominalPokok) + n(l.fee);
  return n(l.fee) - n(l.nominalPokok);
}

const metodeTunai = (m: string | null | undefined) => {
  const t = (m ?? '').trim().toUpperCase();
  return t === '' || t === 'CASH' || t === 'TUNAI';
};

/** Transfers and withdrawals move cash whatever the customer pays with; margin lines only when paid in cash. */
export function serviceCartOpensDrawer(lines: readonly BarisLayananRingkas[], metode: string | null | undefined): boolean {
  const tunai = metodeTunai(metode);
  return lines.some((l) => (isMarginJenis(l.jenis) ? tunai : true) && estimateServiceItemCashImpact(l) !== 0);
}

export function marginLayanan(lines: readonly BarisLayananRingkas[]): number {
  return lines
    .filter((l) => isMarginJenis(l.jenis))
    .reduce((a, l) => a + totalDariWire(n(l.hargajual), qtyWire(l.qty)) - totalDariWire(n(l.modal), qtyWire(l.qty)), 0);
}

/** What the store earns by the estimate: the margin of margin lines, the fees of the others, less the discount. */
export function estimasiPendapatan(lines: readonly BarisLayananRingkas[], diskon: number): number {
  const fee = lines.filter((l) => !isMarginJenis(l.jenis)).reduce((a, l) => a + n(l.fee), 0);
  return marginLayanan(lines) + fee - diskon;
}
