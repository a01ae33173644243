// Task rules: the due day of a date or a zoned time, overdue, the status badge and the source label.
import { tanggalLokal } from '@/lib/format';

export interface Tugas {
  id: string;
  title: string;
  description?: string | null;
  dueDate?: string | null;
  isCompleted: boolean;
  source?: string | null;
  targetJid?: string | null;
}

export const LABEL_SUMBER: Readonly<Record<string, string>> = {
  MANUAL: 'Manual',
  ANALISIS: 'Analisis toko',
  ASISTEN: 'Asisten',
  AI_WA: 'WhatsApp',
};
export const labelSumber = (s: string | null | undefined): string => (s ? (LABEL_SUMBER[s] ?? s) : '');

/**
 * The due day as "yyyy-MM-dd": a bare date stays as it is; a time with a zone ("…Z", "+07:00") is the local
 * date of that moment, not its first ten characters (the UTC day, one day early in Indonesia for an evening).
 */
export function hariJatuhTempo(due: string | null | undefined): string | null {
  if (typeof due !== 'string' || !due.trim()) return null;
  const t = due.trim();
  if (/^\d{4}-\d{2}-\d{2}$/.test(t)) return t;
  if (/^\d{4}-\d{2}-\d{2}T.*(Z|[+-]\d{2}:?\d{2})$/i.test(t)) {
    const d = new Date(t);
    if (!Number.isNaN(d.getTime())) return tanggalLokal(d);
  }
  return /^\d{4}-\d{2}-\d{2}/.test(t) ? t.slice(0, 10) : null;
}

export function lewatTempo(t: Tugas, kini = new Date()): boolean {
  const hari = hariJatuhTempo(t.dueDate);
  return !t.isCompleted && hari !== null && hari < tanggalLokal(kini);
}

export type NadaLencana = 'neutral' | 'primary' | 'success' | 'warning' | 'error' | 'info';

export function lencanaTugas(t: Tugas, kini = new Date()): { label: string; tone: NadaLencana } | null {
  const hari = hariJatuhTempo(t.dueDate);
  if (!hari) return null;
  if (t.isCompleted) return { label: hari, tone: 'neutral' };
  if (lewatTempo(t, kini)) return { label: `Lewat · ${hari}`, tone: 'error' };
  return { label: hari, tone: 'warning' };
}

export function jumlahTerbuka(tugas: readonly Tugas[]): number {
  return tugas.filter((t) => !t.isCompleted).length;
}
