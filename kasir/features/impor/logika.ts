// The import screen's pure parts: target fields, the mapping, the size check and the result texts.

export const LABEL_TARGET: Readonly<Record<string, string>> = {
  kode: 'Kode / SKU',
  nama: 'Nama barang',
  barcode: 'Barcode',
  kategori: 'Kategori',
  satuan: 'Satuan',
  brand: 'Merek',
  hargabeli: 'Harga beli',
  hargajual: 'Harga jual',
  stok: 'Stok awal',
  stokmin: 'Stok minimum',
  keterangan: 'Keterangan',
  ukuran: 'Ukuran',
  warna: 'Warna',
  berat: 'Berat (gram)',
  induk: 'Induk variasi',
  variasi: 'Variasi (mis. L / Merah)',
  supplier: 'Supplier (tidak diimpor)',
  lokasi: 'Lokasi (tidak diimpor)',
  expired: 'Kedaluwarsa (tidak diimpor)',
};

export const OPSI_ABAIKAN = '-';
export const OPSI_TARGET = [
  { value: OPSI_ABAIKAN, label: 'Abaikan kolom ini' },
  ...Object.entries(LABEL_TARGET).map(([value, label]) => ({ value, label })),
];

export const TIPE_BERKAS_IMPOR = [
  'text/csv',
  'text/comma-separated-values',
  'text/tab-separated-values',
  'text/plain',
  'application/json',
  'application/vnd.ms-excel',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  'application/vnd.oasis.opendocument.spreadsheet',
  'application/octet-stream',
];

export const MAKS_MB_BERKAS = 10;
const MAKS_BYTE = MAKS_MB_BERKAS * 1024 * 1024;

export interface KolomAnalisa {
  indeks: number;
  header: string;
  target: string | null;
  keyakinan: number;
  bersaing?: boolean;
  contoh?: string[];
}

export interface AnalisaImpor {
  lembar?: string;
  pemetaan: KolomAnalisa[];
  perluKonfirmasi?: boolean;
  fatal?: string | null;
  ringkasan?: { siap: number; dilewatiAda: number; bermasalah: number };
  peringatan?: string[];
  pratinjau?: { kode: string; nama: string; kategori: string; stok: number | string; hargajual: number; perluHarga?: boolean }[];
  galat?: string[];
}

export interface HasilImpor {
  disisipkan: number;
  dilewati: number;
  bermasalah: number;
  perluHarga: number;
  stok?: { nota?: string | null; dicatat?: number; galat?: string | null };
}

export type Pemetaan = (string | null)[];

export function pemetaanDari(a: AnalisaImpor): Pemetaan {
  const out: Pemetaan = [];
  for (const k of a.pemetaan ?? []) out[k.indeks] = k.target ?? null;
  for (let i = 0; i < out.length; i++) if (out[i] === undefined) out[i] = null;
  return out;
}

export function ubahPemetaan(p: Pemetaan, indeks: number, pilihan: string): Pemetaan {
  const out = [...p];
  while (out.length <= indeks) out.push(null);
  out[indeks] = pilihan === OPSI_ABAIKAN ? null : pilihan;
  return out;
}

export function bisaDiimpor(a: AnalisaImpor | null | undefined): boolean {
  return !!a && !a.fatal && (a.ringkasan?.siap ?? 0) > 0;
}

export function pesanUkuranBerkas(ukuran: number | null | undefined): string | null {
  if (ukuran === null || ukuran === undefined) return null;
  if (ukuran === 0) return 'Berkas kosong.';
  if (ukuran > MAKS_BYTE) return 'Berkas terlalu besar (maksimal 10 MB).';
  return null;
}

export function kolomPerluPeriksa(k: KolomAnalisa): boolean {
  return !!k.bersaing || (k.target !== null && k.target !== undefined && k.keyakinan < 0.6);
}

export function pesanHasilImpor(h: HasilImpor): string {
  let s = `${h.disisipkan} barang diimpor`;
  if (h.dilewati > 0) s += `, ${h.dilewati} dilewati karena sudah ada`;
  if (h.bermasalah > 0) s += `, ${h.bermasalah} baris bermasalah dilewati`;
  return s + '.';
}

export function catatanHasilImpor(h: HasilImpor): string[] {
  const out: string[] = [];
  if (h.perluHarga > 0)
    out.push(
      `${h.perluHarga} barang belum berharga jual — disembunyikan dari kasir. Isi harganya, lalu ubah Jenis barang menjadi "Barang jual" di form barang.`,
    );
  if (h.stok?.nota) out.push(`Stok awal ${h.stok.dicatat ?? 0} barang tercatat di nota ${h.stok.nota}.`);
  if (h.stok?.galat) out.push(h.stok.galat);
  return out;
}

/** The first five problem descriptions, then "…dan <n> lainnya". */
export function galatTampil(galat: readonly string[], bermasalah: number): { baris: string[]; lainnya: string | null } {
  return { baris: galat.slice(0, 5), lainnya: bermasalah > 5 ? `…dan ${bermasalah - 5} lainnya` : null };
}
