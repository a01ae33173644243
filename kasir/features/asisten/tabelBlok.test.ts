import { describe, expect, it } from 'vitest';
import { belahBlok } from './markdown';
import { blokBaris } from './tabelBlok';

describe('long tables in blocks', () => {
  it.each([
    [0, [0]],
    [1, [1]],
    [25, [25]],
    [26, [25, 1]],
    [100, [25, 25, 25, 25]],
  ])('%i rows make blocks of %j', (n, ukuran) => {
    const rows = Array.from({ length: n }, (_, i) => i);
    const blok = blokBaris(rows);
    expect(blok.map((b) => b.length)).toEqual(ukuran);
    expect(blok.flat()).toEqual(rows);
  });
});

describe('blocks read once per text', () => {
  it('the same text gives the same blocks; the oldest text leaves first', async () => {
    const { belahBlokTersimpan, MAKS_TERSIMPAN } = await import('./markdown');
    const a = belahBlokTersimpan('| A |\n|---|\n| 1 |');
    expect(belahBlokTersimpan('| A |\n|---|\n| 1 |')).toBe(a);
    expect(belahBlokTersimpan('| A |\n|---|\n| 2 |')).not.toBe(a);
    expect(a).toEqual(belahBlok('| A |\n|---|\n| 1 |'));
    const pertama = belahBlokTersimpan('teks 0');
    for (let i = 1; i <= MAKS_TERSIMPAN; i++) belahBlokTersimpan(`teks ${i}`);
    expect(belahBlokTersimpan('teks 0')).not.toBe(pertama);
    expect(belahBlokTersimpan(`teks ${MAKS_TERSIMPAN}`)).toBe(belahBlokTersimpan(`teks ${MAKS_TERSIMPAN}`));
  });
});
