// The assistant settings screen's rules: the draft sent as exactly the twelve fields, the configuration form's
// typed text and what it sends, and the texts that describe a configuration.
export interface KonfigOptimasi {
  id: number | string;
  name: string;
  minPrice: number;
  maxPrice: number | null;
  safetyBuffer: number;
  priority: number;
}

export interface PengaturanAi {
  reportEnabled: boolean;
  reportTime: string;
  reportRecipients: string;
  reportOnZeroSales: boolean;
  lowStockAlert: boolean;
  debtReminder: boolean;
  weeklyAnalysis: boolean;
  onboardingWa: boolean;
  expiryAlert: boolean;
  expiryAlertDays: number;
  expiryAlertDayOptions: number[];
  stockOptimizeEnabled: boolean;
  stockOptimizeIntervalDays: number;
  stockOptimizeLastRunDate: string | null;
  stockOptConfigs: KonfigOptimasi[];
  staff: { username: string }[];
  can: { edit: boolean };
}

export const BIDANG_SIMPAN = [
  'reportEnabled',
  'reportTime',
  'reportRecipients',
  'reportOnZeroSales',
  'lowStockAlert',
  'debtReminder',
  'weeklyAnalysis',
  'onboardingWa',
  'expiryAlert',
  'expiryAlertDays',
  'stockOptimizeEnabled',
  'stockOptimizeIntervalDays',
] as const;

export type DrafAi = Pick<PengaturanAi, (typeof BIDANG_SIMPAN)[number]>;

export const JARAK_OPTIMASI = [3, 7, 14, 30] as const;

/** The twelve saved fields of a draft, in their order; nothing else is sent. */
export function isianSimpan(d: DrafAi): DrafAi {
  const out = {} as Record<string, unknown>;
  for (const k of BIDANG_SIMPAN) out[k] = d[k];
  return out as unknown as DrafAi;
}

export function petunjukStaf(staff: { username: string }[] | undefined): string {
  const nama = (staff ?? []).map((s) => s.username);
  return `Staf: ${nama.slice(0, 6).join(', ')}${nama.length > 6 ? ', …' : ''}`;
}

export function petunjukOptimasi(tanggal: string | null | undefined): string {
  return tanggal ? `Terakhir jalan ${tanggal}` : 'Belum pernah berjalan';
}

const ribuan = (n: number) => n.toLocaleString('id-ID');

/** "Harga 0 – ∞ · buffer ×1.5 · prioritas 0". */
export function ringkasKonfig(c: KonfigOptimasi): string {
  return `Harga ${ribuan(c.minPrice)} – ${c.maxPrice === null || c.maxPrice === undefined ? '∞' : ribuan(c.maxPrice)} · buffer ×${c.safetyBuffer} · prioritas ${c.priority}`;
}

export interface FormKonfig {
  name: string;
  min: string;
  max: string;
  buffer: string;
  priority: string;
}

export function formKonfigAwal(c?: KonfigOptimasi | null): FormKonfig {
  if (!c) return { name: '', min: '0', max: '', buffer: '1.5', priority: '0' };
  return { name: c.name, min: String(c.minPrice), max: c.maxPrice === null ? '' : String(c.maxPrice), buffer: String(c.safetyBuffer), priority: String(c.priority) };
}

/** Digits only (prices, priority). */
export const ketikAngka = (t: string) => t.replace(/\D+/g, '');

/** Digits and at most one ".": "1.2.3" keeps "1.23", so the value sent is always a number. */
export function ketikBuffer(t: string): string {
  const bersih = t.replace(/[^\d.]+/g, '');
  const i = bersih.indexOf('.');
  return i < 0 ? bersih : bersih.slice(0, i + 1) + bersih.slice(i + 1).replace(/\./g, '');
}

/** Thousands grouping for a price field's digits ("" stays ""). */
export function tampilHarga(digit: string): string {
  return digit === '' ? '' : ribuan(Number(digit));
}

export function isianKonfig(f: FormKonfig, id?: KonfigOptimasi['id']): Record<string, unknown> {
  const buffer = Number(ketikBuffer(f.buffer));
  const out: Record<string, unknown> = {};
  if (id !== undefined) out.id = id;
  out.name = f.name.trim();
  out.minPrice = f.min === '' ? 0 : Number(ketikAngka(f.min));
  out.maxPrice = f.max === '' ? null : Number(ketikAngka(f.max));
  out.safetyBuffer = f.buffer === '' || f.buffer === '.' || !Number.isFinite(buffer) ? 1 : buffer;
  out.priority = f.priority === '' ? 0 : Number(ketikAngka(f.priority));
  return out;
}
