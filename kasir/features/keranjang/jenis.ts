// The shapes of the counter cart.
import type { OpsiTerpilih } from './opsi';
import type { JenisOrder } from '@/features/cetak/pesanan';

export { BATAS_CATATAN_ITEM, BATAS_MEJA_LABEL, type JenisOrder } from '@/features/cetak/pesanan';

export interface CartItem {
  kode: string;
  nama: string;
  harga: number;
  hargabeli: number;
  skala: number;
  qty: number;
  maxQty: number;
  satuan: string;
  unitName: string | null;
  unitQtyDasar: number;
  priceType: string;
  diskonPersen: number;
  diskonNominal: number;
  /** The catalogue's general price of the line (its product or sales unit), whatever price is in use. */
  hargaAsli: number;
  avatar: string;
  catatan: string;
  opsi?: OpsiTerpilih[];
  opsiKey?: string;
}

/** What identifies a line: the same product stands in one line per sales unit and per option choice. */
export interface IdentitasBaris {
  kode: string;
  unitName?: string | null;
  opsiKey?: string | null;
}

export function samaBaris(a: IdentitasBaris, b: IdentitasBaris): boolean {
  return a.kode === b.kode && (a.unitName ?? null) === (b.unitName ?? null) && (a.opsiKey ?? '') === (b.opsiKey ?? '');
}

export interface KomponenRacikan {
  kode: string;
  qty: number;
}
export interface Racikan {
  nama: string;
  biaya: number;
  komponen: KomponenRacikan[];
}
export interface ItemResep {
  nama: string;
  sisa: number | string;
  skalaQty?: number;
  satuan?: string | null;
}
export interface Resep {
  noResep: string;
  tipe: string;
  pasienNama: string | null;
  dokterNama: string | null;
  tglResep: string | null;
  status: string;
  items: ItemResep[];
  racikan: Racikan[];
}
