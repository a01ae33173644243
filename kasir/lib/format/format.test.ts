import { describe, expect, it } from 'vitest';
import {
  bacaPersen,
  cn,
  formatAmountInput,
  formatCurrency,
  formatPrice,
  getProductImageSource,
  initialsFromName,
  jepitDiskonNota,
  kunciCacheGambar,
  parseAmountInput,
  persenUntukServer,
  rentangSingkat,
  safeBigInt,
  tanggalLokal,
  tanggalSingkat,
  truncate,
  tulisPersen,
} from './index';

const NBSP = '\u00a0';

describe('money', () => {
  it.each<[number | string, string]>([
    [0, `Rp${NBSP}0`],
    [1500, `Rp${NBSP}1.500`],
    [1234567, `Rp${NBSP}1.234.567`],
    ['250000', `Rp${NBSP}250.000`],
    [-1500, `-Rp${NBSP}1.500`],
    [999.5, `Rp${NBSP}1.000`],
  ])('formatCurrency(%j)', (v, want) => expect(formatCurrency(v)).toBe(want));

  it('formatPrice has the grouping without the symbol', () => {
    expect(formatPrice(1234567)).toBe('1.234.567');
    expect(formatPrice('-2500')).toBe('-2.500');
  });

  it.each<[string, number]>([
    [`Rp${NBSP}1.250.000`, 1250000],
    ['', 0],
    ['abc', 0],
    ['0007', 7],
  ])('parseAmountInput(%j)', (t, want) => expect(parseAmountInput(t)).toBe(want));

  it.each<[string, string]>([
    ['0007', '7'],
    ['000', '0'],
    ['', ''],
    ['Rp 1250000', '1.250.000'],
    ['12345678901234567890', '12.345.678.901.234.567.890'],
  ])('formatAmountInput(%j)', (t, want) => expect(formatAmountInput(t)).toBe(want));
});

describe('percent and bill discount', () => {
  it.each<[string, number]>([
    ['12,345', 12.35],
    ['150', 100],
    ['-5', 5],
    ['abc', 0],
    ['0', 0],
    ['7.5', 7.5],
    ['1,2,3', 1.23], // only the first comma is the decimal point
  ])('bacaPersen(%j)', (t, want) => expect(bacaPersen(t)).toBe(want));

  it('tulisPersen and persenUntukServer', () => {
    expect(tulisPersen(12.5)).toBe('12,5');
    expect(persenUntukServer(12.9)).toBe(12);
    expect(persenUntukServer(150)).toBe(100);
    expect(persenUntukServer(-1)).toBe(0);
    expect(persenUntukServer(Number.NaN)).toBe(0);
  });

  it.each<[number, number, number]>([
    [10.6, 5, 5],
    [10.4, 50, 10],
    [-3, 50, 0],
    [Number.POSITIVE_INFINITY, 50, 0],
    [20, -10, 0],
  ])('jepitDiskonNota(%d, %d)', (d, s, want) => expect(jepitDiskonNota(d, s)).toBe(want));
});

describe('dates', () => {
  it('short dates', () => {
    expect(tanggalSingkat('2025-03-07')).toBe('07 Mar 25');
    expect(tanggalSingkat(new Date(2024, 7, 17))).toBe('17 Agu 24');
    expect(tanggalSingkat('bukan tanggal')).toBe('bukan tanggal');
    expect(tanggalSingkat(null)).toBe('—');
    expect(tanggalSingkat('')).toBe('—');
    expect(rentangSingkat('2025-03-07', '2025-03-07')).toBe('07 Mar 25');
    expect(rentangSingkat('2025-03-01', '2025-03-31')).toBe('01 Mar 25 s.d. 31 Mar 25');
    expect(tanggalLokal(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
  });
});

describe('text helpers', () => {
  it.each<[string, string]>([
    ['  budi   santoso  wijaya ', 'BS'],
    ['a', 'A'],
    ['siti', 'SI'],
    ['   ', '?'],
    ['', '?'],
  ])('initialsFromName(%j)', (n, want) => expect(initialsFromName(n)).toBe(want));

  it('cn, truncate, safeBigInt', () => {
    expect(cn('a', '', null, undefined, false, 'b')).toBe('a b');
    expect(truncate('abcdef', 6)).toBe('abcdef');
    expect(truncate('abcdefg', 6)).toBe('abcde…');
    expect(safeBigInt('123')).toBe(123n);
    expect(safeBigInt(1.5)).toBe(0n);
    expect(safeBigInt('x')).toBe(0n);
    expect(safeBigInt(undefined)).toBe(0n);
  });
});

describe('product images', () => {
  it('cached URL, absolute paths and the resizer', () => {
    expect(getProductImageSource(null)).toBeNull();
    expect(getProductImageSource('//cdn.example/a.png')).toEqual({ uri: 'https://cdn.example/a.png' });
    expect(getProductImageSource('blob:abc')).toEqual({ uri: 'blob:abc' });
    expect(getProductImageSource('a.png', 'https://x/resources/image?src=a.png&w=128')).toEqual({
      uri: 'https://x/resources/image?src=a.png&w=128',
      cacheKey: 'img:a.png:w128',
    });
    const r = getProductImageSource('produk/a b.png')!;
    expect(r.uri.endsWith('/resources/image?src=produk%2Fa%20b.png&w=256&q=70')).toBe(true);
    expect(r.cacheKey).toBe('img:produk/a b.png:w256');
    expect(kunciCacheGambar('/resources/image?src=x')).toBe('img:x:w0');
    expect(kunciCacheGambar('/resources/image')).toBeUndefined();
  });
});
