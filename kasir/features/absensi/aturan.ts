// Pure rules of the attendance settings screens and the own check-in.

export const RADIUS_AWAL = 100;
export const BATAS_JADWAL_AWAL = 60;

export const MODE_LOKASI = [
  { value: 'ENFORCE', label: 'Wajib di lokasi toko' },
  { value: 'RECORD', label: 'Catat lokasi saja (tablet tanpa GPS)' },
  { value: 'OFF', label: 'Tanpa lokasi' },
] as const;

/** The radius sent: the typed whole metres, 100 when the field is empty. */
export function radiusDariIsian(teks: string): number {
  const t = teks.replace(/\D/g, '');
  return t === '' ? RADIUS_AWAL : Number(t);
}

/** What the PIN field keeps of a typed text: digits only, at most six. */
export const isianPin = (teks: string) => teks.replace(/\D/g, '').slice(0, 6);
export const bolehSimpanPin = (pin: string) => /^\d{6}$/.test(pin);

/** Indonesian day, short month, hours and minutes; "—" for none. */
export function waktuSingkat(iso: string | null | undefined): string {
  const t = iso ? Date.parse(iso) : NaN;
  if (!Number.isFinite(t)) return '—';
  const d = new Date(t);
  const tgl = d.toLocaleDateString('id-ID', { day: 'numeric', month: 'short' });
  const jam = d.toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit', hour12: false }).replace('.', ':');
  return `${tgl} ${jam}`;
}

export interface TerminalAbsen {
  id: string;
  label: string;
  status: string;
  deviceLabel?: string | null;
  lastSeenAt?: string | null;
  pairCodeExpiresAt?: string | null;
  locationMode: string;
}

/** What a terminal card shows: its state, the line under it and its main button. */
export function kartuTerminal(t: TerminalAbsen, kini: number): { status: string; baris: string; tombol: 'Pindahkan' | 'Kode baru'; terpasang: boolean } {
  if (t.status === 'ACTIVE')
    return { status: 'Aktif', baris: `${t.deviceLabel || 'Perangkat'} · terlihat ${waktuSingkat(t.lastSeenAt)}`, tombol: 'Pindahkan', terpasang: true };
  const batas = t.pairCodeExpiresAt ? Date.parse(t.pairCodeExpiresAt) : NaN;
  const berlaku = Number.isFinite(batas) && batas > kini;
  return { status: 'Belum dipasang', baris: berlaku ? `Kode berlaku s.d. ${waktuSingkat(t.pairCodeExpiresAt)}` : 'Kode kedaluwarsa', tombol: 'Kode baru', terpasang: false };
}

export const terminalTerlihat = (list: TerminalAbsen[]) => list.filter((t) => t.status !== 'REVOKED');

/** "<h>j <m>m" since a check-in; a device clock behind the server never shows less than "0j 0m". */
export function lamaBekerja(checkInIso: string, kini: number): string {
  const t = Date.parse(checkInIso);
  const menit = Number.isFinite(t) ? Math.max(0, Math.floor((kini - t) / 60_000)) : 0;
  return `${Math.floor(menit / 60)}j ${menit % 60}m`;
}

export function petunjukAbsensi(a: { aktif: boolean; eksplisit: boolean | null }): string {
  if (a.eksplisit === null)
    return a.aktif ? 'Otomatis aktif: toko sudah punya shift, jadwal, atau catatan absen.' : 'Otomatis nonaktif sampai ada shift atau jadwal. Menu Absensi & Lap. Kehadiran tersembunyi.';
  return a.aktif ? 'Diaktifkan pengelola toko.' : 'Dinonaktifkan: menu Absensi & Lap. Kehadiran tersembunyi; catatan tetap aman.';
}

export const pesanGagal = (e: unknown, cadangan = 'Gagal memproses') => (e instanceof Error && e.message ? e.message : cadangan);
