// The invoice form's amounts, the linked percent/rupiah fields, re-pricing on a change of party, the body
// sent, and the delivery note's quantity total.

import { barisQtySah, jumlahBaris, qtyNyataBaris, tampilStok, tampilTotalItem } from '@/lib/qty';

// Nearest integer, halves upwards.
export const bulat = (x: number) => Math.floor(x + 0.5);

export interface MasukanInvoice {
  subtotal: number;
  diskonRp: number;
  pajakPersen: number;
  biaya: number;
  komisiRp: number;
}

export function hitungInvoice(m: MasukanInvoice) {
  const S = m.subtotal;
  const D = Math.min(Math.max(0, m.diskonRp), S);
  const T = bulat(((S - D) * Math.min(Math.max(0, m.pajakPersen), 100)) / 100);
  const total = S - D + T + m.biaya;
  const B = Math.max(0, S - D + T);
  const K = Math.min(Math.max(0, m.komisiRp), B);
  return { S, D, T, total, B, K };
}

export type Terakhir = 'persen' | 'rupiah' | null;
export interface Pasangan {
  persen: string;
  rupiah: string;
  terakhir: Terakhir;
}

const angka = (t: string) => {
  const d = t.replace(/\D/g, '');
  return d === '' ? 0 : Number(d);
};

// One pair of linked fields against a base (S for the discount, B for the commission): `ketik` is a keystroke
// in one of them, `basis` a change of the base; the field typed last stays as typed.
export function pasanganPersen(
  p: Pasangan,
  basis: number,
  aksi: { ketik: 'persen' | 'rupiah'; teks: string } | { basisBaru: true },
): Pasangan {
  const dariPersen = (persen: string): Pasangan => ({
    persen,
    rupiah: String(bulat((basis * Math.min(angka(persen), 100)) / 100)),
    terakhir: 'persen',
  });
  const dariRupiah = (rupiah: string): Pasangan => ({
    rupiah,
    persen: basis === 0 ? '' : String(bulat((angka(rupiah) / basis) * 100)),
    terakhir: 'rupiah',
  });
  if ('ketik' in aksi) return aksi.ketik === 'persen' ? dariPersen(aksi.teks) : dariRupiah(aksi.teks);
  if (p.terakhir === 'persen' && p.persen.trim() !== '') return dariPersen(p.persen);
  if (p.terakhir === 'rupiah' && p.rupiah.trim() !== '') return dariRupiah(p.rupiah);
  return p;
}

export interface BarisJual {
  kode: string;
  nama: string;
  jumlah: string;
  skala: number;
  harga: string;
  hargaManual?: boolean;
}

// Every line not priced by hand follows the party now chosen: its special price, else the selling price.
export function hargaUlang(baris: BarisJual[], khusus: Record<string, number>, hargaJual: Record<string, number>): BarisJual[] {
  return baris.map((b) => {
    if (b.hargaManual) return b;
    const h = khusus[b.kode] ?? hargaJual[b.kode];
    return h === undefined ? b : { ...b, harga: String(h) };
  });
}

export function bolehTerbit(pihak: string | null, baris: BarisJual[]): boolean {
  return !!pihak && baris.length > 0 && baris.every((b) => barisQtySah({ jumlah: b.jumlah, skala: b.skala }));
}

export interface FormInvoice {
  nextNota: string;
  tanggal: string;
  mode: 'retail' | 'canvaser';
  pelanggan: string | null;
  salesmanPencatat: string | null;
  salesmanTujuan: string | null;
  jatuhTempo: string | null;
  diskon: Pasangan;
  pajak: string;
  biayaNama: string;
  biaya: string;
  komisi: Pasangan;
  keterangan: string;
  noResep: string | null;
  baris: BarisJual[];
}

export function subtotalBaris(baris: BarisJual[]): number {
  return baris.reduce((s, b) => s + Math.round(qtyNyataBaris({ jumlah: b.jumlah, skala: b.skala }) * angka(b.harga)), 0);
}

