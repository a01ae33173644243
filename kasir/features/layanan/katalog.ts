// What the catalogue shows: presets filtered by search and kind, credit presets folded into one tile per
// nominal, and the sections scheduled and direct services fall into.
import { formatPrice } from '@/lib/format';
import { JENIS_LAYANAN } from './estimasi';
import { katalogPulsaPerNominal, presetPulsaDari } from './pulsa';
import { presetBerjadwal } from './rute';
import type { PresetLayanan } from './jenis';

export interface Ubin {
  preset: PresetLayanan;
  judul?: string;
  harga?: number;
  /** A credit tile opens the top-up dialog at its nominal. */
  nominalPulsa?: number;
}

export function jenisHadir(presets: readonly PresetLayanan[]): string[] {
  const ada = new Set(presets.filter((p) => p.aktif).map((p) => p.jenis));
  return JENIS_LAYANAN.filter((j) => ada.has(j));
}

export function susunKatalog(presets: readonly PresetLayanan[], cari: string, jenis: string): { berjadwal: Ubin[]; langsung: Ubin[] } {
  const q = cari.trim().toLowerCase();
  const lolos = presets.filter((p) => p.aktif && (jenis === 'all' || p.jenis === jenis) && (!q || p.nama.toLowerCase().includes(q)));
  const pulsa = katalogPulsaPerNominal(lolos.filter((p) => p.jenis === 'PULSA').map(presetPulsaDari));
  const ubinPulsa: Ubin[] = pulsa.map((g) => {
    const preset = lolos.find((p) => p.id === g.wakil.id)!;
    return { preset, judul: `Pulsa ${formatPrice(g.nominal)}`, harga: g.hargaTerendah, nominalPulsa: g.nominal };
  });
  const lain = lolos.filter((p) => p.jenis !== 'PULSA');
  const urut = (a: PresetLayanan, b: PresetLayanan) => JENIS_LAYANAN.indexOf(a.jenis as never) - JENIS_LAYANAN.indexOf(b.jenis as never);
  const berjadwal = lain.filter(presetBerjadwal).map((preset) => ({ preset }));
  const langsung = [...lain.filter((p) => !presetBerjadwal(p)).sort(urut).map((preset) => ({ preset }))];
  // Credit sits where its kind falls in the display order (after general services).
  const iJasa = langsung.filter((u) => u.preset.jenis === 'JASA').length;
  langsung.splice(iJasa, 0, ...ubinPulsa);
  return { berjadwal, langsung };
}
