// The rules of a salesman's road: his cart against consigned stock and deposit prices, the payment checks, the
// queued sale and its receipt, the receipt number he may propose offline, the stock his unsent sales already
// took, whose session may send a queued sale, returns, and how his report answers are shown.
import { formatCurrency, tanggalLokal } from '@/lib/format';

export const PESAN_TANPA_HARGA_SALES = 'Barang ini belum punya harga SALES — hubungi admin toko.';
export const PESAN_STOK_HABIS = 'Stok habis.';
export const PESAN_STOK_KURANG = 'Stok tidak mencukupi.';
export const PESAN_JATUH_TEMPO = 'Jatuh tempo tidak valid (yyyy-mm-dd)';
export const BELUM_BERNOMOR = 'Belum bernomor';
export const PELANGGAN_UMUM = 'Pelanggan Umum';

export type MetodeSales = 'TUNAI' | 'TRANSFER' | 'TEMPO' | 'SEBAGIAN';
export type MetodeBayarAwal = 'TUNAI' | 'TRANSFER';

export interface BarisSales {
  kode: string;
  nama: string;
  /** Selling price per unit. */
  harga: number;
  setorPrice: number;
  qty: number;
  maxQty: number;
  satuan: string;
  avatar: string | null;
}

export interface ProdukTambah {
  kode: string;
  nama: string;
  setorPrice: number | null | undefined;
  maxQty: number;
  satuan?: string | null;
  avatar?: string | null;
  /** false: the store gave it no SALES price, whatever deposit figure the catalogue carries. */
  sellable?: boolean;
}

export type HasilTambah = { ok: true } | { ok: false; reason: string };

export function tambahBaris(items: readonly BarisSales[], p: ProdukTambah): { items: BarisSales[]; hasil: HasilTambah } {
  const setor = Number(p.setorPrice);
  if (p.sellable === false || !Number.isFinite(setor) || setor <= 0) return { items: [...items], hasil: { ok: false, reason: PESAN_TANPA_HARGA_SALES } };
  if (!(p.maxQty > 0)) return { items: [...items], hasil: { ok: false, reason: PESAN_STOK_HABIS } };
  const ada = items.find((i) => i.kode === p.kode);
  if (ada) {
    if (ada.qty >= ada.maxQty) return { items: [...items], hasil: { ok: false, reason: PESAN_STOK_KURANG } };
    return { items: items.map((i) => (i.kode === p.kode ? { ...i, qty: i.qty + 1 } : i)), hasil: { ok: true } };
  }
  const baru: BarisSales = {
    kode: p.kode,
    nama: p.nama,
    harga: setor,
    setorPrice: setor,
    qty: 1,
    maxQty: p.maxQty,
    satuan: p.satuan || 'pcs',
    avatar: p.avatar ?? null,
  };
  return { items: [...items, baru], hasil: { ok: true } };
}

export function ubahQty(items: readonly BarisSales[], kode: string, qty: number): BarisSales[] {
  return items
    .map((i) => (i.kode === kode ? { ...i, qty: Math.max(0, Math.min(i.maxQty, Number.isFinite(qty) ? Math.floor(qty) : 0)) } : i))
    .filter((i) => i.qty > 0);
}

export function aturHarga(items: readonly BarisSales[], kode: string, harga: number): BarisSales[] {
  const h = Number.isFinite(harga) ? Math.max(0, Math.round(harga)) : 0;
  return items.map((i) => (i.kode === kode ? { ...i, harga: h } : i));
}

export interface Ringkasan {
  totalJual: number;
  wajibSetor: number;
  komisi: number;
  totalQty: number;
  sisaHutang: number;
}

export function ringkas(items: readonly BarisSales[], bayarAwal = 0): Ringkasan {
  let totalJual = 0;
  let wajibSetor = 0;
  let totalQty = 0;
  for (const i of items) {
    totalJual += i.harga * i.qty;
    wajibSetor += i.setorPrice * i.qty;
    totalQty += i.qty;
  }
  return { totalJual, wajibSetor, komisi: totalJual - wajibSetor, totalQty, sisaHutang: Math.max(0, totalJual - Math.max(0, bayarAwal)) };
}

export const komisiBaris = (i: BarisSales) => (i.harga - i.setorPrice) * i.qty;

/** Why the cart may not go on to payment, or null. */
export function cekLanjut(items: readonly BarisSales[]): string | null {
  if (items.length === 0) return 'Keranjang masih kosong';
  const bawah = items.find((i) => i.harga < i.setorPrice);
  if (bawah) return `Harga jual "${bawah.nama}" di bawah harga setor`;
  return null;
}

