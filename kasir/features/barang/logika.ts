// The product screens' pure rules: drug classes, remembered choices, the code the barcode follows, the body
// of a save, the fill from a detail and the texts of a save's answer.
import { cekQty, formatQty, skalaAman, tampilStok, toWire } from '@/lib/qty';

export const OPSI_GOLONGAN_OBAT = [
  { value: 'NONE', label: 'Bukan obat' },
  { value: 'BEBAS', label: 'Obat Bebas' },
  { value: 'BEBAS_TERBATAS', label: 'Obat Bebas Terbatas' },
  { value: 'KERAS', label: 'Obat Keras' },
  { value: 'PSIKOTROPIKA', label: 'Psikotropika', hint: 'Otomatis wajib batch & kadaluarsa' },
  { value: 'NARKOTIKA', label: 'Narkotika', hint: 'Otomatis wajib batch & kadaluarsa' },
  { value: 'PREKURSOR', label: 'Prekursor' },
  { value: 'OOT', label: 'Obat-Obat Tertentu (OOT)' },
] as const;

export function golonganWajibBatch(golongan: string): boolean {
  return golongan === 'PSIKOTROPIKA' || golongan === 'NARKOTIKA';
}

// ---- remembered choices ----

const kunciIngatan = (toko: string | null | undefined, bidang: string) => `qiro:ingat:${toko || '-'}:${bidang}`;

export function bacaIngatan(toko: string | null | undefined, bidang: string): string | null {
  try {
    const v = globalThis.localStorage?.getItem(kunciIngatan(toko, bidang));
    return typeof v === 'string' && v !== '' ? v : null;
  } catch {
    return null;
  }
}

export function simpanIngatan(toko: string | null | undefined, bidang: string, nilai: string | null | undefined): void {
  if (!nilai) return;
  try {
    globalThis.localStorage?.setItem(kunciIngatan(toko, bidang), nilai);
  } catch {
    /* a full or refused storage only forgets the choice */
  }
}

export function ingatanBerlaku(nilai: string | null | undefined, boleh: readonly string[]): string | null {
  return nilai !== null && nilai !== undefined && boleh.includes(nilai) ? nilai : null;
}

/** The barcode follows the code while it still equals the old code. */
export function barcodeIkutKode(kodeLama: string, kodeBaru: string, barcode: string): string {
  return barcode === kodeLama ? kodeBaru : barcode;
}

// ---- "Tambah stok" ----

export type TujuanStok = 'pembelian' | 'masuk' | 'pilih' | null;

export function tujuanTambahStok(a: { pembelian: boolean; masuk: boolean }): TujuanStok {
  if (a.pembelian && a.masuk) return 'pilih';
  if (a.pembelian) return 'pembelian';
  if (a.masuk) return 'masuk';
  return null;
}

export const RUTE_TUJUAN_STOK = { pembelian: '/(app)/purchase-form', masuk: '/(app)/stock-in-form' } as const;

export function paramTambahStok(
  p: { kode: string; nama: string; sisa?: number | null; skalaQty?: number | null; hargabeli?: number | null },
  sekarang: number = Date.now(),
): Record<string, string> {
  const out: Record<string, string> = {
    kode: p.kode,
    nama: p.nama,
    sisa: String(typeof p.sisa === 'number' && Number.isFinite(p.sisa) ? p.sisa : 0),
    skala: String(typeof p.skalaQty === 'number' && Number.isFinite(p.skalaQty) ? p.skalaQty : 1),
  };
  if (typeof p.hargabeli === 'number' && Number.isFinite(p.hargabeli)) out.harga = String(p.hargabeli);
  out.t = String(sekarang);
  return out;
}

// ---- the form ----

export interface IsianBarang {
  kode: string;
  nama: string;
  barcode: string;
  kategori: string;
  brand: string;
  itemType: 'SELLABLE' | 'RAW_MATERIAL';
  batchTracked: boolean;
  golonganObat: string;
  zatAktif: string;
  batasPerTransaksi: string;
  satuan: string;
  hargabeli: string;
  hargajual: string;
  stok: string;
  stokAwal: string;
  stokmin: string;
  skalaQty: string;
  keterangan: string;
  avatar: string | null;
}

