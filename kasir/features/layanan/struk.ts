// The receipt of a service sale: its lines, the note of transfers and withdrawals, and the totals.
import type { ReceiptItem, ReceiptTransaction } from '@/features/cetak/jenis';
import { formatPrice } from '@/lib/format';
import { estimateServiceItemTotal, isMarginJenis, JENIS_LABEL, type BarisLayananRingkas } from './estimasi';
import { isProviderPulsa, LABEL_PROVIDER } from './pulsa';

const isi = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const n = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : typeof v === 'string' && Number.isFinite(Number(v)) ? Number(v) : 0);

export function samarkanNomor(t: string): string {
  if (t.length < 8) return t;
  return `${t.slice(0, 4)}${'*'.repeat(Math.max(3, t.length - 8))}${t.slice(-4)}`;
}

function namaBaris(l: BarisLayananRingkas): string {
  const dasar = isi(l.nama) ? l.nama.trim() : (l.jenis && JENIS_LABEL[l.jenis]) || 'Jasa';
  if (!isi(l.tujuan)) return dasar;
  // Lines carry the operator's code ("TELKOMSEL"); the receipt names it as people know it.
  const p = isi(l.provider) ? l.provider.trim() : '';
  const label = isProviderPulsa(p) ? LABEL_PROVIDER[p] : p;
  return `${dasar} (${label ? `${label} ` : ''}${samarkanNomor(l.tujuan.trim())})`;
}

export function toReceiptItems(lines: readonly BarisLayananRingkas[]): ReceiptItem[] {
  return lines.map((l) =>
    isMarginJenis(l.jenis)
      ? { nama: namaBaris(l), qty: l.qty === undefined || l.qty === null || l.qty === '' ? 1 : (l.qty as number | string), harga: n(l.hargajual) }
      : { nama: namaBaris(l), qty: 1, harga: estimateServiceItemTotal(l) },
  );
}

export function buildServiceNote(lines: readonly BarisLayananRingkas[]): string {
  return lines
    .filter((l) => l.jenis === 'TRANSFER' || l.jenis === 'TARIK')
    .map((l) => {
      const pokok = n(l.nominalPokok);
      const fee = n(l.fee);
      const kepala = `${namaBaris(l)} — nominal ${formatPrice(pokok)}, fee admin ${formatPrice(fee)}`;
      if (l.jenis === 'TARIK') return `${kepala}, diterima ${formatPrice(l.feeMode === 'DEDUCTED' ? pokok - fee : pokok)}.`;
      return `${kepala}.`;
    })
    .join(' ');
}

export function buildServiceReceipt(
  lines: readonly BarisLayananRingkas[],
  info: { nota: string; createdAt: string; kasir?: string | null; pelanggan?: string | null; metode?: string | null; diskon?: number },
): { transaction: ReceiptTransaction; items: ReceiptItem[] } {
  const diskonBaris = lines.reduce((a, l) => a + n(l.diskon), 0);
  const subtotal = lines.reduce((a, l) => a + estimateServiceItemTotal(l), 0) + diskonBaris;
  const discount = diskonBaris + Math.max(0, n(info.diskon));
  const total = subtotal - discount;
  const catatan = buildServiceNote(lines);
  const transaction: ReceiptTransaction = {
    nota: info.nota,
    kasir: (info.kasir ?? '').trim().toUpperCase() || 'KASIR',
    createdAt: info.createdAt,
    subtotal,
    discount,
    tax: 0,
    total,
    paymentAmount: total,
    kembalian: 0,
  };
  if (catatan) transaction.catatan = catatan;
  if (isi(info.pelanggan)) transaction.pelanggan = info.pelanggan;
  if (isi(info.metode)) transaction.metode = info.metode;
  return { transaction, items: toReceiptItems(lines) };
}
