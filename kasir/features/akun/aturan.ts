// Rules of the store selection and profile screens, apart from the screens.

export interface TokoSaya {
  id: string;
  name: string;
  role: string;
  jabatan?: string | null;
}

export const PESAN_GAGAL_MUAT_TOKO = 'Gagal memuat daftar toko. Periksa koneksi internet.';

/** Creation is offered to an account without stores and to the owner of at least one. */
export function bolehBuatToko(toko: readonly TokoSaya[] | null | undefined): boolean {
  if (!toko) return false;
  return toko.length === 0 || toko.some((t) => t.role === 'OWNER');
}

export function inisialToko(nama: string): string {
  const t = nama.trim();
  return t ? Array.from(t)[0]!.toUpperCase() : '?';
}

export function labelPeran(t: TokoSaya): string {
  return t.jabatan?.trim() ? t.jabatan : t.role;
}

export function judulPilihToko(adaAktif: boolean): string {
  return adaAktif ? 'Ganti Toko' : 'Pilih Toko';
}

export function barisSapa(o: { adaAktif: boolean; namaToko: string | null; namaUser: string | null | undefined }): string {
  if (o.adaAktif) return `Toko aktif: ${o.namaToko || '-'}. Pilih toko tujuan.`;
  return `Halo, ${o.namaUser?.trim() || 'User'}! Pilih toko untuk mulai bekerja.`;
}

/** The "Sinkronkan Dulu" text for a refused switch; without an active store, the error's own message. */
export function pesanSinkronkanDulu(e: { belumTerkirim?: number; message?: string }, aktif: { id: string | null; nama: string | null }): string {
  if (!aktif.id) return e.message ?? '';
  return `Masih ada ${e.belumTerkirim ?? 0} transaksi toko ${aktif.nama || 'ini'} yang belum terkirim ke server. Kirim dulu lewat Pengaturan → Perbarui Data dari Server (butuh internet), lalu ganti toko — transaksi itu tidak boleh terbukukan ke toko yang salah.`;
}

export function adalahDataTokoLain(e: unknown): e is { name: 'DataTokoLainBelumTerkirim'; belumTerkirim: number; message: string } {
  return (e as { name?: unknown } | null)?.name === 'DataTokoLainBelumTerkirim';
}

// ---- profile ----

export interface Profil {
  nama?: string | null;
  nohp?: string | null;
  alamat?: string | null;
  tgllahir?: string | null;
  username?: string | null;
  jabatan?: string | null;
  email?: string | null;
}

export interface FormProfil {
  nama: string;
  nohp: string;
  alamat: string;
  tgllahir: string;
}

export function formDariProfil(p: Profil | null | undefined): FormProfil {
  const t = (v: unknown) => (typeof v === 'string' ? v : '');
  return { nama: t(p?.nama), nohp: t(p?.nohp), alamat: t(p?.alamat), tgllahir: t(p?.tgllahir) };
}

/** What "Simpan Profil" sends: the name trimmed, empty fields as null. */
export function isianProfil(f: FormProfil): { nama: string; nohp: string | null; alamat: string | null; tgllahir: string | null } {
  return {
    nama: f.nama.trim(),
    nohp: f.nohp.trim() || null,
    alamat: f.alamat.trim() || null,
    tgllahir: f.tgllahir || null,
  };
}

export function subjudulProfil(p: Profil | null | undefined): string | undefined {
  const u = p?.username?.trim() ?? '';
  const j = p?.jabatan?.trim() ?? '';
  if (!u && !j) return undefined;
  return j ? (u ? `${u} · ${j}` : j) : u;
}

export const PANJANG_PASSWORD_BARU = 6;

export function bolehUbahPassword(lama: string, baru: string, ulang: string, sibuk: boolean): boolean {
  return lama !== '' && baru.length >= PANJANG_PASSWORD_BARU && ulang === baru && !sibuk;
}

export function galatUlangPassword(baru: string, ulang: string): string | null {
  return ulang !== '' && ulang !== baru ? 'Tidak sama dengan password baru' : null;
}
