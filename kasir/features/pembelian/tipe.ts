// The purchase answers as the screens read them.
import { parseQty, skalaAman } from '@/lib/qty';
import type { StatusPembelian } from './logika';

export interface NotaPembelian {
  nota: string;
  supplierKode: string | null;
  supplierName: string | null;
  tanggal: string;
  status: StatusPembelian;
  total: number;
  diterimaOleh: string | null;
  kasir: string | null;
  bisaTerima: boolean;
}

export interface BarisPembelian {
  no: number;
  kode: string;
  nama: string;
  harga: number;
  satuan: string | null;
  jumlah: number | string;
  terima: number | string;
  skalaQty: number;
  batchTracked: boolean;
}

export interface Bank {
  kode: string;
  nama: string;
}

export interface DetailPembelian {
  purchase: NotaPembelian & { sudahbayar: number; keterangan: string | null };
  items: BarisPembelian[];
  can: { receive?: boolean; pay?: boolean };
  semuaDiterima: boolean;
  adaDiterima: boolean;
  banks: Bank[];
}

export interface BarisHutang {
  nota: string;
  supplierName: string | null;
  tanggal: string;
  total: number;
  sudahbayar: number;
  sisa: number;
  jatuhTempo: string | null;
  lewatTempo: boolean;
  status: StatusPembelian;
}

export interface DataSupplier {
  kode: string;
  nama: string;
  nohp: string | null;
  alamat: string | null;
  tgldaftar?: string | null;
}

/** A wire quantity (number at scale 1, decimal text with a point at finer scales) as stored at the scale; 0 when unreadable. */
export function keTersimpan(wire: number | string | null | undefined, skala: number): number {
  try {
    return Number(parseQty(wire ?? 0, skalaAman(skala)));
  } catch {
    return 0;
  }
}
