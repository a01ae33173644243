// Order type and table mode, shared by the cart, table service and the receipts.

export type JenisOrder = 'DINE_IN' | 'TAKEAWAY';
export type LayananMejaMode = 'COUNTER' | 'MEJA' | 'OFF';

export const LABEL_JENIS_ORDER: Record<JenisOrder, string> = {
  DINE_IN: 'Makan di tempat',
  TAKEAWAY: 'Bawa pulang',
};

export const BATAS_MEJA_LABEL = 40;
export const BATAS_CATATAN_ITEM = 120;

export function parseJenisOrder(v: unknown): JenisOrder | null {
  return v === 'DINE_IN' || v === 'TAKEAWAY' ? v : null;
}

/** Trimmed, upper-cased; anything but COUNTER or MEJA is OFF. */
export function parseLayananMejaMode(v: unknown): LayananMejaMode {
  const m = String(v ?? '').trim().toUpperCase();
  return m === 'COUNTER' || m === 'MEJA' ? m : 'OFF';
}

/** Counter sales ask for an order type and label, and get a kitchen ticket. */
export function pakaiPesananCounter(mode: unknown): boolean {
  return mode === 'COUNTER' || mode === 'MEJA';
}

/** Blanks collapsed to one space, trimmed and cut to the limit; null when nothing remains. */
export function teksPendek(teks: unknown, batas: number): string | null {
  if (typeof teks !== 'string') return null;
  const t = Array.from(teks.replace(/\s+/g, ' ').trim()).slice(0, Math.max(0, batas)).join('');
  return t === '' ? null : t;
}

export function ringkasPesanan(jenis: unknown, label: unknown): string | null {
  const j = parseJenisOrder(jenis);
  const bagian = [j ? LABEL_JENIS_ORDER[j] : null, teksPendek(label, BATAS_MEJA_LABEL)].filter((x): x is string => !!x);
  return bagian.length ? bagian.join(' - ') : null;
}
