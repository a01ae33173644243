// The supplier form's body and the list's initials, apart from React.
import type { DataSupplier } from './tipe';

export interface FormSupplier {
  nama: string;
  nohp: string;
  alamat: string;
}

export function isianSupplier(v: FormSupplier) {
  const t = (s: string) => (s.trim() === '' ? null : s.trim());
  return { nama: v.nama.trim(), nohp: t(v.nohp), alamat: t(v.alamat) };
}

export const inisialSupplier = (s: Pick<DataSupplier, 'kode' | 'nama'>) => (s.nama || s.kode || '').trim().slice(0, 2).toUpperCase();
