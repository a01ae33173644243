// The shapes of the service catalogue and cart.

export interface PresetLayanan {
  id: string;
  jenis: string;
  nama: string;
  nominalPokok: number;
  modal: number;
  hargajual: number;
  fee: number;
  feeMode: string | null;
  perluJadwal: boolean;
  provider: string;
  skalaQty: number;
  hargaContoh: boolean;
  aktif: boolean;
}

/** The schedule record of a line that creates or charges a service order. */
export interface OrderJadwal {
  jadwal: string;
  pelanggan?: string | null;
  pelangganKode?: string | null;
  simpanPelanggan?: boolean;
  telepon?: string | null;
  alamat?: string | null;
  latitude?: number | null;
  longitude?: number | null;
  durasiMenit?: number | null;
  talentId?: string | null;
  catatan?: string | null;
  existingOrderId?: string | null;
}

export interface BarisLayanan {
  key: string;
  jenis: string;
  produkId: string | null;
  nama: string;
  qty: number;
  skalaQty: number;
  nominalPokok: number;
  modal: number;
  hargajual: number;
  fee: number;
  feeMode: string | null;
  perluJadwal: boolean;
  order: OrderJadwal | null;
  tujuan: string | null;
  provider: string | null;
  diskon?: number;
  /** An extra item of the order this cart charges: recorded in that order's own sale. */
  tagihOrderId?: string | null;
}

/** A preset as the server answers it, with every member read defensively. */
export function presetDari(x: any): PresetLayanan {
  const angka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0);
  return {
    id: String(x?.id ?? ''),
    jenis: typeof x?.jenis === 'string' ? x.jenis : 'JASA',
    nama: typeof x?.nama === 'string' ? x.nama : '',
    nominalPokok: angka(x?.nominalPokok),
    modal: angka(x?.modal),
    hargajual: angka(x?.hargajual),
    fee: angka(x?.fee),
    feeMode: typeof x?.feeMode === 'string' ? x.feeMode : null,
    perluJadwal: x?.perluJadwal === true,
    provider: typeof x?.provider === 'string' ? x.provider : '',
    skalaQty: angka(x?.skalaQty) || 1,
    hargaContoh: x?.hargaContoh === true,
    aktif: x?.aktif !== false,
  };
}