export function jatuhTempoBawaan(sekarang: Date = new Date()): string {
  const d = new Date(sekarang.getFullYear(), sekarang.getMonth(), sekarang.getDate() + 14);
  return tanggalLokal(d);
}

/** A real calendar date "yyyy-MM-dd", not before today (local). */
export function jatuhTempoSah(teks: string, sekarang: Date = new Date()): boolean {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(teks.trim());
  if (!m) return false;
  const [y, bln, hari] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const d = new Date(y, bln - 1, hari);
  if (d.getFullYear() !== y || d.getMonth() !== bln - 1 || d.getDate() !== hari) return false;
  return teks.trim() >= tanggalLokal(sekarang);
}

export interface IsianBayar {
  items: readonly BarisSales[];
  pelanggan: string;
  metode: MetodeSales;
  bayarAwal: number;
  metodeBayarAwal: MetodeBayarAwal;
  jatuhTempo: string;
  bank: string;
  keterangan: string;
}

export const adalahKredit = (m: MetodeSales) => m === 'TEMPO' || m === 'SEBAGIAN';

/** Why "Proses Transaksi" may not save, or null. Nothing is queued or printed when it answers a reason. */
export function cekPembayaran(s: IsianBayar, sekarang: Date = new Date()): string | null {
  if (s.items.length === 0) return 'Keranjang kosong';
  const { totalJual } = ringkas(s.items);
  if (s.metode === 'SEBAGIAN') {
    if (!(s.bayarAwal > 0)) return 'Bayar awal harus lebih dari 0';
    if (s.bayarAwal > totalJual) return 'Bayar awal melebihi total';
  }
  if (adalahKredit(s.metode) && !jatuhTempoSah(s.jatuhTempo, sekarang)) return PESAN_JATUH_TEMPO;
  return null;
}

export interface TransaksiSales {
  nota: string;
  items: { kode: string; nama: string; harga: number; jumlah: number }[];
  metode: MetodeSales;
  pelanggan: string;
  jatuhTempo?: string;
  bank?: string;
  keterangan?: string;
  bayarAwal?: number;
  metodeBayarAwal?: MetodeBayarAwal;
}

export function bangunTransaksi(s: IsianBayar, nota: string): TransaksiSales {
  const t: TransaksiSales = {
    nota,
    items: s.items.map((i) => ({ kode: i.kode, nama: i.nama, harga: i.harga, jumlah: i.qty })),
    metode: s.metode,
    pelanggan: s.pelanggan.trim() || PELANGGAN_UMUM,
  };
  if (adalahKredit(s.metode)) t.jatuhTempo = s.jatuhTempo.trim();
  if (s.metode === 'TRANSFER') t.bank = s.bank.trim();
  if (s.keterangan.trim()) t.keterangan = s.keterangan.trim();
  if (s.metode === 'SEBAGIAN') {
    t.bayarAwal = s.bayarAwal;
    t.metodeBayarAwal = s.metodeBayarAwal;
  }
  return t;
}

/**
 * The number a new sale proposes. The catalogue's `nextNota` is good for one sale only: offline it is not
 * fetched again, and a second sale proposing it would print a number the server then gives to nobody. Until a
 * fresh catalogue answer brings another, later sales propose none ("").
 */
export function notaUsulan(nextNota: string | null | undefined, terakhirDipakai: string | null | undefined): string {
  const n = (nextNota ?? '').trim();
  if (!n || n === (terakhirDipakai ?? '')) return '';
  return n;
}

/** A return is offered for every recorded sale but those numbered "SN…". */
export const bolehRetur = (nota: string | null | undefined) => !!nota && !nota.startsWith('SN');

export const tampilNota = (nota: string | null | undefined) => (nota && nota.trim() ? nota : BELUM_BERNOMOR);

export interface DataStruk {
  store: { name: string };
  transaction: {
    nota: string;
    kasir: string;
    createdAt: string;
    subtotal: number;
    discount: number;
    tax: number;
    total: number;
    paymentAmount: number;
    kembalian: number;
    pelanggan: string;
    metode: MetodeSales;
    sisaHutang: number | null;
    jatuhTempo: string | null;
  };
  items: { nama: string; qty: number; harga: number }[];
}

