import { describe, expect, it } from 'vitest';
import { filterUntukLencana, filterUntukTampil, KUNCI_PERIODE, labelPeriodeLaporan, nilaiPeriodeBawaan, PERIODE_LAPORAN, rentangLaporan } from './periode';
import { jumlahFilterAktif } from '@/components/templates/daftar';

// 15 March 2025, local time.
const KINI = new Date(2025, 2, 15, 10, 0, 0);
const periode = (start: string, end: string, preset?: string) => ({ kind: 'date' as const, start, end, ...(preset ? { preset } : {}) });

describe('nilaiPeriodeBawaan', () => {
  it.each([
    ['Hari ini', '2025-03-15', '2025-03-15'],
    ['7 hari terakhir', '2025-03-09', '2025-03-15'],
    ['30 hari terakhir', '2025-02-14', '2025-03-15'],
    ['Bulan ini', '2025-03-01', '2025-03-31'],
    ['Bulan lalu', '2025-02-01', '2025-02-28'],
    ['Tahun ini', '2025-01-01', '2025-12-31'],
  ])('%s', (label, start, end) => {
    expect(nilaiPeriodeBawaan(label, KINI)).toEqual({ kind: 'date', start, end, preset: label });
  });
  it('an explicit range is kept as given, without a preset', () => {
    expect(nilaiPeriodeBawaan({ start: '2025-01-05', end: '2025-01-09' }, KINI)).toEqual(periode('2025-01-05', '2025-01-09'));
  });
  it('the default default is "Bulan ini"', () => {
    expect(PERIODE_LAPORAN).toBe('Bulan ini');
    expect(nilaiPeriodeBawaan(undefined, KINI).preset).toBe('Bulan ini');
  });
  it('an unknown preset throws', () => {
    expect(() => nilaiPeriodeBawaan('Minggu depan', KINI)).toThrow('Preset periode tidak dikenal: Minggu depan');
  });
});

describe('rentangLaporan', () => {
  it.each([
    ['only an end date', periode('', '2025-03-10'), { start: '2025-03-10', end: '2025-03-10' }],
    ['only a start date', periode('2025-03-04', ''), { start: '2025-03-04', end: '2025-03-04' }],
    ['start after end is swapped', periode('2025-03-10', '2025-03-01'), { start: '2025-03-01', end: '2025-03-10' }],
    ['an ordinary range', periode('2025-03-01', '2025-03-10'), { start: '2025-03-01', end: '2025-03-10' }],
  ])('%s', (_n, v, hasil) => {
    expect(rentangLaporan({ [KUNCI_PERIODE]: v }, PERIODE_LAPORAN, KINI)).toEqual(hasil);
  });
  it.each([
    ['no period', {}],
    ['an empty range', { periode: periode('', '') }],
    ['a list', { periode: ['2025-01-01'] }],
    ['a number range', { periode: { kind: 'number', min: 1, max: 2 } }],
  ])('%s falls back to the default', (_n, f) => {
    expect(rentangLaporan(f as never, '7 hari terakhir', KINI)).toEqual({ start: '2025-03-09', end: '2025-03-15' });
  });
});

describe('badge and shown filter', () => {
  it('an explicit default period adds no badge', () => {
    const f = { [KUNCI_PERIODE]: periode('2025-03-01', '2025-03-31'), status: 'LUNAS' };
    expect(filterUntukLencana(f, PERIODE_LAPORAN, KINI)).toEqual({ status: 'LUNAS' });
    expect(jumlahFilterAktif(filterUntukLencana(f, PERIODE_LAPORAN, KINI))).toBe(1);
  });
  it('another period counts', () => {
    const f = { [KUNCI_PERIODE]: periode('2025-03-01', '2025-03-02') };
    expect(filterUntukLencana(f, PERIODE_LAPORAN, KINI)).toBe(f);
    expect(jumlahFilterAktif(filterUntukLencana(f, PERIODE_LAPORAN, KINI))).toBe(1);
  });
  it('the shown filter carries the default period when none is chosen', () => {
    expect(filterUntukTampil({ a: 'x' }, PERIODE_LAPORAN, KINI)).toEqual({ a: 'x', periode: periode('2025-03-01', '2025-03-31', 'Bulan ini') });
    const f = { periode: periode('2025-01-01', '2025-01-02') };
    expect(filterUntukTampil(f, PERIODE_LAPORAN, KINI)).toBe(f);
  });
  it.each([
    ['no period: the default preset', {}, 'Bulan ini'],
    ['a chosen preset', { periode: periode('2025-03-09', '2025-03-15', '7 hari terakhir') }, '7 hari terakhir'],
    ['a range', { periode: periode('2025-03-10', '2025-03-01') }, '01 Mar 25 s.d. 10 Mar 25'],
    ['one day', { periode: periode('2025-03-04', '') }, '04 Mar 25'],
  ])('label: %s', (_n, f, label) => {
    expect(labelPeriodeLaporan(f as never, PERIODE_LAPORAN, KINI)).toBe(label);
  });
});
