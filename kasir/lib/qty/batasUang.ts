// The money bounds a sale must keep, as the server checks them: whole rupiah up to Rp 1 triliun for every
// amount it carries, each line's value, the running total and the amount paid. A sale beyond them is refused
// by the server for good, so the payment screen refuses it first, before anything is written.
import { persenDari } from './totalTransaksi';
import { totalDariWire } from './layar';

/** The largest amount, in whole rupiah, of any money in a sale (the server's own bound). */
export const UANG_MAKS = 1_000_000_000_000;

const ribuan = (n: number) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
export const TEKS_UANG_MAKS = `Rp ${ribuan(UANG_MAKS)}`;

export const pesanBarisTerlaluBesar = (nama: string) =>
  `Nilai barang ${nama} melebihi batas ${TEKS_UANG_MAKS} per baris. Kurangi jumlah atau harganya.`;
export const PESAN_TOTAL_TERLALU_BESAR = `Total transaksi melebihi batas ${TEKS_UANG_MAKS}. Bagi menjadi beberapa transaksi.`;
export const PESAN_BAYAR_TERLALU_BESAR = `Jumlah bayar melebihi batas ${TEKS_UANG_MAKS}. Periksa kembali jumlah bayar.`;

function angka(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : 0;
  return Number.isFinite(n) ? n : Infinity;
}

const dalamBatas = (n: number) => n >= 0 && n <= UANG_MAKS;

export interface BarisUang {
  nama?: unknown;
  kode?: unknown;
  harga?: unknown;
  hargabeli?: unknown;
  jumlah?: unknown;
  diskon_persen?: unknown;
  diskon_harga?: unknown;
  harga_asli?: unknown;
}

export interface PenjualanUang {
  items: readonly BarisUang[];
  taxNominal?: unknown;
  biayaRacik?: unknown;
  discountNominal?: unknown;
  paymentAmount?: unknown;
}

/**
 * The first bound a sale breaks, as its message, or null when it keeps them all. The steps are the server's:
 * every amount of a line, the line's value and its discount, the total after each line and each charge, the
 * bill discount, and the amount paid.
 */
export function periksaBatasUang(p: PenjualanUang): string | null {
  let total = 0;
  for (const it of p.items) {
    const nama = String(it.nama ?? it.kode ?? '');
    const harga = angka(it.harga);
    if (![harga, angka(it.hargabeli), angka(it.diskon_harga), angka(it.harga_asli)].every(dalamBatas)) return pesanBarisTerlaluBesar(nama);
    const gross = totalDariWire(harga, it.jumlah);
    const dp = angka(it.diskon_persen);
    const potong = dp > 0 ? persenDari(gross, dp) : totalDariWire(angka(it.diskon_harga), it.jumlah);
    if (!dalamBatas(Math.abs(gross)) || !dalamBatas(Math.abs(potong))) return pesanBarisTerlaluBesar(nama);
    total += gross - potong;
    if (Math.abs(total) > UANG_MAKS) return PESAN_TOTAL_TERLALU_BESAR;
  }
  for (const biaya of [p.taxNominal, p.biayaRacik]) {
    const n = angka(biaya);
    if (!dalamBatas(n)) return PESAN_TOTAL_TERLALU_BESAR;
    total += n;
    if (total > UANG_MAKS) return PESAN_TOTAL_TERLALU_BESAR;
  }
  if (!dalamBatas(angka(p.discountNominal))) return PESAN_TOTAL_TERLALU_BESAR;
  if (!dalamBatas(angka(p.paymentAmount))) return PESAN_BAYAR_TERLALU_BESAR;
  return null;
}
