// The customer form's e-mail rule and how the loyalty report's figures are read.

export function emailSah(email: string): boolean {
  const t = email.trim();
  return t === '' || /^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(t);
}

// The report sends numbers or numeric text; anything else counts as nothing.
export function angkaLoyalitas(v: unknown): number {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v.trim());
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

export interface IsianPelanggan {
  nama: string;
  nohp: string;
  alamat: string;
  email: string;
  kodeTipeHarga: string | null;
  aktif: boolean;
}

export interface BarisPelanggan {
  kode: string;
  nama: string;
  nohp?: string | null;
  alamat?: string | null;
  email?: string | null;
  kodeTipeHarga?: string | null;
  status?: string | null;
  tgldaftar?: string | null;
}

export const PELANGGAN_KOSONG: IsianPelanggan = { nama: '', nohp: '', alamat: '', email: '', kodeTipeHarga: null, aktif: true };

// The select's "standard" entry stands for no price type at all.
export const TIPE_STANDAR = 'standard';

export function isianDariPelanggan(c: BarisPelanggan | null | undefined): IsianPelanggan {
  if (!c) return PELANGGAN_KOSONG;
  return {
    nama: c.nama ?? '',
    nohp: c.nohp ?? '',
    alamat: c.alamat ?? '',
    email: c.email ?? '',
    kodeTipeHarga: c.kodeTipeHarga ?? null,
    aktif: c.status !== 'Non-Aktif',
  };
}

export function validasiPelanggan(v: IsianPelanggan): Record<string, string | undefined> {
  return {
    nama: v.nama.trim() === '' ? 'Wajib diisi' : undefined,
    email: emailSah(v.email) ? undefined : 'Format email tidak valid',
  };
}

const atauNull = (t: string) => (t.trim() === '' ? null : t.trim());

export function bodyPelanggan(v: IsianPelanggan) {
  return {
    nama: v.nama.trim(),
    nohp: v.nohp,
    alamat: atauNull(v.alamat),
    email: atauNull(v.email),
    kodeTipeHarga: v.kodeTipeHarga === TIPE_STANDAR ? null : v.kodeTipeHarga,
    status: v.aktif ? 'Aktif' : 'Non-Aktif',
  };
}

export function inisialPelanggan(nama?: string | null, kode?: string | null): string {
  return (String(nama ?? '').trim() || String(kode ?? '')).slice(0, 2).toUpperCase();
}
