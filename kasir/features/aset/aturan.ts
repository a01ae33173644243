// Business assets on the page: money arrives as decimal texts ("1500000.00"), a page holds 30 rows.
import { tanggalLokal, tanggalSingkat } from '@/lib/format';

export const UKURAN_HALAMAN_ASET = 30;

export type StatusAset = 'AKTIF' | 'PERBAIKAN' | 'DILEPAS';
export type AsetUsaha = {
  id: string;
  kode: string;
  nama: string;
  kategoriKode: string | null;
  status: StatusAset;
  tanggalPerolehan: string;
  nilaiPerolehan: string;
  nilaiResidu: string;
  nilaiBuku: string;
  akumulasiPenyusutan: string;
  umurManfaatBulan: number | null;
  lokasi: string | null;
  penanggungJawab: string | null;
  noSeri: string | null;
  garansiBerakhir: string | null;
  keterangan: string | null;
  mutasi?: { id: string; tanggal: string; jenis: string; dari: string | null; ke: string | null; alasan: string | null }[];
  penyusutan?: { id: string; periode: string; jumlah: string }[];
  perawatan?: { id: string; jenis: string; jatuhTempo: string | null; biaya: string; selesai: boolean }[];
};
export type KategoriAset = { id: string; kode: string; nama: string; umurManfaatBulan: number; jumlahAset: number };
export type Ringkasan = { total: number; nilaiBuku: string; aktif: number; perbaikan: number; dilepas: number };
export type HalamanAset = { rows: AsetUsaha[]; totalCount: number; ringkasan?: Ringkasan; kategori?: KategoriAset[] };

/** A decimal text of rupiah as a whole number (half up); stripping the non-digits would read "1500000.00" as 150,000,000. */
export function rupiahDesimal(teks: string | number | null | undefined): number {
  if (typeof teks === 'number') return Number.isFinite(teks) ? Math.round(teks) : 0;
  const n = Number(String(teks ?? '').trim());
  return Number.isFinite(n) ? Math.round(n) : 0;
}

/** A decimal text as the digits of a form's money field ("" for none). */
export function digitDesimal(teks: string | null | undefined): string {
  if (teks == null || String(teks).trim() === '') return '';
  return String(rupiahDesimal(teks));
}

/**
 * More pages while the rows so far are below `totalCount`; a page without rows ends the list, so assets
 * deleted meanwhile never leave it asking for the next page for ever.
 */
export function adaHalamanLagi(page: number, diterima: number, totalCount: number): boolean {
  return diterima > 0 && (page - 1) * UKURAN_HALAMAN_ASET + diterima < totalCount;
}

export const NADA_STATUS: Record<StatusAset, 'success' | 'warning' | 'neutral'> = { AKTIF: 'success', PERBAIKAN: 'warning', DILEPAS: 'neutral' };
export const LABEL_STATUS: Record<StatusAset, string> = { AKTIF: 'Aktif', PERBAIKAN: 'Perbaikan', DILEPAS: 'Dilepas' };

export type FormAset = {
  nama: string;
  kategoriKode: string | null;
  tanggalPerolehan: string;
  nilaiPerolehan: string;
  nilaiResidu: string;
  umurManfaatBulan: string;
  lokasi: string;
  penanggungJawab: string;
  noSeri: string;
  garansiBerakhir: string;
  keterangan: string;
};

export function formDariAset(a: AsetUsaha | null | undefined, hariIni: Date = new Date()): FormAset {
  if (!a)
    return { nama: '', kategoriKode: null, tanggalPerolehan: tanggalLokal(hariIni), nilaiPerolehan: '', nilaiResidu: '0', umurManfaatBulan: '', lokasi: '', penanggungJawab: '', noSeri: '', garansiBerakhir: '', keterangan: '' };
  return {
    nama: a.nama,
    kategoriKode: a.kategoriKode,
    tanggalPerolehan: a.tanggalPerolehan,
    nilaiPerolehan: digitDesimal(a.nilaiPerolehan),
    nilaiResidu: digitDesimal(a.nilaiResidu) || '0',
    umurManfaatBulan: a.umurManfaatBulan == null ? '' : String(a.umurManfaatBulan),
    lokasi: a.lokasi ?? '',
    penanggungJawab: a.penanggungJawab ?? '',
    noSeri: a.noSeri ?? '',
    garansiBerakhir: a.garansiBerakhir ?? '',
    keterangan: a.keterangan ?? '',
  };
}

const digit = (s: string) => s.replace(/\D/g, '');

export function isianAset(f: FormAset) {
  return {
    nama: f.nama.trim(),
    kategoriKode: f.kategoriKode,
    tanggalPerolehan: f.tanggalPerolehan,
    nilaiPerolehan: digit(f.nilaiPerolehan),
    nilaiResidu: digit(f.nilaiResidu) || '0',
    umurManfaatBulan: digit(f.umurManfaatBulan) ? Number(digit(f.umurManfaatBulan)) : null,
    lokasi: f.lokasi.trim(),
    penanggungJawab: f.penanggungJawab.trim(),
    noSeri: f.noSeri.trim(),
    garansiBerakhir: f.garansiBerakhir || null,
    keterangan: f.keterangan.trim(),
  };
}

export const bolehSimpanAset = (f: FormAset) => Boolean(f.nama.trim() && f.tanggalPerolehan && digit(f.nilaiPerolehan));

const JENIS_MUTASI: Record<string, string> = { PINDAH_LOKASI: 'Pindah lokasi', GANTI_PEMEGANG: 'Ganti penanggung jawab', STATUS: 'Ubah status', PELEPASAN: 'Pelepasan' };

export function barisMutasi(m: { tanggal: string; jenis: string; dari: string | null; ke: string | null; alasan: string | null }): string {
  let s = `${tanggalSingkat(m.tanggal)} · ${JENIS_MUTASI[m.jenis] ?? m.jenis}`;
  if (m.dari || m.ke) s += ` · ${m.dari || '—'} → ${m.ke || '—'}`;
  if (m.alasan) s += ` · ${m.alasan}`;
  return s;
}

export function barisAset(a: AsetUsaha): string {
  return [a.kode, a.kategoriKode, a.lokasi].filter(Boolean).join(' · ');
}
