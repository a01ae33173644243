// The sales receipt and the counter kitchen ticket as thermal text, for 32 or 48 columns.

import { tampilDariWire, tampilTotalItem, totalDariWire, parseQty, toWire, QtyGalat } from '@/lib/qty';
import type { KitchenTicket, KitchenTicketItem, PaperWidth, PrinterStore, ReceiptItem, ReceiptOptions, ReceiptTransaction } from './jenis';
import { ringkasPesanan } from './pesanan';
import {
  angkaStruk,
  bungkus,
  bungkusDapur,
  duaKolom,
  garisGanda,
  garisTipis,
  jamPanjang,
  jamPendek,
  kolomKertas,
  tanggalBisnis,
  teksPembulatan,
  tengah,
  tglPanjang,
  tglPendek,
  waktuStruk,
} from './tata';

export type JenisStruk = 'BARANG' | 'JASA';

export const PENUTUP_BAWAAN: Record<JenisStruk, readonly string[]> = {
  BARANG: ['Terima Kasih', 'Barang yang sudah dibeli tidak dapat ditukar/dikembalikan'],
  JASA: ['Terima Kasih', 'Simpan struk ini sebagai bukti transaksi'],
};
export const TANDA_CETAK_ULANG = '** CETAK ULANG **';

const teksAda = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const angkaAda = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const angka = (v: unknown) => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
};

/** The customer name a receipt shows: trimmed, never empty and never the walk-in "Umum". */
export function namaPelangganStruk(nama: unknown): string | null {
  if (typeof nama !== 'string') return null;
  const t = nama.trim();
  return t === '' || t.toUpperCase() === 'UMUM' ? null : t;
}

/** Quantity of a line at scale 1000, exactly; unreadable quantities count 0. */
function qtyMili(q: unknown): bigint {
  try {
    return parseQty(q, 1000);
  } catch (e) {
    if (e instanceof QtyGalat) return 0n;
    throw e;
  }
}

/** The sum of the lines' quantities for "Total Item" (three decimals at most, decimal comma). */
export function totalItemStruk(items: readonly ReceiptItem[]): string {
  const jumlah = items.reduce((s, it) => s + qtyMili(it.qty), 0n);
  return tampilTotalItem(Number(jumlah) / 1000);
}

export function jumlahBarisStruk(it: ReceiptItem): number {
  return totalDariWire(angka(it.harga), it.qty);
}

export function potonganBaris(it: ReceiptItem): number {
  return Math.max(0, Math.round(angka(it.diskon)));
}

export function buildReceiptText(
  store: PrinterStore,
  trx: ReceiptTransaction,
  items: readonly ReceiptItem[],
  lebar: PaperWidth | string,
  opsi: ReceiptOptions = {},
): string {
  const w = kolomKertas(lebar);
  const out: string[] = [];
  const kv = (kiri: string, kanan: string) => out.push(duaKolom(kiri, kanan, w));

  out.push(tengah(String(store.name ?? '').toUpperCase(), w));
  for (const t of [store.tagline, store.address, store.phone]) if (teksAda(t)) out.push(tengah(t.trim(), w));
  out.push(garisGanda(w));
  if (opsi.reprint) out.push(tengah(TANDA_CETAK_ULANG, w));

  const waktu = waktuStruk(trx.createdAt);
  kv(String(trx.nota ?? ''), String(trx.kasir ?? ''));
  kv(tglPanjang(waktu), jamPanjang(waktu));
  const pelanggan = store.tampilkanPelanggan === false ? null : namaPelangganStruk(trx.pelanggan);
  if (pelanggan) kv('Pelanggan', pelanggan);
  const ringkas = ringkasPesanan(trx.jenisOrder, trx.mejaLabel);
  if (ringkas) out.push(...bungkus(ringkas, w));
  out.push(garisTipis(w));

  for (const it of items) {
    out.push(String(it.nama ?? ''));
    kv(`${tampilDariWire(it.qty)} x ${angkaStruk(angka(it.harga))}`, angkaStruk(jumlahBarisStruk(it)));
    const potongan = potonganBaris(it);
    if (potongan > 0) kv('  Diskon', angkaStruk(-potongan));
    if (teksAda(it.catatan)) bungkus(it.catatan, w - 2).forEach((p, i) => out.push((i === 0 ? '* ' : '  ') + p));
  }
  out.push(garisTipis(w));

  kv('Total Item', totalItemStruk(items));
  kv('Subtotal', angkaStruk(trx.subtotal));
  if (angka(trx.discount) > 0) kv('Diskon', '-' + angkaStruk(trx.discount));
  if (angka(trx.biaya) > 0) kv(teksAda(trx.biayaNama) ? trx.biayaNama.trim() : 'Biaya', '+' + angkaStruk(trx.biaya));
  if (angka(trx.tax) > 0) kv(teksAda(trx.labelPajak) ? trx.labelPajak.trim() : 'Pajak (PPN)', '+' + angkaStruk(trx.tax));
  if (angka(trx.pembulatan) !== 0) kv('Pembulatan', teksPembulatan(angka(trx.pembulatan)));
  out.push(garisTipis(w));
  kv('Grand Total', angkaStruk(trx.total));
  const metode = teksAda(trx.metode) ? trx.metode.trim() : null;
  if (metode) kv('Metode', metode);
  kv(metode ? 'Bayar' : 'Tunai', angkaStruk(trx.paymentAmount));
  if (angkaAda(trx.sisaHutang)) {
    kv('Sisa Hutang', angkaStruk(trx.sisaHutang));
    if (teksAda(trx.jatuhTempo)) kv('Jatuh Tempo', tanggalBisnis(trx.jatuhTempo));
  } else {
    kv('Kembali', angkaStruk(trx.kembalian));
  }
  if (teksAda(trx.catatan)) {
    out.push(garisTipis(w));
    out.push(...bungkus('Catatan: ' + trx.catatan.trim(), w));
  }
  out.push(garisGanda(w));
  const penutup = (store.penutup ?? []).filter(teksAda);
  for (const baris of penutup.length ? penutup : PENUTUP_BAWAAN.BARANG) for (const p of bungkus(baris, w)) out.push(tengah(p, w));
  out.push('', '', '');
  return out.map((b) => b + '\n').join('');
}

