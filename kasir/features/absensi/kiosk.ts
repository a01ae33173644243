// The kiosk's state machine and its pure rules: one employee at a time goes from the idle screen through their
// code, PIN and (when the store asks for it) a face photo to the punch and its result.
import { adalahApiError, adalahNetworkError } from '@/lib/api';

export const PANJANG_PIN = 6;
export const BATAS_DIAM_MS = 30_000;
export const JEDA_HASIL_MS = 6_000;
export const PANJANG_KODE_MAKS = 100;

export interface KaryawanKiosk {
  userId: string;
  nama: string;
  jabatan?: string | null;
  pinAktif: boolean;
  next: 'IN' | 'OUT';
  sejak?: string | null;
  lupaPulang?: boolean;
}

export interface HasilAbsen {
  nama: string;
  arah: 'IN' | 'OUT';
  waktu: string;
  masuk?: string | null;
  sesiLupaDitutup?: boolean;
}

export type KeadaanKiosk =
  | { tahap: 'siaga' }
  | { tahap: 'kode'; kode: string; memuat: boolean; galat: string | null }
  | { tahap: 'pin'; karyawan: KaryawanKiosk; pin: string; galat: string | null; fotoUri: string | null }
  | { tahap: 'foto'; karyawan: KaryawanKiosk; pin: string }
  | { tahap: 'kirim'; karyawan: KaryawanKiosk; pin: string; fotoUri: string | null }
  | { tahap: 'hasil'; hasil: HasilAbsen }
  | { tahap: 'galat'; judul: string; pesan: string };

export type AksiKiosk =
  | { type: 'BATAL' }
  | { type: 'MULAI' }
  | { type: 'KODE'; kode: string }
  | { type: 'IDENTIFIKASI' }
  | { type: 'IDENTIFIKASI_OK'; karyawan: KaryawanKiosk }
  | { type: 'IDENTIFIKASI_GAGAL'; pesan: string }
  | { type: 'PIN_DIGIT'; digit: string }
  | { type: 'PIN_HAPUS' }
  | { type: 'PIN_SELESAI'; perluFoto: boolean }
  | { type: 'FOTO_OK'; uri: string }
  | { type: 'FOTO_GAGAL'; pesan: string }
  | { type: 'KIRIM_OK'; hasil: HasilAbsen }
  | { type: 'KIRIM_GAGAL'; kode?: string; pesan: string };

export const AWAL: KeadaanKiosk = { tahap: 'siaga' };

export function arahSetelahGalat(kode: string | undefined): 'pin' | 'foto' | 'akhir' {
  if (kode === 'PIN_WRONG') return 'pin';
  if (kode === 'PHOTO_REQUIRED' || kode === 'PHOTO_INVALID' || kode === 'PHOTO_TOO_LARGE') return 'foto';
  return 'akhir';
}

const JUDUL: Record<string, string> = {
  PIN_LOCKED: 'PIN terkunci',
  TERMINAL_PAUSED: 'Terminal dijeda',
  OUTSIDE_GEOFENCE: 'Di luar lokasi toko',
  LOCATION_REQUIRED: 'Lokasi tidak terbaca',
  DOUBLE_PUNCH: 'Absen sudah tercatat',
  STATE_CHANGED: 'Status absen berubah',
  STORE_LOCKED: 'Toko sedang terkunci',
  NETWORK: 'Tidak ada koneksi',
  KAMERA: 'Kamera tidak bisa dipakai',
};

export function judulGalat(kode: string | undefined): string {
  return kode !== undefined && Object.prototype.hasOwnProperty.call(JUDUL, kode) ? JUDUL[kode] : 'Absen gagal';
}

