// The period of report screens: a date range under KUNCI_PERIODE, "Bulan ini" unless the screen names
// another default (a preset label or an explicit range).
import { presetTanggal, type NilaiFilter, type RentangTanggal } from '@/components/templates/daftar';
import { rentangSingkat } from '@/lib/format';

export const KUNCI_PERIODE = 'periode';
export const PERIODE_LAPORAN = 'Bulan ini';

export type BawaanPeriode = string | { start: string; end: string };
export type FilterLaporan = Record<string, NilaiFilter>;

export function nilaiPeriodeBawaan(bawaan: BawaanPeriode = PERIODE_LAPORAN, sekarang: Date = new Date()): RentangTanggal {
  if (typeof bawaan !== 'string') return { kind: 'date', start: bawaan.start, end: bawaan.end };
  const p = presetTanggal(sekarang).find((x) => x.label === bawaan);
  if (!p) throw new Error(`Preset periode tidak dikenal: ${bawaan}`);
  return { kind: 'date', start: p.start, end: p.end, preset: p.label };
}

/** The filter's period when it counts: a map of kind "date" with a start or an end. */
export function periodeFilter(filter: FilterLaporan | null | undefined): RentangTanggal | null {
  const v = filter?.[KUNCI_PERIODE];
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null;
  if ((v as RentangTanggal).kind !== 'date') return null;
  const r = v as RentangTanggal;
  return r.start || r.end ? r : null;
}

export function rentangLaporan(filter: FilterLaporan | null | undefined, bawaan: BawaanPeriode = PERIODE_LAPORAN, sekarang: Date = new Date()): { start: string; end: string } {
  const r = periodeFilter(filter) ?? nilaiPeriodeBawaan(bawaan, sekarang);
  let start = r.start || r.end;
  let end = r.end || r.start;
  if (start > end) [start, end] = [end, start];
  return { start, end };
}

export function filterUntukLencana(filter: FilterLaporan, bawaan: BawaanPeriode = PERIODE_LAPORAN, sekarang: Date = new Date()): FilterLaporan {
  const r = periodeFilter(filter);
  const d = nilaiPeriodeBawaan(bawaan, sekarang);
  if (r && !(r.start === d.start && r.end === d.end)) return filter;
  const { [KUNCI_PERIODE]: _buang, ...sisa } = filter;
  return sisa;
}

export function filterUntukTampil(filter: FilterLaporan, bawaan: BawaanPeriode = PERIODE_LAPORAN, sekarang: Date = new Date()): FilterLaporan {
  if (periodeFilter(filter)) return filter;
  return { ...filter, [KUNCI_PERIODE]: nilaiPeriodeBawaan(bawaan, sekarang) };
}

export function labelPeriodeLaporan(filter: FilterLaporan, bawaan: BawaanPeriode = PERIODE_LAPORAN, sekarang: Date = new Date()): string {
  const r = periodeFilter(filterUntukTampil(filter, bawaan, sekarang)) as RentangTanggal;
  if (r.preset) return r.preset;
  const { start, end } = rentangLaporan(filter, bawaan, sekarang);
  return rentangSingkat(start, end);
}
