import { describe, expect, it } from 'vitest';
import { barisPilihKetik, bolehDikte, geserSorot, jenisTarget, kelasKotakIsian, ketikPersen, labelPresetPersen, saringOpsi } from './aturan';
import { saringPilihan, skorTeks } from '../pintasan/saring';

describe('input box', () => {
  it.each([
    [{}, 'flex-row items-center border rounded-xl px-3 border-outline-200 bg-background-0'],
    [{ galat: true, fokus: true }, 'flex-row items-center border rounded-xl px-3 border-error-500 bg-background-0'],
    [{ fokus: true, rapat: true }, 'flex-row items-center border rounded-xl border-primary-500 bg-background-0'],
    [{ nonaktif: true }, 'flex-row items-center border rounded-xl px-3 border-outline-200 bg-background-50'],
  ])('%j', (o, want) => expect(kelasKotakIsian(o)).toBe(want));
  it('dictation', () => {
    const f = () => {};
    expect(bolehDikte({ onChangeText: f })).toBe(true);
    expect(bolehDikte({ onChangeText: f, secureTextEntry: true })).toBe(false);
    expect(bolehDikte({ onChangeText: f, editable: false })).toBe(false);
    expect(bolehDikte({})).toBe(false);
    expect(jenisTarget('decimal-pad')).toBe('angka');
    expect(jenisTarget('email-address')).toBe('teks');
  });
});

describe('percent typing', () => {
  it.each([
    ['12.345', true, '12,34', 12.34],
    ['150', false, '150', 100],
    ['7a5', false, '75', 75],
    ['1234', false, '123', 100],
    ['99,5', true, '99,5', 99.5],
    ['abc', true, '', 0],
  ])('%j (decimal %j)', (t, d, teks, nilai) => expect(ketikPersen(t, d)).toEqual({ teks, nilai }));
  it('preset labels', () => {
    expect(labelPresetPersen(0)).toBe('Tanpa');
    expect(labelPresetPersen(11)).toBe('11%');
    expect(labelPresetPersen(2.5)).toBe('2,5%');
  });
});

describe('select and type-to-pick', () => {
  const OPSI = [
    { value: 'a', label: 'Makanan', hint: 'dapur' },
    { value: 'b', label: 'Minuman' },
    { value: 'c', label: 'Snack', hint: 'Makanan ringan' },
  ];
  it('the filter searches label and hint', () => {
    expect(saringOpsi(OPSI, ' makan ').map((o) => o.value)).toEqual(['a', 'c']);
    expect(saringOpsi(OPSI, 'DAPUR').map((o) => o.value)).toEqual(['a']);
    expect(saringOpsi(OPSI, '')).toHaveLength(3);
  });
  it('highlight wraps', () => {
    expect(geserSorot(2, 1, 3)).toBe(0);
    expect(geserSorot(0, -1, 3)).toBe(2);
  });
  it('skorTeks and saringPilihan', () => {
    expect(skorTeks('Stok Keluar', 'kel')).toBe(2);
    expect(skorTeks('Stok Keluar', 'stok keluar')).toBe(4);
    expect(skorTeks('Stok Keluar', 'tok')).toBe(1);
    expect(saringPilihan(['Teh Botol', 'Es Teh', 'Kopi'], 'teh')).toEqual(['Teh Botol', 'Es Teh']);
  });
  it.each([
    ['', ['kosong:Tanpa pilihan', 'opsi:MINUMAN', 'opsi:SNACK']],
    ['minuman', ['opsi:MINUMAN']],
    ['roti', ['buat:ROTI']],
    ['min', ['opsi:MINUMAN', 'buat:MIN']],
  ])('rows for %j', (q, want) => {
    const b = barisPilihKetik({ opsi: ['MINUMAN', 'SNACK'], kueri: q, bolehBuat: true });
    expect(b.map((x) => `${x.jenis}:${x.jenis === 'kosong' ? x.label : x.nilai}`)).toEqual(want);
  });
});
