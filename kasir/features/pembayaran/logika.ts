// The payment screen's rules that need no screen: quick amounts, the QRIS record, the queued sale's payload
// and the records the receipt and the kitchen ticket are printed from.
import { persenUntukServer } from '@/lib/format';
import { deriveTransactionTotals, jumlahUntukPayload } from '@/lib/qty';
import type { CartItem, JenisOrder } from '@/features/keranjang/jenis';
import type { KeadaanKeranjang } from '@/features/keranjang/useCartStore';
import type { KitchenTicket, KitchenTicketItem, ReceiptItem, ReceiptTransaction } from '@/features/cetak/jenis';
import { isCashMethod } from '@/features/cetak/printerService';
import type { TotalKeranjang } from '@/features/keranjang/hitung';
import { klaimDiskonLoyalitas } from '@/features/keranjang/hitung';

export const METODE_BAWAAN = ['TUNAI', 'TRANSFER', 'QRIS'] as const;

export const adalahQris = (m: string) => m.toLowerCase().includes('qris');

export interface JumlahCepat {
  nilai: number;
  pas: boolean;
}

const PECAHAN_NAIK = [1_000, 5_000, 10_000] as const;
const PECAHAN_LEBIH = [20_000, 50_000, 100_000, 200_000, 500_000] as const;

export function quickAmounts(total: number, batas = 4): JumlahCepat[] {
  if (!Number.isFinite(total) || total <= 0) return [];
  const nilai: number[] = [total];
  const tambah = (n: number) => {
    if (!nilai.includes(n)) nilai.push(n);
  };
  for (const p of PECAHAN_NAIK) tambah(Math.ceil(total / p) * p);
  for (const p of PECAHAN_LEBIH) if (p > total) tambah(p);
  return nilai.slice(0, Math.max(0, batas)).map((n, i) => ({ nilai: n, pas: i === 0 }));
}

export const QRIS_META_KEY = 'store_qris';

export function parseStoreQris(teks: string | null | undefined): { url: string; label?: string } | null {
  if (!teks) return null;
  try {
    const v = JSON.parse(teks);
    if (typeof v !== 'object' || v === null || typeof v.url !== 'string' || v.url === '') return null;
    return typeof v.label === 'string' ? { url: v.url, label: v.label } : { url: v.url };
  } catch {
    return null;
  }
}

// ---- the queued sale ----

export interface BarisJual {
  kode: string;
  nama: string;
  harga: number;
  hargabeli: number;
  jumlah: number | string;
  diskon_persen: number;
  diskon_harga: number;
  harga_asli: number;
  unit_name?: string;
  unit_qty_dasar?: number;
  catatan?: string;
}

export interface CheckoutPayload {
  nota: string;
  transactionId: string;
  items: BarisJual[];
  jenisOrder?: JenisOrder | null;
  mejaLabel?: string | null;
  noResep?: string;
  biayaRacik?: number;
  paymentMethod: string;
  paymentAmount: number;
  discountPercent: number;
  taxPercent: number;
  discountNominal: number;
  taxNominal: number;
  note: string;
  pelangganKode: string | null;
  diskonSumber: 'LOYALITAS' | null;
  createdAt: string;
  sesiId: string | null;
}

const rapat = (t: string) => t.replace(/\s+/g, ' ').trim();

export function barisJual(l: CartItem): BarisJual {
  const b: BarisJual = {
    kode: l.kode,
    nama: l.nama,
    harga: l.harga,
    hargabeli: l.hargabeli,
    jumlah: jumlahUntukPayload(l.qty, l.skala),
    diskon_persen: l.diskonPersen,
    diskon_harga: l.diskonNominal,
    harga_asli: l.hargaAsli,
  };
  if (l.unitName) {
    b.unit_name = l.unitName;
    b.unit_qty_dasar = l.unitQtyDasar;
  }
  const catatan = rapat(l.catatan ?? '').slice(0, 120);
  if (catatan) b.catatan = catatan;
  return b;
}

/** The chosen business date at the current local time of day, as UTC ISO text. */
export function waktuTransaksi(tanggal: string, kini: Date = new Date()): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(tanggal ?? '');
  if (!m) return kini.toISOString();
  const d = new Date(kini.getTime());
  d.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return Number.isNaN(d.getTime()) ? kini.toISOString() : d.toISOString();
}

