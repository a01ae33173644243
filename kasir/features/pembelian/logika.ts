// Rules of the purchase screens that need no React: status tones, which payment actions a note offers, the
// check of one received line and the body of a new purchase note.

import { barisQtySah, cekQty, jumlahBaris, skalaAman, tampilStok } from '@/lib/qty';

export type StatusPembelian = 'PENDING' | 'HUTANG' | 'LUNAS' | 'BATAL';

export const NADA_STATUS: Record<StatusPembelian, 'success' | 'warning' | 'info' | 'error'> = {
  LUNAS: 'success',
  HUTANG: 'warning',
  PENDING: 'info',
  BATAL: 'error',
};

export interface DetailBayar {
  purchase: { status: string; total: number; sudahbayar: number };
  can: { pay?: boolean };
  adaDiterima: boolean;
}

export function aksiPembayaran(d: DetailBayar): { bayar: boolean; kredit: boolean; labelBayar: string } {
  const { status, total, sudahbayar } = d.purchase;
  const boleh = !!d.can.pay && d.adaDiterima && (Number(total) || 0) - (Number(sudahbayar) || 0) > 0;
  return {
    bayar: boleh && (status === 'PENDING' || status === 'HUTANG'),
    kredit: boleh && status === 'PENDING',
    labelBayar: status === 'HUTANG' ? 'Bayar hutang' : 'Bayar lunas',
  };
}

export interface BarisTerima {
  jumlah: number; // ordered, stored at the line's scale
  terima: number; // received so far, stored at the line's scale
  skalaQty: number;
  batchTracked: boolean;
}

export type HasilTerima = { sah: boolean; galat: string | null; tersimpan: number };

// The line editor's check: the cumulative value typed, against what was received and what was ordered.
export function cekTerima(baris: BarisTerima, teks: string, adaKedaluwarsa: boolean): HasilTerima {
  const d = skalaAman(baris.skalaQty);
  const r = cekQty(teks.trim() === '' ? '0' : teks, d, { boleh0: true });
  if (!r.ok) return { sah: false, galat: r.pesan, tersimpan: 0 };
  const v = r.tersimpan;
  if (v < baris.terima)
    return { sah: false, galat: `Tidak boleh kurang dari yang sudah diterima (${tampilStok(baris.terima, d)})`, tersimpan: v };
  if (v > baris.jumlah) return { sah: false, galat: 'Melebihi qty dipesan', tersimpan: v };
  const batchOk = !baris.batchTracked || v === baris.terima || adaKedaluwarsa;
  return { sah: batchOk, galat: null, tersimpan: v };
}

export interface BarisBeli {
  kode: string;
  nama: string;
  jumlah: string;
  skala: number;
  harga: string;
  subtotal?: string;
  updateBuyPrice?: boolean;
  unitName?: string | null;
  unitQtyDasar?: number;
}

const angka = (t: string | undefined) => {
  const d = (t ?? '').replace(/\D/g, '');
  return d === '' ? 0 : Number(d);
};

const qtyAngka = (b: BarisBeli) => {
  const j = jumlahBaris({ jumlah: b.jumlah, skala: b.skala });
  return typeof j === 'number' ? j : Number(j);
};

// A typed subtotal wins over quantity × price.
export function totalBarisBeli(b: BarisBeli): number {
  if (b.subtotal !== undefined && b.subtotal.trim() !== '') return angka(b.subtotal);
  return qtyAngka(b) * angka(b.harga);
}

// The unit price a typed subtotal stands for (whole rupiah, rounded down).
export function hargaDariSubtotal(subtotal: number, qty: number): number {
  return qty > 0 ? Math.floor(subtotal / qty) : 0;
}

// Saving needs every line valid the way the cart shows it, not merely a positive number.
export function bolehSimpanPembelian(supplier: string | null, baris: BarisBeli[]): boolean {
  return !!supplier && baris.length > 0 && baris.every((b) => barisQtySah({ jumlah: b.jumlah, skala: b.skala }));
}

export interface FormBeli {
  nextNota: string;
  nextPo: string;
  nopo: string;
  tanggal: string;
  supplier: string;
  jatuhTempo: string | null;
  biayaLain: string;
  keterangan: string;
  baris: BarisBeli[];
}

export function bodyPembelian(f: FormBeli) {
  const ket = f.keterangan.trim();
  return {
    nota: f.nextNota,
    nopo: f.nopo.trim() || f.nextPo,
    tanggal: f.tanggal,
    supplier: f.supplier,
    jatuhTempo: f.jatuhTempo,
    biayaLain: angka(f.biayaLain),
    keterangan: ket === '' ? null : ket,
    items: f.baris.map((b) => ({
      kode: b.kode,
      nama: b.nama,
      jumlahBeli: jumlahBaris({ jumlah: b.jumlah, skala: b.skala }),
      hargaSatuan: b.subtotal !== undefined && b.subtotal.trim() !== '' ? hargaDariSubtotal(angka(b.subtotal), qtyAngka(b)) : angka(b.harga),
      totalBayar: totalBarisBeli(b),
      updateBuyPrice: b.updateBuyPrice !== false,
      unitName: b.unitName ?? null,
      unitQtyDasar: b.unitQtyDasar ?? 1,
    })),
  };
}