export function dataStruk(t: TransaksiSales, o: { namaToko?: string | null; namaUser?: string | null; sekarang?: Date }): DataStruk {
  const total = t.items.reduce((a, i) => a + i.harga * i.jumlah, 0);
  const kredit = adalahKredit(t.metode);
  const dibayar = t.metode === 'TEMPO' ? 0 : t.metode === 'SEBAGIAN' ? (t.bayarAwal ?? 0) : total;
  return {
    store: { name: (o.namaToko ?? '').trim() || 'Toko Retail' },
    transaction: {
      nota: tampilNota(t.nota),
      kasir: ((o.namaUser ?? '').trim() || 'SALES').toUpperCase(),
      createdAt: (o.sekarang ?? new Date()).toISOString(),
      subtotal: total,
      discount: 0,
      tax: 0,
      total,
      paymentAmount: dibayar,
      kembalian: 0,
      pelanggan: t.pelanggan,
      metode: t.metode,
      sisaHutang: kredit ? Math.max(0, total - dibayar) : null,
      jatuhTempo: kredit ? (t.jatuhTempo ?? null) : null,
    },
    items: t.items.map((i) => ({ nama: i.nama, qty: i.jumlah, harga: i.harga })),
  };
}

export interface BarisAntreanSales {
  id: string;
  data: string;
  status: string;
  synced_at: string | null;
  user_id?: string | null;
  user_nama?: string | null;
}

function bacaPayload(data: string): TransaksiSales | null {
  try {
    const v = JSON.parse(data);
    return v && typeof v === 'object' && Array.isArray(v.items) ? (v as TransaksiSales) : null;
  } catch {
    return null;
  }
}

/** The payload's total (Σ harga × jumlah), 0 when it cannot be read. */
export function totalPayload(data: string): number {
  const p = bacaPayload(data);
  if (!p) return 0;
  return p.items.reduce((a, i) => a + (Number(i.harga) || 0) * (Number(i.jumlah) || 0), 0);
}

/**
 * What of the catalogue's stock is still his to sell: the catalogue does not know the sales this device has not
 * sent yet, nor those sent after it was fetched.
 */
export function stokTersisa(stokKatalog: number, kode: string, rows: readonly BarisAntreanSales[], katalogPada: number): number {
  let dipakai = 0;
  for (const r of rows) {
    if (r.status === 'DEAD') continue;
    if (r.status === 'SYNCED') {
      const t = r.synced_at ? Date.parse(r.synced_at) : NaN;
      if (!(Number.isFinite(t) && t > katalogPada)) continue;
    }
    const p = bacaPayload(r.data);
    for (const i of p?.items ?? []) if (i.kode === kode) dipakai += Number(i.jumlah) || 0;
  }
  return Math.max(0, stokKatalog - dipakai);
}

/** Whether this session may send the row: a row goes out only under its own user's session (old rows carry none). */
export const bolehDikirimSesi = (row: Pick<BarisAntreanSales, 'user_id'>, penggunaId: string | null | undefined) =>
  !row.user_id || row.user_id === (penggunaId ?? '');

export function menungguPengguna(row: Pick<BarisAntreanSales, 'user_id' | 'user_nama'>, penggunaId: string | null | undefined): string | null {
  if (bolehDikirimSesi(row, penggunaId)) return null;
  return `Menunggu ${(row.user_nama ?? '').trim() || 'pengguna lain'} masuk`;
}

export type HasilSimpan = { jenis: 'sukses' | 'galat' | 'info'; pesan: string };

/** The toast after a saved sale, judged by this sale's own row after the immediate send. */
export function pesanSetelahSimpan(online: boolean, statusBarisIni: string | null | undefined): HasilSimpan {
  if (!online) return { jenis: 'info', pesan: 'Transaksi tersimpan (offline — akan disinkronkan nanti)' };
  if (statusBarisIni === 'FAILED' || statusBarisIni === 'DEAD')
    return { jenis: 'galat', pesan: 'Transaksi tersimpan tapi gagal disinkronkan — cek Riwayat' };
  return { jenis: 'sukses', pesan: 'Transaksi tersimpan' };
}

const angkaQty = (n: number) => String(Math.round(n * 1000) / 1000).replace('.', ',');

/** Why a return of `qty` may not go out, or null: at most what was sold less what is already back. */
export function cekRetur(qty: number, jumlah: number, sudahRetur: number): string | null {
  if (!(qty > 0)) return 'Jumlah retur harus lebih dari 0';
  const maks = Math.max(0, jumlah - sudahRetur);
  if (qty > maks) return `Maksimal ${angkaQty(maks)} bisa diretur`;
  return null;
}

