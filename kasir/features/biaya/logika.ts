// Pure rules of the expense, expense-type and cash-drawer screens.
import { formatCurrency, parseAmountInput, tanggalLokal } from '@/lib/format';

export interface OpsiTipe {
  value: string;
  label: string;
}

/** The type options of the expense sheet and filter: names trimmed, blank ones dropped, each name once. */
export function opsiTipeBiaya(types: unknown): OpsiTipe[] {
  if (!Array.isArray(types)) return [];
  const out: OpsiTipe[] = [];
  for (const t of types) {
    const raw = typeof t === 'string' ? t : t && typeof t === 'object' ? (t as { nama?: unknown }).nama : null;
    const nama = typeof raw === 'string' ? raw.trim() : '';
    if (nama && !out.some((o) => o.value === nama)) out.push({ value: nama, label: nama });
  }
  return out;
}

export interface FormBiaya {
  nama: string;
  tipe: string;
  nominal: string;
  keterangan: string;
}

export const FORM_BIAYA_KOSONG: FormBiaya = { nama: '', tipe: '', nominal: '', keterangan: '' };

export type CatatBiaya = {
  nama: string;
  tipe: string;
  biaya: number;
  tanggal: string;
  keterangan?: string;
};

/** The first reason the form cannot be saved, or null. */
export function cekFormBiaya(f: FormBiaya): string | null {
  if (!f.nama.trim()) return 'Nama biaya wajib diisi';
  if (!f.tipe.trim()) return 'Tipe biaya wajib dipilih';
  if (!(parseAmountInput(f.nominal) > 0)) return 'Nominal biaya tidak valid';
  return null;
}

/** The queued body; the date is today's on this device, an empty note is left out. */
export function isiCatatBiaya(f: FormBiaya, hari: Date = new Date()): CatatBiaya {
  const isi: CatatBiaya = { nama: f.nama.trim(), tipe: f.tipe.trim(), biaya: parseAmountInput(f.nominal), tanggal: tanggalLokal(hari) };
  const ket = f.keterangan.trim();
  if (ket) isi.keterangan = ket;
  return isi;
}

export type NadaToast = 'success' | 'info';

/** The toast after closing the drawer: a match, or how much more or less was counted. */
export function pesanTutupLaci(selisih: number): { teks: string; nada: NadaToast } {
  const n = Number(selisih) || 0;
  if (n === 0) return { teks: 'Laci ditutup — cocok, tanpa selisih.', nada: 'success' };
  return { teks: `Laci ditutup — ${n > 0 ? 'lebih' : 'kurang'} ${formatCurrency(Math.abs(n))}.`, nada: 'info' };
}

/** The close confirmation: what should be there, what was counted and the difference (minus when short). */
export function ringkasTutupLaci(harapan: number, fisik: number): string {
  const selisih = fisik - harapan;
  const beda = selisih < 0 ? `−${formatCurrency(-selisih)}` : formatCurrency(selisih);
  return `Seharusnya ${formatCurrency(harapan)}, dihitung ${formatCurrency(fisik)}, selisih ${beda}.`;
}

export const JENIS_MUTASI = [
  { value: 'SETOR', label: 'Setor' },
  { value: 'AMBIL', label: 'Ambil' },
  { value: 'MODAL_TAMBAH', label: 'Tambah modal' },
  { value: 'BIAYA', label: 'Biaya' },
] as const;
export type JenisMutasi = (typeof JENIS_MUTASI)[number]['value'];

/** A note sent only when it holds text: undefined leaves the member out of the body. */
export const catatanAtauKosong = (t: string): string | undefined => (t.trim() ? t.trim() : undefined);
