// The commission report's rules: labels of note contexts and statuses, the salesman filter applied on the page.
import type { NadaStatus } from '@/components/ui/StatusBadge';

export interface RingkasanKomisi {
  salesmanId: string;
  nama: string;
  jumlahNota: number;
  nominal: number;
  belumTertagih: number;
  siapDibayar: number;
}
export interface RincianKomisi {
  nota: string;
  salesmanId: string;
  tanggal: string;
  konteks: string;
  status: string;
  tertagih: number;
  nominal: number;
}
export interface LaporanKomisi {
  ringkasan?: RingkasanKomisi[];
  rincian?: RincianKomisi[];
}

const KONTEKS: Record<string, string> = { LAPANGAN: 'Lapangan', CANVASER: 'Canvaser', RETAIL: 'Retail' };
export const labelKonteks = (k: string): string => KONTEKS[k] ?? k;

const STATUS: Record<string, { label: string; nada: NadaStatus }> = {
  AKRUAL: { label: 'Belum tertagih', nada: 'neutral' },
  SEBAGIAN: { label: 'Sebagian', nada: 'warning' },
  TERTAGIH: { label: 'Siap dibayar', nada: 'success' },
  DIBAYAR: { label: 'Sudah dibayar', nada: 'neutral' },
  BATAL: { label: 'Batal', nada: 'error' },
};
export const statusKomisi = (s: string): { label: string; nada: NadaStatus } => STATUS[s] ?? { label: s, nada: 'neutral' };

const angka = (v: unknown) => Number(v) || 0;

/** Both lists narrowed to one salesman (or all), and the sums of the cards over the narrowed summary. */
export function saringKomisi(d: LaporanKomisi | null | undefined, salesman: string | null) {
  const cocok = (id: string) => !salesman || id === salesman;
  const ringkasan = (d?.ringkasan ?? []).filter((r) => cocok(r.salesmanId));
  const rincian = (d?.rincian ?? []).filter((r) => cocok(r.salesmanId));
  const jumlah = (k: 'nominal' | 'belumTertagih' | 'siapDibayar') => ringkasan.reduce((s, r) => s + angka(r[k]), 0);
  return { ringkasan, rincian, diakru: jumlah('nominal'), belum: jumlah('belumTertagih'), siap: jumlah('siapDibayar') };
}

/** Tapping a salesman's card filters to him; tapping the filtered one again shows everyone. */
export const ketukSalesman = (sekarang: string | null, diketuk: string): string | null => (sekarang === diketuk ? null : diketuk);