export function susunCheckoutPayload(a: {
  keranjang: KeadaanKeranjang;
  total: TotalKeranjang;
  baris: readonly CartItem[];
  nota: string;
  transactionId: string;
  sesiId: string | null;
  kini?: Date;
}): CheckoutPayload {
  const k = a.keranjang;
  const label = rapat(k.mejaLabel ?? '').slice(0, 40);
  const tunai = isCashMethod(k.paymentMethod);
  const p: CheckoutPayload = {
    nota: a.nota,
    transactionId: a.transactionId,
    items: a.baris.map(barisJual),
  } as CheckoutPayload;
  if (k.jenisOrder || label) {
    p.jenisOrder = k.jenisOrder ?? null;
    p.mejaLabel = label || null;
  }
  if (k.resep) p.noResep = k.resep.noResep;
  if (a.total.biayaRacik > 0) p.biayaRacik = a.total.biayaRacik;
  Object.assign(p, {
    paymentMethod: k.paymentMethod,
    paymentAmount: tunai ? k.paymentAmount : a.total.grandTotal,
    discountPercent: persenUntukServer(k.globalDiskonPersen),
    taxPercent: k.pajakPersen,
    discountNominal: a.total.totalDiskon,
    taxNominal: a.total.totalPajak,
    note: k.note,
    pelangganKode: k.customerId,
    diskonSumber: klaimDiskonLoyalitas(k.diskonLoyalitas, k.globalDiskonPersen),
    createdAt: waktuTransaksi(k.transactionDate, a.kini),
    sesiId: a.sesiId,
  });
  return p;
}

// ---- what the receipt is printed from ----

export const LABEL_BIAYA_RACIK = 'Biaya racik';
export const LABEL_PBJT = 'PBJT';

export const namaKasir = (nama: string | null | undefined) => (nama ?? '').trim().toUpperCase() || 'KASIR';

/**
 * The receipt of a stored sale, from its payload alone: the first print and every reprint of one sale carry
 * the same rows, the same fee, the same tax label and the same method, and its rows add up to its Grand Total.
 */
export function transaksiStrukDari(
  p: Record<string, any>,
  o: { nota: string; kasir: string; createdAt: string; pelanggan?: string | null },
): ReceiptTransaction {
  const t = deriveTransactionTotals(p);
  const s: ReceiptTransaction = {
    nota: o.nota,
    kasir: o.kasir,
    createdAt: o.createdAt,
    subtotal: t.subtotal,
    discount: t.discountNominal,
    tax: t.taxNominal,
    total: t.total,
    paymentAmount: t.paymentAmount,
    kembalian: t.kembalian,
  };
  if (t.biayaNominal > 0) {
    s.biaya = t.biayaNominal;
    const nama = typeof p.biayaNama === 'string' && p.biayaNama.trim() ? p.biayaNama.trim() : Number(p.biaya) > 0 ? undefined : LABEL_BIAYA_RACIK;
    if (nama) s.biayaNama = nama;
  }
  if (p.jenisOrder) s.labelPajak = LABEL_PBJT;
  if (t.pembulatan) s.pembulatan = t.pembulatan;
  // A receipt without a method labels the amount paid "Tunai": every other method is named.
  if (typeof p.paymentMethod === 'string' && p.paymentMethod.trim() && !isCashMethod(p.paymentMethod)) s.metode = p.paymentMethod;
  if (typeof p.note === 'string' && p.note.trim()) s.catatan = p.note;
  if (o.pelanggan) s.pelanggan = o.pelanggan;
  if (p.jenisOrder || p.mejaLabel) {
    s.jenisOrder = p.jenisOrder ?? null;
    s.mejaLabel = p.mejaLabel ?? null;
  }
  return s;
}

export function barisStrukDari(p: Record<string, any>): ReceiptItem[] {
  const items: any[] = Array.isArray(p?.items) ? p.items : [];
  return items.map((it) => {
    const b: ReceiptItem = { nama: String(it?.nama ?? it?.kode ?? ''), qty: it?.jumlah ?? 0, harga: Number(it?.harga) || 0 };
    if (typeof it?.catatan === 'string' && it.catatan) b.catatan = it.catatan;
    const d = diskonBarisPayload(it);
    if (d > 0) b.diskon = d;
    return b;
  });
}

function diskonBarisPayload(it: any): number {
  // The same arithmetic as the stored totals: the gross and net of the one line.
  const gross = deriveTransactionTotals({ items: [{ harga: it?.harga, jumlah: it?.jumlah }] }).subtotal;
  const net = deriveTransactionTotals({ items: [it] }).subtotal;
  return gross - net;
}

export interface TiketDapur {
  header: KitchenTicket;
  lines: KitchenTicketItem[];
}

export function tiketDapurDari(p: CheckoutPayload, kasir: string): TiketDapur {
  return {
    header: {
      nota: p.nota,
      kasir,
      createdAt: p.createdAt,
      jenisOrder: p.jenisOrder ?? null,
      mejaLabel: p.mejaLabel ?? null,
      catatan: p.note.trim() ? p.note : null,
    },
    lines: p.items.map((it) => ({
      nama: it.nama,
      qty: typeof it.jumlah === 'number' ? it.jumlah : Number(it.jumlah),
      satuan: it.unit_name ?? '',
      catatan: it.catatan ?? '',
    })),
  };
}
