import { describe, expect, it } from 'vitest';
import { barisPilihRef, labelTombolPilihRef } from './pilihRef';

describe('barisPilihRef', () => {
  it.each([
    ['nothing chosen', ['MINUMAN', 'SNACK'], '', ['*Tanpa kategori', 'MINUMAN', 'SNACK']],
    ['the current one marked', ['MINUMAN', 'SNACK'], 'SNACK', ['Tanpa kategori', 'MINUMAN', '*SNACK']],
    ['repeats and blanks dropped, order kept', ['SNACK', '', 'MINUMAN', 'SNACK', ' '], 'MINUMAN', ['Tanpa kategori', 'SNACK', '*MINUMAN']],
    ['a value no longer listed marks nothing', ['MINUMAN'], 'LAMA', ['Tanpa kategori', 'MINUMAN']],
    ['no names at all', [], '', ['*Tanpa kategori']],
  ])('%s', (_n, opsi, nilai, harap) => {
    const b = barisPilihRef(opsi, nilai, 'Tanpa kategori');
    expect(b.map((x) => (x.terpilih ? '*' : '') + x.label)).toEqual(harap);
    expect(b[0].nilai).toBe('');
  });
});

describe('labelTombolPilihRef', () => {
  it.each([
    ['Pilih kategori', 'MINUMAN', 'Pilih kategori, MINUMAN'],
    ['Pilih brand', '', 'Pilih brand, belum dipilih'],
    ['Pilih brand', '  ', 'Pilih brand, belum dipilih'],
  ])('%s / %j', (ph, nilai, harap) => expect(labelTombolPilihRef(ph, nilai)).toBe(harap));
});
