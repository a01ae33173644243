// Phone credit: numbers, operators by prefix, prices from the store's credit presets, and the double top-up check.
import { formatPrice } from '@/lib/format';

export const PROVIDER_PULSA = ['TELKOMSEL', 'INDOSAT', 'XL', 'AXIS', 'TRI', 'SMARTFREN'] as const;
export type ProviderPulsa = (typeof PROVIDER_PULSA)[number];

export const LABEL_PROVIDER: Record<ProviderPulsa, string> = {
  TELKOMSEL: 'Telkomsel',
  INDOSAT: 'Indosat',
  XL: 'XL',
  AXIS: 'Axis',
  TRI: 'Tri',
  SMARTFREN: 'Smartfren',
};

const AWALAN: Record<ProviderPulsa, readonly string[]> = {
  TELKOMSEL: ['0811', '0812', '0813', '0821', '0822', '0823', '0851', '0852', '0853'],
  INDOSAT: ['0814', '0815', '0816', '0855', '0856', '0857', '0858'],
  XL: ['0817', '0818', '0819', '0859', '0877', '0878'],
  AXIS: ['0831', '0832', '0833', '0838'],
  TRI: ['0895', '0896', '0897', '0898', '0899'],
  SMARTFREN: ['0881', '0882', '0883', '0884', '0885', '0886', '0887', '0888', '0889'],
};

const PROVIDER_AWALAN: ReadonlyMap<string, ProviderPulsa> = new Map(
  PROVIDER_PULSA.flatMap((p) => AWALAN[p].map((a) => [a, p] as const)),
);

export const isProviderPulsa = (p: unknown): p is ProviderPulsa => typeof p === 'string' && (PROVIDER_PULSA as readonly string[]).includes(p);

export function normalisasiNomor(teks: string): string {
  let d = (teks ?? '').replace(/\D/g, '');
  if (d.startsWith('62')) d = `0${d.slice(2)}`;
  else if (d.startsWith('8')) d = `0${d}`;
  return d;
}

export function validasiNomorHp(nomor: string): string | null {
  if (!nomor) return 'Nomor tujuan wajib diisi.';
  if (!nomor.startsWith('08')) return 'Nomor tujuan harus diawali 08 atau +62.';
  if (nomor.length < 10 || nomor.length > 13) return 'Nomor tujuan harus 10–13 digit.';
  return null;
}

export const deteksiProvider = (nomor: string): ProviderPulsa | null => PROVIDER_AWALAN.get(nomor.slice(0, 4)) ?? null;

/** The credit presets as the top-up dialog reads them. */
export interface PresetPulsa {
  id: string;
  jenis: string;
  nama: string;
  nominal_pokok: number;
  modal: number;
  hargajual: number;
  provider: string | null;
  harga_contoh: boolean;
  aktif?: boolean;
}

const aktifPulsa = (p: PresetPulsa) => p.jenis === 'PULSA' && p.aktif !== false;

/** The operator's own price for the nominal, else the generic one, else none. */
export function pilihHargaPulsa(presets: readonly PresetPulsa[], provider: string | null, nominal: number): PresetPulsa | null {
  if (!(nominal > 0)) return null;
  const cocok = presets.filter((p) => aktifPulsa(p) && p.nominal_pokok === nominal);
  return (provider ? cocok.find((p) => p.provider === provider) : undefined) ?? cocok.find((p) => !p.provider) ?? null;
}

export interface NominalPulsa {
  nominal: number;
  wakil: PresetPulsa;
  hargaTerendah: number;
  hargaBeda: boolean;
}

export function katalogPulsaPerNominal(presets: readonly PresetPulsa[]): NominalPulsa[] {
  const grup = new Map<number, PresetPulsa[]>();
  for (const p of presets) if (aktifPulsa(p)) grup.set(p.nominal_pokok, [...(grup.get(p.nominal_pokok) ?? []), p]);
  return [...grup.entries()]
    .sort((a, b) => a[0] - b[0])
    .map(([nominal, ps]) => {
      const harga = ps.map((p) => p.hargajual);
      return { nominal, wakil: ps.find((p) => !p.provider) ?? ps[0]!, hargaTerendah: Math.min(...harga), hargaBeda: new Set(harga).size > 1 };
    });
}

export const namaPresetPulsa = (provider: string | null, nominal: number): string =>
  ['Pulsa', isProviderPulsa(provider) ? LABEL_PROVIDER[provider] : null, formatPrice(nominal)].filter(Boolean).join(' ');

export interface IsianPulsa {
  nomor: string;
  provider: string | null;
  nominal: number;
  modal: number;
  hargajual: number;
}

export function validasiIsiPulsa(x: IsianPulsa): string | null {
  const galat = validasiNomorHp(normalisasiNomor(x.nomor));
  if (galat) return galat;
  if (!x.provider) return 'Provider wajib dipilih.';
  if (!(x.nominal > 0)) return 'Nominal pulsa wajib dipilih.';
  if (!(x.hargajual > 0)) return 'Harga jual harus > 0.';
  if (x.modal > x.hargajual) return 'Modal melebihi harga jual.';
  return null;
}

export interface IsiTerbaru {
  tujuan: string;
  nominal_pokok: number;
  detikLalu: number;
}

/** Seconds since the same number got the same nominal, when within `menit` minutes (the list's own age added). */
export function isiGandaTerakhir(terbaru: readonly IsiTerbaru[], nomor: string, nominal: number, umurDetik: number, menit = 5): number | null {
  const n = normalisasiNomor(nomor);
  for (const t of terbaru) {
    if (normalisasiNomor(t.tujuan) !== n || t.nominal_pokok !== nominal) continue;
    const detik = t.detikLalu + umurDetik;
    if (detik <= menit * 60) return detik;
  }
  return null;
}

export const menitLalu = (detik: number): number => Math.max(1, Math.round(detik / 60));

/** The presets of the catalogue in the dialog's shape. */
export const presetPulsaDari = (p: { id: string; jenis: string; nama: string; nominalPokok: number; modal: number; hargajual: number; provider: string; hargaContoh: boolean; aktif: boolean }): PresetPulsa => ({
  id: p.id,
  jenis: p.jenis,
  nama: p.nama,
  nominal_pokok: p.nominalPokok,
  modal: p.modal,
  hargajual: p.hargajual,
  provider: p.provider || null,
  harga_contoh: p.hargaContoh,
  aktif: p.aktif,
});
