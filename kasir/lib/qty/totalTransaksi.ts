// Totals of a stored sale, derived again from its payload (history, detail, the day's queued sales).

import { totalDariWire } from './layar';

function angka(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
}

/** floor(a / b + 1/2) for b > 0: the nearest integer, halves upwards. */
function bagiBulatAtas(a: bigint, b: bigint): bigint {
  const n = 2n * a + b;
  const d = 2n * b;
  const q = n / d;
  return n % d !== 0n && n < 0n ? q - 1n : q;
}

/** gross × percent / 100, rounded halves upwards, computed on the percent's exact decimal digits. */
export function persenDari(gross: number, persen: number): number {
  const teks = String(persen);
  const m = /^(\d+)(?:\.(\d+))?$/.exec(teks);
  if (!m || !Number.isSafeInteger(gross)) return Math.round((gross * persen) / 100);
  const k = (m[2] ?? '').length;
  const P = BigInt(m[1] + (m[2] ?? ''));
  return Number(bagiBulatAtas(BigInt(gross) * P, 100n * 10n ** BigInt(k)));
}

export interface TotalTransaksi {
  subtotal: number;
  discountNominal: number;
  biayaNominal: number;
  taxNominal: number;
  pembulatan: number;
  total: number;
  paymentAmount: number;
  kembalian: number;
}

export function deriveTransactionTotals(payload: any): TotalTransaksi {
  const items: any[] = Array.isArray(payload?.items) ? payload.items : [];
  let subtotal = 0;
  for (const it of items) {
    const gross = totalDariWire(angka(it?.harga), it?.jumlah);
    const dp = angka(it?.diskon_persen);
    const diskon = dp > 0 ? persenDari(gross, dp) : totalDariWire(angka(it?.diskon_harga), it?.jumlah);
    subtotal += gross - diskon;
  }
  const discountNominal = angka(payload?.discountNominal);
  const taxNominal = angka(payload?.taxNominal);
  // A counter sale carries its prescription's compounding fee as `biayaRacik`, a sale read back from the
  // server its service charge as `biaya`: both are charged, so both count, or the history would show less
  // than the payment screen took.
  const biayaNominal = angka(payload?.biaya) + angka(payload?.biayaRacik);
  const pembulatan = angka(payload?.pembulatan);
  const paymentAmount = angka(payload?.paymentAmount);
  const total = subtotal - discountNominal + biayaNominal + taxNominal + pembulatan;
  return {
    subtotal,
    discountNominal,
    biayaNominal,
    taxNominal,
    pembulatan,
    total,
    paymentAmount,
    kembalian: Math.max(0, paymentAmount - total),
  };
}

export function transactionTotalFromJson(teks: string): number {
  try {
    return deriveTransactionTotals(JSON.parse(teks)).total;
  } catch {
    return 0;
  }
}
