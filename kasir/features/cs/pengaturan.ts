// The bot settings form and the reply template form: defaults, bounds and the bodies they save.

export type ModeBot = 'GREETER' | 'ASSIST' | 'FULL';
export type NadaBot = 'FORMAL' | 'RAMAH' | 'SANTAI';

export const MODE_BOT: { value: ModeBot; label: string; hint: string }[] = [
  { value: 'GREETER', label: 'Penyapa', hint: 'Menyapa, menanyakan keperluan, lalu mengalihkan ke staff. Tidak menjawab harga.' },
  { value: 'ASSIST', label: 'Asisten', hint: 'Menjawab produk, harga, ketersediaan, dan status pesanan; alihkan bila perlu.' },
  { value: 'FULL', label: 'Lengkap', hint: 'Seperti Asisten, plus mencatat permintaan barang yang belum ada.' },
];

export const NADA: { value: NadaBot; label: string }[] = [
  { value: 'FORMAL', label: 'Formal — sopan & baku' },
  { value: 'RAMAH', label: 'Ramah — hangat & sehari-hari' },
  { value: 'SANTAI', label: 'Santai — akrab seperti teman' },
];

export const TANPA_SAPAAN = '__TANPA__';

export const SAPAAN: { value: string; label: string }[] = [
  { value: TANPA_SAPAAN, label: 'Tanpa sapaan khusus' },
  { value: 'Kak', label: 'Kak' },
  { value: 'Bapak/Ibu', label: 'Bapak/Ibu' },
  { value: 'Mas/Mbak', label: 'Mas/Mbak' },
];

export const BATAS = { gambarMin: 0, gambarMaks: 5, retensiMin: 1, retensiMaks: 365 } as const;

export const VARIABEL_TEMPLATE = ['{nama}', '{nomor}', '{toko}', '{tanggal}'] as const;

export interface KonfigBotCs {
  botMode: ModeBot;
  tone: NadaBot;
  greeting: string;
  useEmoji: boolean;
  persona: string;
  autoReply: boolean;
  handoffEnabled: boolean;
  autoHandoffRepeat: boolean;
  autoHandoffNotFound: boolean;
  autoCreateContact: boolean;
  maxCatalogImages: number;
  msgRetentionDays: number;
  menuEnabled?: boolean;
}

export interface FormBot {
  botMode: ModeBot;
  tone: NadaBot;
  greeting: string;
  useEmoji: boolean;
  persona: string;
  autoReply: boolean;
  handoffEnabled: boolean;
  autoHandoffRepeat: boolean;
  autoHandoffNotFound: boolean;
  autoCreateContact: boolean;
  maxCatalogImages: string;
  msgRetentionDays: string;
}

const bool = (v: unknown, def: boolean) => (typeof v === 'boolean' ? v : def);
const intOrDef = (v: unknown, def: number) => (typeof v === 'number' && Number.isInteger(v) ? v : def);

export function formDariConfig(config?: Partial<KonfigBotCs> | null): FormBot {
  const c = (config ?? {}) as Record<string, unknown>;
  const greeting = typeof c.greeting === 'string' ? c.greeting.trim() : '';
  return {
    botMode: c.botMode === 'ASSIST' || c.botMode === 'FULL' || c.botMode === 'GREETER' ? c.botMode : 'GREETER',
    tone: c.tone === 'RAMAH' || c.tone === 'SANTAI' || c.tone === 'FORMAL' ? c.tone : 'FORMAL',
    greeting: greeting === '' ? TANPA_SAPAAN : greeting,
    useEmoji: bool(c.useEmoji, false),
    persona: typeof c.persona === 'string' ? c.persona : '',
    autoReply: bool(c.autoReply, false),
    handoffEnabled: c.handoffEnabled !== false,
    autoHandoffRepeat: bool(c.autoHandoffRepeat, false),
    autoHandoffNotFound: bool(c.autoHandoffNotFound, false),
    autoCreateContact: bool(c.autoCreateContact, false),
    maxCatalogImages: String(intOrDef(c.maxCatalogImages, 1)),
    msgRetentionDays: String(intOrDef(c.msgRetentionDays, 7)),
  };
}

/**
 * A whole number typed into a field: everything but digits and "-" removed, the fraction cut off, clamped;
 * an empty field reads as 0 (and is clamped); a text that is no number (such as 1-2) gives the default.
 */
export function angkaBulat(teks: string, min: number, maks: number, bawaan: number): number {
  const bersih = String(teks ?? '').replace(/[^0-9-]/g, '');
  const n = bersih === '' ? 0 : Number(bersih);
  if (!Number.isFinite(n)) return bawaan;
  return Math.min(maks, Math.max(min, Math.trunc(n)));
}

export function payloadSimpan(f: FormBot): { intent: 'save-config' } & KonfigBotCs {
  return {
    intent: 'save-config',
    botMode: f.botMode,
    tone: f.tone,
    greeting: f.greeting === TANPA_SAPAAN ? '' : f.greeting,
    useEmoji: f.useEmoji,
    persona: f.persona.trim(),
    autoReply: f.autoReply,
    handoffEnabled: f.handoffEnabled,
    autoHandoffRepeat: f.handoffEnabled && f.autoHandoffRepeat,
    autoHandoffNotFound: f.handoffEnabled && f.autoHandoffNotFound,
    autoCreateContact: f.autoCreateContact,
    maxCatalogImages: angkaBulat(f.maxCatalogImages, BATAS.gambarMin, BATAS.gambarMaks, 1),
    msgRetentionDays: angkaBulat(f.msgRetentionDays, BATAS.retensiMin, BATAS.retensiMaks, 7),
  };
}

export const adaPerubahan = (a: FormBot, b: FormBot): boolean => JSON.stringify(payloadSimpan(a)) !== JSON.stringify(payloadSimpan(b));

/** The greeting choices, with a stored greeting that is none of them offered as one of its own. */
export function pilihanSapaan(kini: string): { value: string; label: string }[] {
  return SAPAAN.some((s) => s.value === kini) ? SAPAAN : [...SAPAAN, { value: kini, label: kini }];
}

// ---- templates ----

export interface TemplateCs {
  id: string;
  title: string;
  body: string;
  shortcut?: string | null;
  sortOrder: number;
  active: boolean;
}

export interface FormTemplate {
  title: string;
  body: string;
  shortcut: string;
  sortOrder: string;
  active: boolean;
}

export const TEMPLATE_KOSONG: FormTemplate = { title: '', body: '', shortcut: '', sortOrder: '0', active: true };

export const formDariTemplate = (t: TemplateCs): FormTemplate => ({
  title: t.title ?? '',
  body: t.body ?? '',
  shortcut: t.shortcut ?? '',
  sortOrder: String(typeof t.sortOrder === 'number' ? t.sortOrder : 0),
  active: t.active !== false,
});

export function galatTemplate(f: FormTemplate): string | null {
  if (!f.title.trim()) return 'Judul template wajib diisi.';
  if (!f.body.trim()) return 'Isi pesan wajib diisi.';
  return null;
}

export function payloadTemplate(f: FormTemplate, id?: string | null) {
  const isi = {
    title: f.title.trim(),
    body: f.body.trim(),
    shortcut: f.shortcut.trim(),
    sortOrder: angkaBulat(f.sortOrder, 0, 9999, 0),
    active: f.active,
  };
  return id ? { intent: 'template-update' as const, id, ...isi } : { intent: 'template-create' as const, ...isi };
}
