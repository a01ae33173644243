// The payment, device and selling-mode settings as plain rules: what each card says, what each form sends,
// and which delete needs the retyped name.
import { statusLaci } from './laci';

export type Metode = { no: number; nama: string };
export type Rekening = { no: number; bank: string; norek: string; nama: string; kode: string };
export type TipeHarga = { kode: string; nama: string; keterangan?: string | null; usageCount?: number };
export type JawabanPembayaran = { methods?: Metode[]; accounts?: Rekening[]; priceTypes?: TipeHarga[]; can?: { edit?: boolean } };

export type JenisForm = 'metode' | 'rekening' | 'tipe';
export type FormBayar = { jenis: JenisForm; ubah: boolean; no?: number; nama: string; bank: string; norek: string; kode: string; keterangan: string };

export const formKosong = (jenis: JenisForm): FormBayar => ({ jenis, ubah: false, nama: '', bank: '', norek: '', kode: '', keterangan: '' });

export const judulForm = (f: FormBayar) =>
  f.jenis === 'metode' ? 'Metode pembayaran baru' : f.jenis === 'rekening' ? (f.ubah ? 'Ubah rekening' : 'Rekening baru') : f.ubah ? 'Ubah tipe harga' : 'Tipe harga baru';

export function bolehKirimForm(f: FormBayar): boolean {
  if (!f.nama.trim()) return false;
  if (f.jenis === 'rekening') return Boolean(f.bank.trim() && f.norek.trim());
  if (f.jenis === 'tipe') return Boolean(f.kode.trim());
  return true;
}

/** The intent and fields one form sends. */
export function isianForm(f: FormBayar): { intent: string; fields: Record<string, unknown> } {
  if (f.jenis === 'metode') return { intent: 'add_method', fields: { nama: f.nama.trim() } };
  if (f.jenis === 'rekening')
    return {
      intent: f.ubah ? 'edit_account' : 'add_account',
      fields: { ...(f.ubah ? { no: f.no } : {}), bank: f.bank.trim(), norek: f.norek.trim(), nama: f.nama.trim(), kode: f.kode.trim() },
    };
  return {
    intent: f.ubah ? 'edit_price_type' : 'add_price_type',
    fields: { kode: f.kode.trim().toUpperCase(), nama: f.nama.trim(), keterangan: f.keterangan.trim() },
  };
}

export const barisRekening = (r: Rekening) => [`${r.bank} · ${r.norek}`, `a.n. ${r.nama} · kode ${r.kode}`] as const;
export const barisTipe = (t: TipeHarga) => [`${t.nama} (${t.kode})`, `${t.keterangan?.trim() || '—'} · dipakai ${t.usageCount ?? 0} barang`] as const;

export const pesanTanyaTipe = (t: TipeHarga) =>
  (t.usageCount ?? 0) > 0
    ? `${t.usageCount} barang punya harga khusus tipe ini — ikut terhapus. Anda akan diminta mengetik ulang kodenya.`
    : `${t.nama} tidak dipakai barang mana pun.`;

// ---- devices ----

export type Perangkat = {
  deviceId: string;
  seatNo: number;
  label?: string | null;
  platform?: string | null;
  pendingCount?: number;
  lastSeenAt?: string | null;
  claimedAt?: string | null;
};
export type JawabanPerangkat = {
  lockEnabled?: boolean;
  used?: number;
  limit?: number;
  devices?: Perangkat[];
  cashDrawerEnabled?: boolean;
  sesiLaciTerbuka?: number;
};

const namaPerangkat = (p: Perangkat) => p.label?.trim() || p.platform?.trim() || p.deviceId;
/** What the owner retypes to release a device with queued sales: its label, else its id. */
export const pembandingPerangkat = (p: Perangkat) => p.label?.trim() || p.deviceId;

