// Where a tapped preset goes: scheduled general services open the schedule dialog unless the cashier asked for
// the cart, or is charging an existing order (its extra items carry no schedule of their own).
import { isMarginJenis } from './estimasi';
import type { BarisLayanan, PresetLayanan } from './jenis';

export const presetBerjadwal = (p: Pick<PresetLayanan, 'jenis' | 'perluJadwal'>): boolean => p.jenis === 'JASA' && Boolean(p.perluJadwal);

export const sedangMenagihOrder = (items: readonly BarisLayanan[]): boolean => items.some((l) => Boolean(l.order?.existingOrderId));

export type SumberKlik = 'kartu' | 'jadwal' | 'keranjang';

export function tujuanKlikPreset(p: Pick<PresetLayanan, 'jenis' | 'perluJadwal'>, sumber: SumberKlik, menagih: boolean): 'keranjang' | 'jadwal' {
  if (!presetBerjadwal(p)) return 'keranjang';
  if (sumber === 'jadwal') return 'jadwal';
  if (sumber === 'keranjang' || menagih) return 'keranjang';
  return 'jadwal';
}

/** A margin line of the same product that creates or charges no order takes one more unit. */
export const bolehGabungBaris = (l: BarisLayanan, p: Pick<PresetLayanan, 'id' | 'jenis'>): boolean =>
  isMarginJenis(p.jenis) && isMarginJenis(l.jenis) && l.produkId === p.id && !l.order;

export const barisBerjadwalTanpaOrder = (items: readonly BarisLayanan[]): BarisLayanan[] => items.filter((l) => l.perluJadwal && !l.order);
