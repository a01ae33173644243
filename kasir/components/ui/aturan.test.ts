import { describe, expect, it } from 'vitest';
import { ambilArah, barisUbin, DURASI_SLIDE_MS, masukBergeser, dekatUjungGulir, hitungGeser, lepasBawaan, seretMenutup, tandaiMundur, teksTombolKop, teksUang } from './aturan';

const KARTU = 'bg-background-0 rounded-2xl border border-outline-200 p-4';

describe('lepasBawaan', () => {
  it.each([
    ['p-0 bg-primary-50', 'rounded-2xl border border-outline-200 p-0 bg-primary-50'],
    ['px-2', `${KARTU} px-2`],
    ['p-[3px]', 'bg-background-0 rounded-2xl border border-outline-200 p-[3px]'],
    ['rounded-none border-error-300', 'bg-background-0 border p-4 rounded-none border-error-300'],
    ['rounded-t-xl', `${KARTU} rounded-t-xl`],
    ['bg-[#fff] mt-2', `${KARTU} bg-[#fff] mt-2`],
    ['dark:bg-primary-900', `${KARTU} dark:bg-primary-900`],
    ['', KARTU],
  ])('%j', (pemanggil, hasil) => expect(lepasBawaan(KARTU, pemanggil)).toBe(hasil));
  it('a text colour replaces the base text colour', () => {
    expect(lepasBawaan('text-typography-900 font-bold', 'text-white')).toBe('font-bold text-white');
  });
});

describe('texts', () => {
  it.each([
    [-1500, false, '-Rp\u00a01.500'],
    [0, true, '+Rp\u00a00'],
    [1234567, false, 'Rp\u00a01.234.567'],
    ['2500', true, '+Rp\u00a02.500'],
  ])('teksUang(%j, %j)', (n, tanda, want) => expect(teksUang(n, tanda)).toBe(want));
  it.each([
    ['Pelanggan baru', undefined, 'Pelanggan'],
    ['Barang BARU', undefined, 'Barang'],
    ['Pelanggan baru', 'Tambah', 'Tambah'],
    ['Baru', undefined, 'Baru'],
  ])('teksTombolKop(%j, %j)', (l, t, want) => expect(teksTombolKop(l, t)).toBe(want));
});

describe('entrance and gestures', () => {
  it('direction is read once', () => {
    expect(ambilArah()).toBe('maju');
    tandaiMundur();
    expect(ambilArah()).toBe('mundur');
    expect(ambilArah()).toBe('maju');
  });
  it('offset', () => {
    expect(hitungGeser(390, 'maju')).toBeCloseTo(136.5);
    expect(hitungGeser(1280, 'mundur')).toBeCloseTo(-168);
  });
  it('slides on phones and tablets within the kit\'s transition, not on the desktop', () => {
    expect(DURASI_SLIDE_MS).toBeLessThanOrEqual(220);
    expect([390, 599, 768, 839, 840, 1280, 1440].map(masukBergeser)).toEqual([true, true, true, true, false, false, false]);
  });
  it.each([
    [60, 100, false],
    [91, 0, true],
    [100, 0, true],
    [20, 801, true],
  ])('drag %d px at %d px/s closes: %j', (g, v, want) => expect(seretMenutup(g, v)).toBe(want));
  it('end of scroll within 480 px', () => {
    const e = (y: number) => ({ layoutMeasurement: { height: 500 }, contentOffset: { y }, contentSize: { height: 2000 } });
    expect(dekatUjungGulir(e(1019))).toBe(false);
    expect(dekatUjungGulir(e(1020))).toBe(true);
  });
  it('three tiles on a narrow window: two, then one and an empty cell', () => {
    expect(barisUbin([1, 2, 3], false)).toEqual([[1, 2], [3, null]]);
    expect(barisUbin([1, 2, 3], true)).toEqual([[1, 2, 3]]);
    expect(barisUbin([1, 2, 3, 4, 5], true)).toEqual([[1, 2, 3, 4], [5, null, null, null]]);
  });
});