// A load carries no discount, tax or cost, whatever the hidden fields still hold.
export function bodyInvoice(f: FormInvoice) {
  const muat = f.mode === 'canvaser';
  const S = subtotalBaris(f.baris);
  const h = hitungInvoice({
    subtotal: S,
    diskonRp: muat ? 0 : angka(f.diskon.rupiah),
    pajakPersen: muat ? 0 : angka(f.pajak),
    biaya: muat ? 0 : angka(f.biaya),
    komisiRp: angka(f.komisi.rupiah),
  });
  const ket = f.keterangan.trim();
  const nama = f.biayaNama.trim();
  const body: Record<string, unknown> = {
    nota: f.nextNota,
    tanggal: f.tanggal,
    pelanggan: muat ? f.salesmanTujuan : f.pelanggan,
    jatuhTempo: f.jatuhTempo,
    salesman: muat ? null : f.salesmanPencatat,
    transactionType: f.mode,
    diskonNominal: h.D,
    diskonPersen: muat ? 0 : angka(f.diskon.persen),
    pajakPersen: muat ? 0 : angka(f.pajak),
    biayaLain: muat ? 0 : angka(f.biaya),
    biayaNama: muat || nama === '' ? null : nama,
    salesKomisi: h.K,
    keterangan: ket === '' ? null : ket,
    items: f.baris.map((b) => ({
      kode: b.kode,
      nama: b.nama,
      jumlah: jumlahBaris({ jumlah: b.jumlah, skala: b.skala }),
      hargaSatuan: angka(b.harga),
    })),
  };
  if (f.noResep) body.noResep = f.noResep;
  return body;
}

export function totalSuratJalan(items: { jumlah: number; skalaQty: number }[]): string {
  const n = items.reduce((s, it) => s + it.jumlah / (it.skalaQty || 1), 0);
  return `Total ${tampilTotalItem(n)} qty`;
}

export function nadaInvoice(status: string | null | undefined): 'success' | 'warning' | 'error' | 'neutral' {
  return status === 'LUNAS' ? 'success' : status === 'SEBAGIAN' ? 'warning' : status === 'PENDING' ? 'error' : 'neutral';
}

export function metodeBayarInvoice(dariServer: unknown): string[] {
  const m = Array.isArray(dariServer) ? dariServer.filter((x): x is string => typeof x === 'string' && x.trim() !== '') : [];
  return m.length ? m : ['Cash', 'Transfer'];
}

export interface BarisInvoice {
  nota: string;
  pelangganKode?: string | null;
  pelangganNama?: string | null;
  tglsale?: string | null;
  total: number;
  sudahbayar: number;
  sisa: number;
  status?: string | null;
  duedate?: string | null;
  salesmanNama?: string | null;
  kasir?: string | null;
}

export function bodyBayarInvoice(v: { jumlah: string; metode: string; keterangan: string; tgl: string }) {
  const ket = v.keterangan.trim();
  return { intent: 'pay', tgl: v.tgl, jumlah: Number(v.jumlah.replace(/\D/g, '') || '0'), metode: v.metode, keterangan: ket === '' ? null : ket };
}

export interface SuratTersimpan {
  nosurat: string;
  tanggal: string;
  tujuan?: string | null;
  alamat?: string | null;
  nohp?: string | null;
  notelp?: string | null;
  driver?: string | null;
  nopol?: string | null;
  oleh?: string | null;
}
export interface DataSuratJalan {
  nota: string;
  items: { kode: string; nama: string; jumlah: number; skalaQty: number; satuan?: string | null }[];
  prefill?: { tujuan?: string | null; alamat?: string | null; nohp?: string | null } | null;
  surat: SuratTersimpan | null;
  toko?: { nama?: string | null; alamat?: string | null; notelp?: string | null } | null;
  can?: { create?: boolean } | null;
}

// The A4 delivery note of a stored note: quantities at each item's scale, the recipient's phone from the note.
export function isiDokumenSuratJalan(d: DataSuratJalan, s: SuratTersimpan, tanggalPendek: (t: string) => string) {
  return {
    nosurat: s.nosurat,
    nota: d.nota,
    tanggal: tanggalPendek(s.tanggal),
    toko: { nama: d.toko?.nama ?? '', alamat: d.toko?.alamat ?? null, notelp: d.toko?.notelp ?? null },
    penerima: { nama: s.tujuan ?? null, alamat: s.alamat ?? null, telp: s.nohp || s.notelp || null },
    driver: s.driver ?? null,
    nopol: s.nopol ?? null,
    oleh: s.oleh ?? null,
    items: d.items.map((it) => ({ nama: it.nama, jumlah: tampilStok(it.jumlah, it.skalaQty || 1), satuan: it.satuan ?? null })),
  };
}

export function bodySuratJalan(v: { nosurat: string; tanggal: string; tujuan: string; alamat: string; nohp: string; driver: string; nopol: string }) {
  return { nosurat: v.nosurat.trim(), tanggal: v.tanggal, tujuan: v.tujuan, alamat: v.alamat, nohp: v.nohp, notelp: v.nohp, driver: v.driver, nopol: v.nopol.toUpperCase() };
}
