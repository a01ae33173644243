// Pure rules of the report screens: which kinds exist and where a row leads, the footer of a paged report,
// the profit-and-loss texts.
import { JENIS_LAPORAN, type JenisLaporan } from '@/lib/api/kelompok/kantor';
import { formatCurrency } from '@/lib/format';
import { AWALAN_SERVER, AWALAN_SERVER_LAYANAN } from '@/features/riwayat/gabung';

export type BarisLaporan = Record<string, unknown> & { _key?: unknown };

/** A kind from the URL, or null when it is not a report: the screen then says so instead of offering a retry. */
export function jenisLaporanDari(kind: unknown): JenisLaporan | null {
  const k = Array.isArray(kind) ? kind[0] : kind;
  return typeof k === 'string' && (JENIS_LAPORAN as readonly string[]).includes(k) ? (k as JenisLaporan) : null;
}

const KE_TRANSAKSI = ['pos', 'sales-invoice', 'receivables', 'surat-jalan'];
const KE_PEMBELIAN = ['purchases', 'debts'];

export function laporanPunyaDetail(kind: string): boolean {
  return kind === 'layanan' || KE_TRANSAKSI.includes(kind) || KE_PEMBELIAN.includes(kind);
}

export interface RuteDetail {
  pathname: string;
  params: { id: string };
}

/** Where pressing a row leads, or null when the kind has no detail or the row names nothing to open. */
export function ruteDetailLaporan(kind: string, row: BarisLaporan): RuteDetail | null {
  if (kind === 'layanan') {
    const k = row?._key;
    if (k === undefined || k === null || String(k).trim() === '') return null;
    return { pathname: '/(app)/layanan-detail', params: { id: AWALAN_SERVER_LAYANAN + String(k) } };
  }
  const nota = typeof row?.nota === 'string' ? row.nota.trim() : row?.nota == null ? '' : String(row.nota).trim();
  if (!nota || nota === '—') return null;
  if (KE_TRANSAKSI.includes(kind)) return { pathname: '/(app)/transaction-detail', params: { id: AWALAN_SERVER + nota } };
  if (KE_PEMBELIAN.includes(kind)) return { pathname: '/(app)/purchase-receive', params: { id: nota } };
  return null;
}

/** The line under a report table: more rows while pages remain (a repeated row cannot keep it showing). */
export function kakiLaporan(tampil: number, total: number, page: number, totalPages: number): string {
  return page < totalPages ? `${tampil} dari ${total} baris · gulir untuk memuat lagi` : `${total} baris`;
}

/** Money whose negative reads as its absolute value in parentheses. */
export function uangKurung(n: number): { teks: string; negatif: boolean } {
  const v = Number(n) || 0;
  return v < 0 ? { teks: `(${formatCurrency(-v)})`, negatif: true } : { teks: formatCurrency(v), negatif: false };
}

/** "<salesCount> nota barang · <transaksiJasa> transaksi jasa · <n> layanan lain", the parts above 0. */
export function hitunganLabaRugi(d: { salesCount?: unknown; transaksiJasa?: unknown; transaksiLayananLain?: unknown; layananCount?: unknown } | null | undefined): string {
  const n = (v: unknown) => Number(v) || 0;
  const bagian = [
    [n(d?.salesCount), 'nota barang'],
    [n(d?.transaksiJasa), 'transaksi jasa'],
    [n(d?.transaksiLayananLain ?? d?.layananCount), 'layanan lain'],
  ]
    .filter(([v]) => (v as number) > 0)
    .map(([v, l]) => `${v} ${l}`);
  return bagian.length ? bagian.join(' · ') : '0 transaksi';
}

/** A margin in percent with one decimal, comma-separated as Indonesian writes it; missing reads "—". */
export function teksMargin(v: unknown): string {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() ? Number(v) : NaN;
  return Number.isFinite(n) ? `${n.toFixed(1).replace('.', ',')}%` : '—';
}