export function kurangiKiosk(s: KeadaanKiosk, a: AksiKiosk): KeadaanKiosk {
  switch (a.type) {
    case 'BATAL':
      return AWAL;
    case 'MULAI':
      return s.tahap === 'siaga' ? { tahap: 'kode', kode: '', memuat: false, galat: null } : s;
    case 'KODE':
      return s.tahap === 'kode' && !s.memuat ? { ...s, kode: a.kode.slice(0, PANJANG_KODE_MAKS), galat: null } : s;
    case 'IDENTIFIKASI':
      return s.tahap === 'kode' && !s.memuat && s.kode.trim() !== '' ? { ...s, memuat: true, galat: null } : s;
    case 'IDENTIFIKASI_OK':
      return s.tahap === 'kode' && s.memuat ? { tahap: 'pin', karyawan: a.karyawan, pin: '', galat: null, fotoUri: null } : s;
    case 'IDENTIFIKASI_GAGAL':
      return s.tahap === 'kode' && s.memuat ? { ...s, memuat: false, galat: a.pesan } : s;
    case 'PIN_DIGIT':
      if (s.tahap !== 'pin' || !s.karyawan.pinAktif || s.pin.length >= PANJANG_PIN) return s;
      return /^[0-9]$/.test(a.digit) ? { ...s, pin: s.pin + a.digit, galat: null } : s;
    case 'PIN_HAPUS':
      return s.tahap === 'pin' ? { ...s, pin: s.pin.slice(0, -1) } : s;
    case 'PIN_SELESAI':
      if (s.tahap !== 'pin' || s.pin.length !== PANJANG_PIN) return s;
      if (a.perluFoto && !s.fotoUri) return { tahap: 'foto', karyawan: s.karyawan, pin: s.pin };
      return { tahap: 'kirim', karyawan: s.karyawan, pin: s.pin, fotoUri: s.fotoUri };
    case 'FOTO_OK':
      return s.tahap === 'foto' ? { tahap: 'kirim', karyawan: s.karyawan, pin: s.pin, fotoUri: a.uri } : s;
    case 'FOTO_GAGAL':
      return s.tahap === 'foto' ? { tahap: 'galat', judul: 'Kamera tidak bisa dipakai', pesan: a.pesan } : s;
    case 'KIRIM_OK':
      return s.tahap === 'kirim' ? { tahap: 'hasil', hasil: a.hasil } : s;
    case 'KIRIM_GAGAL': {
      if (s.tahap !== 'kirim') return s;
      const arah = arahSetelahGalat(a.kode);
      if (arah === 'pin') return { tahap: 'pin', karyawan: s.karyawan, pin: '', galat: a.pesan, fotoUri: s.fotoUri };
      if (arah === 'foto') return { tahap: 'foto', karyawan: s.karyawan, pin: s.pin };
      return { tahap: 'galat', judul: judulGalat(a.kode), pesan: a.pesan };
    }
    default:
      return s;
  }
}

export function fotoDalam(s: KeadaanKiosk): string | null {
  return s.tahap === 'pin' || s.tahap === 'kirim' ? s.fotoUri : null;
}

export function bolehKembaliSaatDiam(s: KeadaanKiosk): boolean {
  return s.tahap !== 'siaga' && s.tahap !== 'kirim';
}

/** Server clock minus device clock, taking the request's midpoint as the moment the server read its clock. */
export function selisihJamServer(serverIso: unknown, sebelum: number, sesudah: number): number {
  const t = typeof serverIso === 'string' ? Date.parse(serverIso) : NaN;
  if (!Number.isFinite(t)) return 0;
  return Math.round(t - (sebelum + sesudah) / 2);
}

/** "<h>j <m>m" between a check-in and a later time; none when the check-in is missing or lies after it. */
export function durasiTeks(masukIso: string | null | undefined, waktuIso: string): string | null {
  if (!masukIso) return null;
  const a = Date.parse(masukIso);
  const b = Date.parse(waktuIso);
  if (!Number.isFinite(a) || !Number.isFinite(b) || a > b) return null;
  const menit = Math.floor((b - a) / 60_000);
  return `${Math.floor(menit / 60)}j ${menit % 60}m`;
}

export function adalahTerminalMati(e: unknown): boolean {
  return adalahApiError(e) && (e.code === 'TERMINAL_REVOKED' || e.code === 'TERMINAL_UNKNOWN');
}

export const PESAN_TERMINAL_PUTUS = 'Terminal tidak tersambung ke server. Periksa Wi-Fi/kuota lalu coba lagi.';

/** A failed kiosk request as the code and message the state machine takes. */
export function petakanGalat(e: unknown): { kode?: string; pesan: string } {
  if (adalahNetworkError(e)) return { kode: 'NETWORK', pesan: PESAN_TERMINAL_PUTUS };
  if (adalahApiError(e)) return { kode: e.code, pesan: e.message };
  const m = e instanceof Error ? e.message : '';
  return { pesan: m || 'Terjadi kesalahan.' };
}
