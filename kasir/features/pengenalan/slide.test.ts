import { describe, expect, it } from 'vitest';
import { indeksSlide, SLIDES, tinggiAtas } from './slide';

describe('intro slides', () => {
  it('four slides, the last one the store setup', () => {
    expect(SLIDES.map((s) => s.eyebrow)).toEqual(['Kasir', 'Manajemen', 'Andal', 'Langkah Berikutnya']);
  });

  it.each([
    [0, 390, 0],
    [194, 390, 0],
    [196, 390, 1],
    [390 * 3, 390, 3],
    [390 * 5, 390, 3],
    [-40, 390, 0],
    [100, 0, 0],
  ])('offset %i at width %i → slide %i', (o, w, i) => expect(indeksSlide(o, w)).toBe(i));

  it.each([
    [500, false, 260],
    [900, false, 450],
    [900, true, 378],
  ])('upper part for height %i (wide %s) is %i', (h, lebar, t) => expect(tinggiAtas(h, lebar)).toBe(t));
});