// ---- report values ----

const POLOS = new Set(['totalTransaksi', 'totalItem', 'totalVarian', 'transactionCount', 'jumlahTransaksi']);
const UANG =
  /total|omset|omzet|revenue|profit|laba|nilai|setor|komisi|modal|pendapatan|cash|expense|pengeluaran|harga|aset|asset|biaya/i;
const TANGGAL = /tanggal|tgl|date|tempo/i;

const dua = (n: number) => String(n).padStart(2, '0');

/** "dd/MM/yyyy": a date-only text as the calendar date it names; a time as its local date; else the text. */
export function formatTanggal(teks: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(teks.trim());
  if (m) return `${m[3]}/${m[2]}/${m[1]}`;
  if (!/^\d{4}-\d{2}-\d{2}[T ]/.test(teks.trim())) return teks;
  const d = new Date(teks);
  if (Number.isNaN(d.getTime())) return teks;
  return `${dua(d.getDate())}/${dua(d.getMonth() + 1)}/${d.getFullYear()}`;
}

export function formatReportValue(value: unknown, field: string, opsi: { jumlahSebagaiQty?: boolean } = {}): string | null {
  if (value === null || value === undefined || value === '') return '-';
  if (typeof value === 'boolean') return value ? 'Ya' : 'Tidak';
  const angka = typeof value === 'number' ? Number.isFinite(value) : typeof value === 'string' && /^-?\d+$/.test(value);
  if (angka) {
    const teks = String(value);
    if (POLOS.has(field)) return teks;
    if (field === 'jumlah') return opsi.jumlahSebagaiQty ? teks : formatCurrency(Number(value));
    if (UANG.test(field)) return formatCurrency(Number(value));
    return teks;
  }
  if (typeof value === 'string') return TANGGAL.test(field) ? formatTanggal(value) : value;
  return null;
}

export function labelize(field: string): string {
  const t = field.replace(/([A-Z])/g, ' $1').replace(/[_-]/g, ' ').trim();
  return t.charAt(0).toUpperCase() + t.slice(1);
}

/** Whether a table column is right-aligned: every row's value missing, a number or numeric text. */
export function kolomAngka(rows: readonly Record<string, unknown>[], kolom: string): boolean {
  return rows.every((r) => {
    const v = r[kolom];
    return v === null || v === undefined || v === '' || typeof v === 'number' || (typeof v === 'string' && /^-?\d+(\.\d+)?$/.test(v));
  });
}

export interface BagianLaporan {
  nilai: { label: string; teks: string }[];
  kartu: { judul: string; nilai: { label: string; teks: string }[] }[];
  tabel: { judul: string; jumlah: number; kolom: string[]; baris: Record<string, unknown>[] }[];
}

/** Splits a report answer into its plain values, its nested cards and its tables (at most 50 rows each). */
export function susunLaporan(jawaban: unknown, opsi: { jumlahSebagaiQty?: boolean } = {}): BagianLaporan {
  const out: BagianLaporan = { nilai: [], kartu: [], tabel: [] };
  if (!jawaban || typeof jawaban !== 'object' || Array.isArray(jawaban)) return out;
  for (const [k, v] of Object.entries(jawaban as Record<string, unknown>)) {
    if (Array.isArray(v)) {
      if (!v.length) continue;
      const baris = v.filter((r): r is Record<string, unknown> => !!r && typeof r === 'object' && !Array.isArray(r)).slice(0, 50);
      const kolom: string[] = [];
      for (const r of baris)
        for (const [kk, vv] of Object.entries(r)) if (!kolom.includes(kk) && formatReportValue(vv, kk, opsi) !== null) kolom.push(kk);
      out.tabel.push({ judul: `${labelize(k)} (${v.length})`, jumlah: v.length, kolom, baris });
    } else if (v && typeof v === 'object') {
      const nilai = Object.entries(v as Record<string, unknown>)
        .map(([kk, vv]) => ({ label: labelize(kk), teks: formatReportValue(vv, kk, opsi) }))
        .filter((x): x is { label: string; teks: string } => x.teks !== null);
      if (nilai.length) out.kartu.push({ judul: labelize(k), nilai });
    } else {
      const teks = formatReportValue(v, k, opsi);
      if (teks !== null) out.nilai.push({ label: labelize(k), teks });
    }
  }
  return out;
}

export const laporanKosong = (b: BagianLaporan) => !b.nilai.length && !b.kartu.length && !b.tabel.length;