export const ISIAN_BAWAAN: IsianBarang = {
  kode: '',
  nama: '',
  barcode: '',
  kategori: '',
  brand: '',
  itemType: 'SELLABLE',
  batchTracked: false,
  golonganObat: 'NONE',
  zatAktif: '',
  batasPerTransaksi: '',
  satuan: 'pcs',
  hargabeli: '',
  hargajual: '',
  stok: '0',
  stokAwal: '',
  stokmin: '0',
  skalaQty: '1',
  keterangan: '',
  avatar: null,
};

export const OPSI_SKALA = [
  { value: '1', label: 'Tidak', hint: 'Jumlah bulat (pcs, dus, botol)' },
  { value: '10', label: '1 angka desimal', hint: '0,1' },
  { value: '100', label: '2 angka desimal', hint: 'Kiloan, meteran (0,01)' },
  { value: '1000', label: '3 angka desimal', hint: 'Liter, gram (0,001)' },
];

/** What a quantity input keeps: digits at scale 1, digits and one kind of separator at finer scales. */
export function saringQty(teks: string, skala: number): string {
  return skalaAman(skala) === 1 ? teks.replace(/\D/g, '') : teks.replace(/[^\d.,]/g, '');
}

const angka = (t: string): number => {
  const n = Number(String(t ?? '').replace(/\D/g, ''));
  return t && Number.isFinite(n) ? n : 0;
};

/** A quantity of the body: the number at scale 1, the wire text at finer scales ("1,5" → "1.5"). */
function qtyBody(teks: string, skala: number): number | string {
  const r = cekQty(teks || '0', skala, { boleh0: true });
  const tersimpan = r.ok ? r.tersimpan : 0;
  return skala === 1 ? tersimpan : toWire(tersimpan, skala);
}

/** The body of a create or update, in its key order. */
export function bodyInputBarang(
  v: IsianBarang,
  o: { buat: boolean; farmasiAktif: boolean; bolehStokAwal: boolean },
): Record<string, unknown> {
  const skala = skalaAman(v.skalaQty);
  const body: Record<string, unknown> = {};
  if (o.buat) body.kode = v.kode.trim();
  body.nama = v.nama.trim();
  body.kategori = v.kategori;
  body.brand = v.brand;
  body.itemType = v.itemType;
  body.batchTracked = v.batchTracked || golonganWajibBatch(v.golonganObat);
  if (o.farmasiAktif) {
    body.golonganObat = v.golonganObat;
    body.zatAktif = v.zatAktif.trim();
    const b = angka(v.batasPerTransaksi);
    body.batasPerTransaksi = b > 0 ? b : null;
  }
  body.barcode = v.barcode.trim();
  body.satuan = v.satuan.trim() || 'pcs';
  body.hargabeli = angka(v.hargabeli);
  body.hargajual = angka(v.hargajual);
  body.stokmin = qtyBody(v.stokmin, skala);
  body.skalaQty = skala;
  body.keterangan = v.keterangan.trim();
  body.avatar = v.avatar ?? '';
  if (o.buat) body.stokAwal = o.bolehStokAwal ? qtyBody(v.stokAwal, skala) : 0;
  return body;
}

/** The first refusal of a save, or null. */
export function cekSimpan(v: IsianBarang, o: { buat: boolean; bolehStokAwal: boolean }): string | null {
  if (!v.nama.trim()) return 'Nama barang wajib diisi';
  const skala = skalaAman(v.skalaQty);
  const min = cekQty(v.stokmin || '0', skala, { boleh0: true });
  if (!min.ok) return `Stok minim: ${min.pesan}`;
  if (o.bolehStokAwal) {
    const awal = cekQty(v.stokAwal || '0', skala, { boleh0: true });
    if (!awal.ok) return `Stok awal: ${awal.pesan}`;
  }
  if (o.buat && !v.kode.trim()) return 'Kode barang wajib diisi';
  return null;
}

const GOLONGAN_DIKENAL: readonly string[] = OPSI_GOLONGAN_OBAT.map((g) => g.value);

