// The service-sales settings' rules: the switch's hint, the radius button, a scheme's summary and its save body.
import { formatCurrency } from '@/lib/format';

export type SkemaBaris = {
  id: string;
  talentNama: string | null;
  skema: 'BAGI_HASIL' | 'GAJI' | string;
  persenTalent: number;
  basis: 'BRUTO' | 'NETO' | string;
  ikutItemNonjasa: boolean;
  gajiPerPeriode: string | number;
  periode: 'BULANAN' | 'MINGGUAN' | 'HARIAN' | string;
  insentifPerOrder: string | number;
  berlakuDari: string;
  catatan: string | null;
};
export type JawabanJasa = {
  kebijakan?: { mode?: 'OFF' | 'RECORD' | 'ENFORCE' | string; defaultRadiusM?: number | null };
  order?: { tanpaKoordinat?: number; aktif?: number };
  talent?: { id: string; nama: string }[];
  skema?: SkemaBaris[];
};

export function hintJualJasa(aktif: boolean, punyaPreset: boolean): string {
  if (aktif) return 'Menu Layanan Jasa dan Preset Layanan aktif.';
  if (punyaPreset) return 'Dimatikan, tetapi toko sudah punya preset layanan — menu Layanan Jasa tetap tampil.';
  return 'Nyalakan untuk jasa seperti servis, konsultasi, fotokopi, pulsa, atau jasa kas. Menu Layanan Jasa dan Preset Layanan akan muncul.';
}

/** "Simpan radius": a typed value above 0 that differs from the stored one. */
export function bolehSimpanRadius(teks: string, tersimpan: number | null | undefined): boolean {
  const n = Number(teks.replace(/\D/g, '') || '0');
  return n > 0 && n !== (tersimpan ?? null);
}

const PERIODE: Record<string, string> = { BULANAN: 'Bulanan', MINGGUAN: 'Mingguan', HARIAN: 'Harian' };
export const namaPeriode = (p: string) => PERIODE[p] ?? p;

export function ringkasSkema(s: SkemaBaris): string {
  if (s.skema === 'GAJI') {
    const insentif = Number(s.insentifPerOrder || 0);
    return `Gaji ${formatCurrency(Number(s.gajiPerPeriode || 0))} / ${namaPeriode(s.periode).toLowerCase()}${insentif > 0 ? ` + insentif ${formatCurrency(insentif)}/order` : ''}`;
  }
  const basis = s.basis === 'NETO' ? 'neto' : 'bruto';
  return `Bagi hasil ${s.persenTalent}% (${basis}${s.ikutItemNonjasa ? ', + non-jasa' : ''})`;
}

export type FormSkema = {
  talentId: string | null;
  skema: 'BAGI_HASIL' | 'GAJI';
  persenTalent: string;
  basis: 'BRUTO' | 'NETO';
  ikutItemNonjasa: boolean;
  gajiPerPeriode: string;
  periode: 'BULANAN' | 'MINGGUAN' | 'HARIAN';
  insentifPerOrder: string;
  catatan: string;
};

export const FORM_SKEMA_AWAL: FormSkema = {
  talentId: null,
  skema: 'BAGI_HASIL',
  persenTalent: '40',
  basis: 'BRUTO',
  ikutItemNonjasa: false,
  gajiPerPeriode: '',
  periode: 'BULANAN',
  insentifPerOrder: '',
  catatan: '',
};

const digit = (t: string) => t.replace(/\D/g, '').replace(/^0+(?=\d)/, '') || '0';

/** Every field is sent whichever scheme is chosen. */
export function isianSkema(f: FormSkema) {
  return {
    talentId: f.talentId,
    skema: f.skema,
    persenTalent: Number(f.persenTalent || '0'),
    basis: f.basis,
    ikutItemNonjasa: f.ikutItemNonjasa,
    gajiPerPeriode: digit(f.gajiPerPeriode),
    periode: f.periode,
    insentifPerOrder: digit(f.insentifPerOrder),
    catatan: f.catatan.trim() || null,
  };
}