const dua = (n: number) => String(n).padStart(2, '0');
function waktu(iso: string | null | undefined, jam: boolean): string {
  const d = iso ? new Date(iso) : null;
  if (!d || Number.isNaN(d.getTime())) return '—';
  const t = `${dua(d.getDate())}/${dua(d.getMonth() + 1)}/${d.getFullYear()}`;
  return jam ? `${t} ${dua(d.getHours())}:${dua(d.getMinutes())}` : t;
}

export const judulPerangkat = (p: Perangkat) => `#${p.seatNo} · ${namaPerangkat(p)}`;
export const keteranganPerangkat = (p: Perangkat) => `Terakhir terlihat ${waktu(p.lastSeenAt, true)} · klaim ${waktu(p.claimedAt, false)}`;

export const pesanTanyaLepas = (p: Perangkat) =>
  (p.pendingCount ?? 0) > 0
    ? `${p.pendingCount} transaksi di perangkat itu BELUM terkirim — bisa hilang. Anda akan diminta mengetik ulang labelnya.`
    : `${p.label?.trim() || p.deviceId} tidak bisa membuka kasir sampai mengklaim kursi lagi.`;

// ---- selling modes ----

export type CaraBerjualan = {
  bolehUbah?: boolean;
  jualBarang?: boolean;
  jualJasa?: boolean;
  punyaLayanan?: boolean;
  layananTerjadwal?: boolean;
  layananMejaMode?: 'OFF' | 'COUNTER' | 'MEJA' | string;
  laciKasirAktif?: boolean;
  salesLapanganAktif?: boolean;
  salesFakturAktif?: boolean;
  absensiAktif?: boolean;
};

const NAMA_MODE_MEJA: Record<string, string> = { OFF: 'Tidak dipakai', COUNTER: 'Pesanan counter', MEJA: 'Bill meja' };

export type BarisHub = { key: string; judul: string; ringkas: string; rute: string };

/** The rows of "Sub-bagian" with their summaries; the drawer falls back on the user's submenu flag. */
export function barisHubLayanan(c: CaraBerjualan, submenuLaci?: boolean | null): BarisHub[] {
  const out: BarisHub[] = [];
  out.push({
    key: 'meja',
    judul: 'Layanan Meja',
    ringkas: `${NAMA_MODE_MEJA[c.layananMejaMode ?? 'OFF'] ?? NAMA_MODE_MEJA.OFF} — mode pesanan, daftar meja & area`,
    rute: '/(app)/settings-layanan-meja',
  });
  out.push({
    key: 'jasa',
    judul: 'Layanan Jasa',
    ringkas: `${c.jualJasa || c.punyaLayanan ? 'Aktif' : 'Nonaktif'} — jual jasa, talent, preset & fee`,
    rute: '/(app)/settings-layanan-jasa',
  });
  const laci = statusLaci(c.laciKasirAktif, submenuLaci);
  out.push({
    key: 'laci',
    judul: 'Laci Kasir',
    ringkas: `${laci === 'AKTIF' ? 'Aktif' : laci === 'NONAKTIF' ? 'Nonaktif' : 'Sesi laci per perangkat'} — sesi laci & rekonsiliasi kas`,
    rute: '/(app)/settings-laci',
  });
  if (c.jualBarang !== false || c.salesLapanganAktif) {
    const faktur = typeof c.salesFakturAktif === 'boolean' ? (c.salesFakturAktif ? ' · Faktur aktif' : ' · Faktur nonaktif') : '';
    out.push({
      key: 'sales',
      judul: 'Layanan Sales',
      ringkas: `${c.salesLapanganAktif ? 'Lapangan aktif' : 'Lapangan nonaktif'}${faktur} — salesman keliling & faktur B2B`,
      rute: '/(app)/settings-layanan-sales',
    });
  }
  const absen = typeof c.absensiAktif === 'boolean' ? (c.absensiAktif ? 'Aktif' : 'Nonaktif') : 'Shift, jadwal, lokasi & terminal';
  out.push({ key: 'absensi', judul: 'Absensi', ringkas: `${absen} — shift, jadwal, lokasi & terminal`, rute: '/(app)/shifts' });
  return out;
}