/** The full fill of the edit form from the detail's product. */
export function isiDariDetail(p: Record<string, any>): IsianBarang {
  const skala = skalaAman(p.skalaQty);
  const teks = (x: unknown) => (x === null || x === undefined ? '' : String(x));
  const tanpaStrip = (x: unknown) => (teks(x) === '-' ? '' : teks(x));
  const stokmin = typeof p.stokmin === 'number' && Number.isFinite(p.stokmin) ? Math.trunc(p.stokmin) : 0;
  return {
    ...ISIAN_BAWAAN,
    kode: teks(p.kode),
    nama: teks(p.nama),
    barcode: teks(p.barcode),
    kategori: teks(p.kategori),
    brand: tanpaStrip(p.brand),
    itemType: p.itemType === 'RAW_MATERIAL' ? 'RAW_MATERIAL' : 'SELLABLE',
    batchTracked: p.batchTracked === true,
    golonganObat: GOLONGAN_DIKENAL.includes(p.golonganObat) ? p.golonganObat : 'NONE',
    zatAktif: teks(p.zatAktif),
    batasPerTransaksi: p.batasPerTransaksi === null || p.batasPerTransaksi === undefined ? '' : String(p.batasPerTransaksi),
    satuan: teks(p.satuan) || 'pcs',
    hargabeli: typeof p.hargabeli === 'number' ? String(p.hargabeli) : '',
    hargajual: typeof p.hargajual === 'number' ? String(p.hargajual) : '',
    stok: tampilStok(typeof p.sisa === 'number' ? p.sisa : 0, skala),
    stokmin: toWire(Math.max(0, stokmin), skala),
    skalaQty: String(skala),
    keterangan: tanpaStrip(p.keterangan),
    avatar: typeof p.avatar === 'string' && p.avatar ? p.avatar : null,
  };
}

export type NadaToast = 'success' | 'error';

/** The toast after a save. */
export function pesanSimpan(
  jawab: Record<string, any> | null | undefined,
  o: { buat: boolean; stokAwalDikirim?: number | string },
): { teks: string; nada: NadaToast } {
  const j = jawab ?? {};
  if (!o.buat) {
    if (j.hargaDiabaikan) return { teks: 'Barang diperbarui. Harga tidak diubah — jabatan Anda tidak menetapkan harga.', nada: 'error' };
    return { teks: 'Barang berhasil diperbarui', nada: 'success' };
  }
  if (typeof j.stokAwalGagal === 'string' && j.stokAwalGagal) return { teks: 'Barang ditambahkan. ' + j.stokAwalGagal, nada: 'error' };
  if (j.hargaDiabaikan) return { teks: 'Barang ditambahkan berharga 0 — jabatan Anda tidak menetapkan harga.', nada: 'error' };
  const awal = o.stokAwalDikirim;
  if (awal !== undefined && Number(String(awal)) > 0)
    return { teks: 'Barang ditambahkan dengan stok ' + String(awal).replace('.', ','), nada: 'success' };
  return { teks: 'Barang berhasil ditambahkan', nada: 'success' };
}

// ---- the list ----

export const URUTAN_BARANG = [
  { value: 'name', label: 'Nama A–Z' },
  { value: 'price_low', label: 'Harga terendah' },
  { value: 'price_high', label: 'Harga tertinggi' },
  { value: 'stock_low', label: 'Stok paling sedikit' },
  { value: 'stock_high', label: 'Stok paling banyak' },
  { value: 'latest', label: 'Terbaru' },
];

export const OPSI_STOK = [
  { value: 'all', label: 'Semua' },
  { value: 'habis', label: 'Habis' },
  { value: 'menipis', label: 'Menipis (di bawah stok minimum)' },
  { value: 'ada', label: 'Masih ada' },
];

export const KUNCI_META_CONTOH_TERSEMBUNYI = 'contoh_disembunyikan';

export function pesanHapusContoh(j: { dihapus?: number; dilewati?: number }): string {
  const dihapus = j.dihapus ?? 0;
  const dilewati = j.dilewati ?? 0;
  return dilewati > 0 ? `${dihapus} contoh dihapus, ${dilewati} dipertahankan karena sudah dipakai.` : `${dihapus} barang contoh dihapus.`;
}

export function pesanIsiContoh(j: { barang?: number; layanan?: number }): string {
  const b = j.barang ?? 0;
  const l = j.layanan ?? 0;
  return b + l > 0 ? `${b} barang & ${l} layanan contoh ditambahkan. Silakan sunting harganya.` : 'Belum ada contoh untuk jenis usaha ini.';
}

/** A stock shown at its product's scale. */
export function tampilStokBarang(sisa: number | null | undefined, skala: number | null | undefined): string {
  const s = skalaAman(skala);
  return s === 1 ? tampilStok(sisa, 1) : formatQty(Math.trunc(sisa ?? 0), s);
}
