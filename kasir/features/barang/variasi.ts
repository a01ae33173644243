// Variants, option groups and price history: the pure parts of their screens.

/**
 * Values typed as a list: split on ",", ";" and line breaks, trimmed, inner blanks collapsed, empty and
 * repeated pieces (ignoring case) dropped, the first form kept. A comma between two digits is a decimal
 * comma ("0,5 L, 1 L, 1,5 L" is three sizes), so "38,39,40" stays one value — the count line shows it.
 */
export function parseNilai(teks: string, batas = 20): string[] {
  const keluar: string[] = [];
  const sudah = new Set<string>();
  for (const potong of (teks ?? '').split(/;|\r\n|\r|\n|(?<!\d),|,(?!\d)/)) {
    const v = potong.trim().replace(/\s+/g, ' ');
    if (!v) continue;
    const k = v.toLowerCase();
    if (sudah.has(k)) continue;
    sudah.add(k);
    keluar.push(v);
    if (keluar.length >= batas) break;
  }
  return keluar;
}

export const parseAtribut = (teks: string): string[] => parseNilai(teks, 3);

export function jumlahKombinasi(daftar: readonly (readonly unknown[])[]): number {
  if (!daftar.length) return 0;
  return daftar.reduce((n, l) => n * l.length, 1);
}

export interface BarisInduk {
  kode: string;
  nama: string;
  jumlahVariasi: number;
  totalStok: number;
  habis: number;
  menipis: number;
}

export function ringkasInduk(r: BarisInduk): string {
  const bagian = [`${r.jumlahVariasi} variasi`, `stok ${r.totalStok}`];
  if (r.habis > 0) bagian.push(`${r.habis} habis`);
  if (r.menipis > 0) bagian.push(`${r.menipis} menipis`);
  return bagian.join(' · ');
}

/** The save refusal of the combination sheet: every attribute left without a value is named. */
export function galatKombinasi(atribut: readonly string[], teks: readonly string[], hargaJual: number): string | null {
  const kosong = atribut.filter((_, i) => parseNilai(teks[i] ?? '').length === 0);
  if (kosong.length) return `Isi nilai untuk ${kosong.join(' dan ')}.`;
  if (!(hargaJual > 0)) return 'Harga jual wajib diisi.';
  return null;
}

export interface DetailVariasi {
  induk: { kode: string; nama: string; atribut: string[] };
  variasi: { kode: string; label: string; hargajual: number; hargabeli: number | null; sisa: unknown; nama: string }[];
}

export interface BarisBeli {
  kode: string;
  nama: string;
  jumlah: string;
  sisa: number;
  harga: string;
}

/** One purchase line per variant that is not a line yet. */
export function barisPembelianDariInduk(detail: DetailVariasi | null | undefined, baris: readonly { kode: string }[]): BarisBeli[] {
  const ada = new Set(baris.map((b) => b.kode));
  const keluar: BarisBeli[] = [];
  for (const v of detail?.variasi ?? []) {
    if (ada.has(v.kode)) continue;
    ada.add(v.kode);
    const sisa = typeof v.sisa === 'number' && Number.isFinite(v.sisa) ? v.sisa : 0;
    const harga = typeof v.hargabeli === 'number' && Number.isFinite(v.hargabeli) ? v.hargabeli : 0;
    keluar.push({ kode: v.kode, nama: v.nama, jumlah: '1', sisa, harga: String(harga) });
  }
  return keluar;
}

// ---- option groups ----

export const MAKS_PILIHAN_PER_GRUP = 30;
export const MAKS_BANYAK = 10;

export interface PilihanForm {
  kunci: string;
  id?: string | null;
  nama: string;
  kodeBarang: string | null;
  aktif: boolean;
}

export interface GrupForm {
  id: string | null;
  nama: string;
  tipe: 'SATU' | 'BANYAK';
  wajib: boolean;
  maks: number;
  aktif: boolean;
  items: PilihanForm[];
  menu: string[];
}

export interface GrupTersimpan {
  id: string;
  nama: string;
  tipe: 'SATU' | 'BANYAK';
  wajib: boolean;
  maks: number;
  aktif: boolean;
  items: { id: string; nama: string; kodeBarang: string | null; aktif: boolean }[];
}

let hitungKunci = 0;
export function kunciBaru(): string {
  hitungKunci += 1;
  return `p${Date.now().toString(36)}${hitungKunci.toString(36)}`;
}

export const pilihanKosong = (): PilihanForm => ({ kunci: kunciBaru(), nama: '', kodeBarang: null, aktif: true });

export const grupKosong = (): GrupForm => ({
  id: null, nama: '', tipe: 'SATU', wajib: false, maks: 1, aktif: true, items: [pilihanKosong()], menu: [],
});