/** Scale-1000 stored value of a kitchen quantity (a plain number). */
function qtyDapurMili(q: unknown): bigint {
  return typeof q === 'number' && Number.isFinite(q) ? BigInt(Math.round(q * 1000)) : 0n;
}

/** A kitchen quantity as a plain number with a decimal point, free of float noise ("0.3", never "0.30000000000000004"). */
export function qtyDapur(q: unknown): string {
  return toWire(qtyDapurMili(q), 1000);
}

export function buildKotText(
  tiket: KitchenTicket,
  items: readonly KitchenTicketItem[],
  lebar: PaperWidth | string,
  opsi: ReceiptOptions = {},
): string {
  const w = kolomKertas(lebar);
  const out: string[] = [];
  out.push(tengah('TIKET DAPUR', w));
  if (opsi.reprint) out.push(tengah(TANDA_CETAK_ULANG, w));
  out.push(garisGanda(w));
  const ringkas = ringkasPesanan(tiket.jenisOrder, tiket.mejaLabel);
  if (ringkas) {
    for (const p of bungkusDapur(ringkas.toUpperCase(), w)) out.push(tengah(p, w));
    out.push(garisTipis(w));
  }
  const waktu = waktuStruk(tiket.createdAt);
  out.push(duaKolom(String(tiket.nota ?? ''), jamPendek(waktu), w));
  out.push(duaKolom('Kasir: ' + String(tiket.kasir ?? ''), tglPendek(waktu), w));
  out.push(garisTipis(w));

  for (const it of items) {
    const p = `${qtyDapur(it.qty)} x `;
    const inden = ' '.repeat(p.length);
    const nama = String(it.nama ?? '') + (teksAda(it.satuan) ? ` (${it.satuan.trim()})` : '');
    const potong = bungkusDapur(nama, w - p.length);
    (potong.length ? potong : ['']).forEach((s, i) => out.push((i === 0 ? p : inden) + s));
    if (teksAda(it.catatan)) for (const s of bungkusDapur('* ' + it.catatan.trim(), w - p.length)) out.push(inden + s);
  }
  out.push(garisTipis(w));
  out.push(duaKolom('Total item', toWire(items.reduce((s, it) => s + qtyDapurMili(it.qty), 0n), 1000), w));
  if (teksAda(tiket.catatan)) {
    out.push(garisTipis(w));
    out.push(...bungkusDapur('Catatan: ' + tiket.catatan.trim(), w));
  }
  out.push(garisGanda(w));
  out.push('', '', '');
  return out.map((b) => b + '\n').join('');
}
