// What the sign-in screens allow and say, apart from the screens.
import { adalahApiError, adalahNetworkError } from '@/lib/api/errors';

export const PANJANG_PASSWORD_DAFTAR = 8;
export const PESAN_PASSWORD_PENDEK = 'Password minimal 8 karakter';

export function bolehMasuk(email: string, password: string): boolean {
  return email.trim() !== '' && password.trim() !== '';
}

export function bolehDaftar(nama: string, email: string, password: string): boolean {
  return nama.trim() !== '' && email.trim() !== '' && password !== '';
}

/** The screen's own refusal before anything is sent, or null when the registration may go. */
export function galatDaftar(password: string): string | null {
  return password.length < PANJANG_PASSWORD_DAFTAR ? PESAN_PASSWORD_PENDEK : null;
}

/** The pairing field keeps digits only, at most six. */
export function kodePasang(teks: string): string {
  return teks.replace(/\D/g, '').slice(0, 6);
}

export function bolehPasang(kode: string, sibuk: boolean): boolean {
  return /^\d{6}$/.test(kode) && !sibuk;
}

export function pesanGagalPasang(e: unknown): string {
  if (adalahNetworkError(e)) return 'Perangkat tidak tersambung ke server. Periksa Wi-Fi/kuota lalu coba lagi.';
  if (adalahApiError(e) && (e as Error).message) return (e as Error).message;
  return 'Gagal memasangkan terminal.';
}