export function dariGrup(g: GrupTersimpan, menu: readonly string[]): GrupForm {
  return {
    id: g.id,
    nama: g.nama,
    tipe: g.tipe === 'BANYAK' ? 'BANYAK' : 'SATU',
    wajib: g.wajib === true,
    maks: g.maks,
    aktif: g.aktif !== false,
    items: (g.items.length ? g.items : [null]).map((c) =>
      c ? { kunci: kunciBaru(), id: c.id, nama: c.nama, kodeBarang: c.kodeBarang ?? null, aktif: c.aktif !== false } : pilihanKosong()),
    menu: [...menu],
  };
}

const terisi = (f: GrupForm) => f.items.filter((c) => c.nama.trim() !== '');

export function galatIsianGrup(f: GrupForm): string | null {
  if (!f.nama.trim()) return 'Nama grup wajib diisi.';
  const isi = terisi(f);
  if (!isi.length) return 'Isi minimal satu pilihan.';
  if (isi.length > MAKS_PILIHAN_PER_GRUP) return `Maksimal ${MAKS_PILIHAN_PER_GRUP} pilihan per grup.`;
  const nama = new Set<string>();
  for (const c of isi) {
    const k = c.nama.trim().toLowerCase();
    if (nama.has(k)) return 'Nama pilihan tidak boleh kembar dalam satu grup.';
    nama.add(k);
  }
  if (f.tipe === 'BANYAK' && !(f.maks >= 1 && f.maks <= MAKS_BANYAK)) return `Batas pilihan harus 1–${MAKS_BANYAK}.`;
  return null;
}

export function keInput(f: GrupForm): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (f.id) body.id = f.id;
  body.nama = f.nama.trim();
  body.tipe = f.tipe;
  body.wajib = f.wajib;
  body.maks = f.tipe === 'SATU' ? 1 : Math.min(MAKS_BANYAK, Math.max(1, Math.trunc(f.maks) || 1));
  body.aktif = f.aktif;
  body.items = terisi(f).map((c) => {
    const i: Record<string, unknown> = {};
    if (c.id) i.id = c.id;
    i.nama = c.nama.trim();
    i.kodeBarang = c.kodeBarang;
    i.aktif = c.aktif;
    return i;
  });
  body.menu = [...f.menu];
  return body;
}

export function ringkasGrup(g: Pick<GrupTersimpan, 'wajib' | 'tipe' | 'maks' | 'aktif' | 'items'>, jumlahMenu: number): string {
  const bagian = [
    g.wajib ? 'Wajib' : 'Opsional',
    g.tipe === 'BANYAK' ? `maks ${g.maks}` : 'pilih satu',
    `${g.items.length} pilihan`,
    jumlahMenu > 0 ? `${jumlahMenu} menu` : 'belum dipakai menu',
  ];
  if (g.aktif === false) bagian.push('nonaktif');
  return bagian.join(' · ');
}

/** Switching the way of choosing: one choice keeps maks 1, several at least 2. */
export function gantiTipe(f: GrupForm, tipe: 'SATU' | 'BANYAK'): GrupForm {
  return { ...f, tipe, maks: tipe === 'SATU' ? 1 : Math.max(2, f.maks) };
}

// ---- price history ----

export interface PerubahanHarga {
  id: number | string;
  field: string;
  oldValue: number;
  newValue: number;
  createdAt: string;
  source?: string | null;
  refNota?: string | null;
  changedBy?: string | null;
  note?: string | null;
}

const SUMBER: Record<string, string> = {
  purchase: 'Pembelian',
  purchase_receive: 'Penerimaan',
  product_edit: 'Edit produk',
  unit_conversion_edit: 'Edit satuan',
};
export const labelSumber = (s: string | null | undefined): string => (s ? (SUMBER[s] ?? s) : '—');

/** The local calendar date of an ISO time as yyyy-MM-dd (a change at 06:00 WIB is stored the day before in UTC). */
export function tanggalLokalIso(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return (iso ?? '').slice(0, 10);
  const dua = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${dua(d.getMonth() + 1)}-${dua(d.getDate())}`;
}

/** The chart's points of one field (a price type's selling price counts as selling), oldest first; fewer than two: none. */
export function seriGrafikHarga(rows: readonly PerubahanHarga[], field: 'hargabeli' | 'hargajual'): { value: number; label: string }[] {
  const pilih = rows
    .filter((r) => r.field === field || r.field.startsWith(`${field}:`))
    .slice()
    .sort((a, b) => Date.parse(a.createdAt) - Date.parse(b.createdAt));
  if (pilih.length < 2) return [];
  return pilih.map((r) => {
    const t = tanggalLokalIso(r.createdAt);
    return { value: r.newValue, label: `${t.slice(5, 7)}/${t.slice(8, 10)}` };
  });
}

/** First day of the month two months back, to today (local dates). */
export function periodeRiwayatBawaan(kini: Date = new Date()): { start: string; end: string } {
  const dua = (n: number) => String(n).padStart(2, '0');
  const awal = new Date(kini.getFullYear(), kini.getMonth() - 2, 1);
  return {
    start: `${awal.getFullYear()}-${dua(awal.getMonth() + 1)}-01`,
    end: `${kini.getFullYear()}-${dua(kini.getMonth() + 1)}-${dua(kini.getDate())}`,
  };
}
