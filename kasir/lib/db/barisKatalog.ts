// Catalogue rows as the local tables keep them: the pull's answer mapped to statement parameters. Plain data
// only, so the database worker maps a staged pull with the same rules as the page.
import type { Nilai } from './pelaksana';
import { angkaDariWire, skalaAman } from '../qty/layar';

export interface ProdukServer {
  kode: string;
  nama: string;
  barcode?: string | null;
  hargajual?: number | null;
  hargabeli?: number | null;
  sisa?: number | string | null;
  satuan?: string | null;
  kategori?: string | null;
  avatar?: string | null;
  avatarThumbUrl?: string | null;
  avatarUrl?: string | null;
  terjual?: number | string | null;
  skalaQty?: number | null;
  rugi?: boolean | number | null;
  units?: SatuanServer[] | null;
  itemType?: string | null;
  batchTracked?: boolean | null;
}
export interface SatuanServer {
  namaSatuan: string;
  qtyDasar: number;
  hargaJual?: number | null;
}
export interface HargaServer {
  kode_barang: string;
  kode_tipe: string;
  harga?: number | null;
}
export interface PelangganServer {
  kode: string;
  nama?: string | null;
  kode_tipe_harga?: string | null;
}
export interface BarisSatuan {
  kode_barang: string;
  namaSatuan: string;
  qtyDasar: number;
  hargaJual: number;
}

export interface BarisProduk {
  kode: string;
  nama: string;
  barcode: string | null;
  hargajual: number;
  hargabeli: number;
  sisa: number;
  satuan: string | null;
  kategori: string | null;
  avatar: string | null;
  updated_at: string | null;
  avatar_thumb_url: string | null;
  avatar_url: string | null;
  terjual: number;
  skala_qty: number;
  rugi: number;
  item_type: string;
  batch_tracked: number;
  match_score?: number;
}

/** Products that are only bought in (raw materials) and never offered for sale. */
export const JENIS_BAHAN_BAKU = 'RAW_MATERIAL';

const n = (v: unknown, bawaan = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : bawaan);

/**
 * A catalogue quantity (stock, sold) as the table keeps it: scaled by the product's scale. The pull asks for
 * decimal quantities, so a finer scale arrives as wire text ("25.5") and a whole one as a number; either is the
 * real quantity.
 */
export function qtyTersimpan(v: unknown, skala: unknown): number {
  const s = skalaAman(skala);
  if (typeof v === 'number') return Number.isFinite(v) ? Math.round(v * s) : 0;
  if (typeof v !== 'string' || v.trim() === '') return 0;
  const negatif = v.trim().startsWith('-');
  const q = angkaDariWire(negatif ? v.trim().slice(1) : v);
  return Math.round((negatif ? -q : q) * s);
}
const t = (v: unknown): string | null => (v === undefined || v === null ? null : String(v));

/** The parameters of `INSERT OR REPLACE INTO products` for one product of the pull; `cap` is the write's time. */
export function barisProduk(p: ProdukServer, cap: string): Nilai[] {
  return [
    String(p.kode),
    String(p.nama ?? ''),
    t(p.barcode),
    n(p.hargajual),
    n(p.hargabeli),
    qtyTersimpan(p.sisa, p.skalaQty),
    t(p.satuan),
    t(p.kategori),
    t(p.avatar),
    t(p.avatarThumbUrl),
    t(p.avatarUrl),
    qtyTersimpan(p.terjual, p.skalaQty),
    n(p.skalaQty, 1),
    p.rugi ? 1 : 0,
    p.itemType === JENIS_BAHAN_BAKU ? JENIS_BAHAN_BAKU : 'SELLABLE',
    p.batchTracked === true ? 1 : 0,
    cap,
  ];
}

export const barisSatuan = (u: BarisSatuan): Nilai[] => [u.kode_barang, u.namaSatuan, n(u.qtyDasar, 1), n(u.hargaJual)];
export const barisHarga = (h: HargaServer): Nilai[] => [h.kode_barang, h.kode_tipe, n(h.harga)];
export const barisPelanggan = (c: PelangganServer): Nilai[] => [c.kode, t(c.nama), t(c.kode_tipe_harga)];
