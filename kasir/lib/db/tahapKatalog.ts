// A catalogue pull's answer staged inside the database worker. A full pull of a large store is tens of
// megabytes of JSON; read, parsed and mapped in the page, and copied to the worker chunk by chunk, it held the
// page's own thread for long stretches while a screen was in use. Here the answer's bytes are handed over
// whole, parsed and mapped beside the connection, and the page gets back only what it decides with: the
// counts, the small members and the images to warm. Its writes then name ranges of the staged rows.
import {
  barisHarga,
  barisPelanggan,
  barisProduk,
  barisSatuan,
  type BarisSatuan,
  type HargaServer,
  type PelangganServer,
  type ProdukServer,
} from './barisKatalog';
import type { Nilai } from './pelaksana';

/** The staged lists a write can name. */
export type DaftarTahap = 'produk' | 'satuan' | 'harga' | 'pelanggan';

/** Rows of a staged list for one write: all of them, or those from `mulai` up to (not including) `akhir`. */
export interface RujukanTahap {
  tahap: number;
  daftar: DaftarTahap;
  mulai?: number;
  akhir?: number;
}

export const BATAS_PREFETCH_GAMBAR = 60;

/** What the page gets back: everything of the answer but its large lists, which stay staged. */
export interface TarikanTahap {
  tahap: number;
  /** The answer's members other than `products`, `prices` and `customers`. */
  lain: Record<string, any>;
  jumlah: Record<DaftarTahap, number>;
  /** A delta's products, units and prices go product by product: their codes, and the children as rows. */
  kodeProduk?: string[];
  satuanDelta?: BarisSatuan[];
  hargaDelta?: HargaServer[];
  pelangganDelta?: PelangganServer[];
  /** Customers the answer marks inactive (they leave the device). */
  nonaktif: string[];
  /** The thumbnails of the best sellers, best first, to warm the image cache with. */
  gambar: string[];
}

export interface Tahapan {
  ringkas: Omit<TarikanTahap, 'tahap'>;
  baris: Record<DaftarTahap, Nilai[][]>;
}

const rec = (v: unknown): v is Record<string, any> => typeof v === 'object' && v !== null && !Array.isArray(v);
const daftar = <T = any>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
const BESAR = new Set(['products', 'prices', 'customers']);

/** The answer as it arrives: its bytes (UTF-8 JSON), or already read. Null when it is not a JSON object. */
export function bacaJawaban(isi: unknown): Record<string, any> | null {
  let v = isi;
  if (isi instanceof ArrayBuffer || ArrayBuffer.isView(isi)) {
    try {
      v = JSON.parse(new TextDecoder().decode(isi as ArrayBuffer | ArrayBufferView));
    } catch {
      return null;
    }
  }
  return rec(v) ? v : null;
}

/** Maps a read answer into the rows its writes take; `cap` is the products' write time. */
export function tahapkan(r: Record<string, any>, cap: string): Tahapan {
  const delta = r.mode === 'delta';
  const produk = daftar<ProdukServer>(r.products).filter((p) => rec(p) && p.kode !== undefined && p.kode !== null);
  const satuan: BarisSatuan[] = [];
  for (const p of produk)
    for (const u of daftar(p.units))
      if (rec(u)) satuan.push({ kode_barang: String(p.kode), namaSatuan: String(u.namaSatuan), qtyDasar: Number(u.qtyDasar), hargaJual: Number(u.hargaJual ?? 0) });
  const harga = daftar(r.prices).filter(rec) as HargaServer[];
  // An inactive customer stays out of the device: the cashier's picker offers only what is stored here.
  const semuaPelanggan = daftar(r.customers).filter(rec) as (PelangganServer & { aktif?: unknown })[];
  const pelanggan = semuaPelanggan.filter((c) => c.aktif !== false);
  const nonaktif = semuaPelanggan.filter((c) => c.aktif === false).map((c) => String(c.kode));

  const lain: Record<string, any> = {};
  for (const k of Object.keys(r)) if (!BESAR.has(k)) lain[k] = r[k];

  const ringkas: Tahapan['ringkas'] = {
    lain,
    jumlah: { produk: produk.length, satuan: satuan.length, harga: harga.length, pelanggan: pelanggan.length },
    nonaktif,
    gambar: gambarTerlaris(produk),
  };
  if (delta) {
    ringkas.kodeProduk = produk.map((p) => String(p.kode));
    ringkas.satuanDelta = satuan;
    ringkas.hargaDelta = harga;
    ringkas.pelangganDelta = pelanggan;
  }
  return {
    ringkas,
    baris: {
      produk: produk.map((p) => barisProduk(p, cap)),
      satuan: satuan.map(barisSatuan),
      harga: harga.map(barisHarga),
      pelanggan: pelanggan.map(barisPelanggan),
    },
  };
}

/** The first thumbnails by units sold (ties in the answer's order), empty addresses left out. */
export function gambarTerlaris(produk: readonly ProdukServer[], batas = BATAS_PREFETCH_GAMBAR): string[] {
  return produk
    .map((p, i) => ({ p, i, n: Number(p.terjual) || 0 }))
    .filter((x) => typeof x.p.avatarThumbUrl === 'string' && x.p.avatarThumbUrl !== '')
    .sort((a, b) => b.n - a.n || a.i - b.i)
    .slice(0, batas)
    .map((x) => x.p.avatarThumbUrl as string);
}

/** The staged pulls of one connection, by number. */
export class TahapanKatalog {
  // Numbers differ between workers: a pull staged in a worker that has since been replaced never names
  // another pull's rows in the new one.
  private berikut = 1 + Math.floor(Math.random() * 2 ** 30);
  private readonly isi = new Map<number, Tahapan['baris']>();

  /** Stages an answer; null when it is not a JSON object. */
  tahap(isi: unknown): TarikanTahap | null {
    const r = bacaJawaban(isi);
    if (!r) return null;
    const { ringkas, baris } = tahapkan(r, new Date().toISOString());
    const tahap = this.berikut++;
    this.isi.set(tahap, baris);
    return { tahap, ...ringkas };
  }

  baris(ruj: RujukanTahap): Nilai[][] {
    const semua = this.isi.get(ruj.tahap)?.[ruj.daftar];
    if (!semua) throw new Error(PESAN_TAHAP_HILANG);
    return ruj.mulai === undefined && ruj.akhir === undefined ? semua : semua.slice(ruj.mulai ?? 0, ruj.akhir ?? semua.length);
  }

  lepas(tahap: number): void {
    this.isi.delete(tahap);
  }

  get banyak(): number {
    return this.isi.size;
  }
}

export const PESAN_TAHAP_HILANG = 'Tarikan katalog tidak lagi ada di database lokal.';
