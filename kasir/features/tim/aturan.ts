// Roles and team accounts: the role code as typed, the levels' labels, the account form's rules and body.
import type { Galat } from '@/components/templates';

export type Jabatan = { kode: string; nama: string; userCount: number };
export type DetailJabatan = { kode?: string; nama: string; levels: Record<string, number>; modules: { slug: string; label: string }[] };
export type Posisi = { kode: string; nama: string };
export type BarisPengguna = { username: string; nama: string; jabatan: string | null; nohp: string | null; tglaktif: string | null };
export type HalamanPengguna = { users: BarisPengguna[]; total: number; page: number; totalPages: number; canManage: boolean; positions: Posisi[] };

export const LEVEL_AKSES = ['Tidak ada', 'Baca', 'Tambah', 'Ubah', 'Hapus', 'Penuh'] as const;
export const opsiLevel = () => LEVEL_AKSES.map((l, i) => ({ value: String(i), label: `${i} · ${l}` }));

/** A role code as typed: upper case, at most 20 of A–Z, 0–9 and "_". */
export const ketikKodeJabatan = (t: string) => t.toUpperCase().replace(/[^A-Z0-9_]/g, '').slice(0, 20);

export const bolehHapusJabatan = (j: Jabatan) => j.userCount === 0 && j.kode.toUpperCase() !== 'OWNER';

/** Every module's level, a missing one as 0: the whole map is sent, unchanged levels too. */
export function petaLevel(d: DetailJabatan, ubahan: Record<string, number>): Record<string, number> {
  return Object.fromEntries(d.modules.map((m) => [m.slug, ubahan[m.slug] ?? d.levels[m.slug] ?? 0]));
}

export type IsianAkun = { username: string; nama: string; jabatan: string | null; password: string; nohp: string; alamat: string };

export function validasiAkun(membuat: boolean) {
  return (v: IsianAkun): Galat => {
    const g: Galat = {};
    if (membuat && !v.username.trim()) g.username = 'Wajib diisi';
    if (!v.nama.trim()) g.nama = 'Wajib diisi';
    if (!v.jabatan) g.jabatan = 'Jabatan wajib dipilih';
    if (membuat && !v.password) g.password = 'Wajib diisi';
    else if ((membuat || v.password) && v.password.length < 6) g.password = 'Password minimal 6 karakter';
    return g;
  };
}

const atauNull = (s: string) => (s.trim() ? s.trim() : null);

export function isianAkun(v: IsianAkun, membuat: boolean) {
  return {
    ...(membuat ? { username: v.username.trim() } : {}),
    nama: v.nama.trim(),
    jabatan: v.jabatan,
    nohp: atauNull(v.nohp),
    alamat: atauNull(v.alamat),
    password: v.password ? v.password : null,
  };
}

export function inisialPengguna(nama: string | null | undefined, username: string): string {
  return ((nama ?? '').trim() || username).slice(0, 2).toUpperCase();
}

/** The list's page from the server's answer: more pages while page is below totalPages. */
export function halamanPengguna(h: HalamanPengguna) {
  return { ...h, rows: h.users ?? [], total: h.total ?? 0, hasMore: (h.page ?? 1) < (h.totalPages ?? 0) };
}
