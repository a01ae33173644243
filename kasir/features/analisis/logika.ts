// Store analysis rules: score tones and bars, dimension labels, and the question handed to the assistant.
export type NadaSkor = 'success' | 'warning' | 'error';

export interface TemuanAnalisis {
  sourceRef: string;
  severity: string;
  dimensi: string;
  judul: string;
  uraian: string;
  rekomendasi?: string[];
  relevan?: boolean;
}

export const nadaSkor = (skor: number): NadaSkor => (skor >= 70 ? 'success' : skor >= 40 ? 'warning' : 'error');

/** The filled share of a dimension's bar in percent (at least 2 so a low score still shows), null when unscored. */
export function lebarBatang(skor: number | null | undefined): number | null {
  if (skor === null || skor === undefined || !Number.isFinite(Number(skor))) return null;
  return Math.max(2, Math.min(100, Number(skor)));
}

export const teksSkor = (skor: number | null | undefined): string =>
  skor === null || skor === undefined || !Number.isFinite(Number(skor)) ? '—' : String(Math.round(Number(skor)));

const DIMENSI: Record<string, string> = { penjualan: 'Penjualan', margin: 'Margin', stok: 'Stok', kas: 'Kas', karyawan: 'Karyawan' };
export const labelDimensi = (k: string): string => DIMENSI[k] ?? k;

/** The dimensions in their own order (the answer's map carries none), unknown keys after them. */
export function urutDimensi(d: Record<string, number | null> | null | undefined): [string, number | null][] {
  const urut = Object.keys(DIMENSI);
  const posisi = (k: string) => (urut.includes(k) ? urut.indexOf(k) : urut.length);
  return Object.entries(d ?? {}).sort(([a], [b]) => posisi(a) - posisi(b) || a.localeCompare(b));
}

export const NADA_SEVERITY: Record<string, 'error' | 'warning' | 'success'> = { KRITIS: 'error', PERHATIAN: 'warning', BAIK: 'success' };

export function pertanyaanTemuan(t: Pick<TemuanAnalisis, 'judul' | 'uraian' | 'rekomendasi'>): string {
  let q = `Saya ingin membahas temuan Analisis Toko ini lebih dalam.\nTemuan: ${t.judul}\n${t.uraian}`;
  const rek = t.rekomendasi ?? [];
  if (rek.length) q += `\nRekomendasi yang diberikan:\n${rek.map((r, i) => `${i + 1}. ${r}`).join('\n')}`;
  return `${q}\n\nJelaskan data di baliknya dan langkah pertama yang paling masuk akal untuk toko saya.`;
}
