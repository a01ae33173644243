// Quantities of a service line: whole units, or a general service sold by a finer scale (2,5 kg).
import { skalaAman } from '@/lib/qty';

export const skalaLayanan = (skalaQty: unknown): number => skalaAman(skalaQty);

export const langkahQtyLayanan = (skala: number): number => (skala > 1 ? 0.5 : 1);

export const qtyMinLayanan = (skala: number): number => (skala > 1 ? 1 / skala : 1);

/** A whole line at scale 1 (halves up, at least 1); otherwise rounded to the scale, at least its smallest step. */
export function kuantisasiQtyLayanan(n: number, skala: number): number {
  const s = skalaLayanan(skala);
  if (!Number.isFinite(n)) return qtyMinLayanan(s);
  if (s === 1) return Math.max(1, Math.round(n));
  return Math.max(1 / s, Math.round(n * s) / s);
}

/** A typed quantity ("2,5"), or null when it is not one this scale can hold. */
export function parseQtyLayanan(teks: string, skala: number): number | null {
  const s = skalaLayanan(skala);
  const t = (teks ?? '').trim().replace(',', '.');
  if (!/^\d*\.?\d*$/.test(t) || t === '' || t === '.') return null;
  const desimal = t.includes('.') ? t.split('.')[1]! : '';
  const digitSkala = String(s).length - 1;
  if (/[^0]/.test(desimal.slice(digitSkala))) return null;
  const n = Number(t);
  if (!Number.isFinite(n) || n <= 0) return null;
  return kuantisasiQtyLayanan(n, s);
}
