import { describe, expect, it } from 'vitest';
import { dibekukan, tahapBerikut, type TahapBeku } from './beku';

describe('a left screen held while another has the focus', () => {
  it.each<[boolean, TahapBeku, boolean, TahapBeku]>([
    // focus, stage → held now, next stage
    [true, 'aktif', false, 'aktif'],
    [true, 'beku', false, 'aktif'], // back to it: shown in the same render
    [true, 'menunggu', false, 'aktif'],
    [false, 'aktif', true, 'menunggu'], // the navigation's render already skips it
    [false, 'menunggu', true, 'menunggu'], // until the new screen is up
    [false, 'menutup', false, 'beku'], // its one closing render, then held
    [false, 'beku', true, 'beku'],
  ])('focus %s in %s: held %s, then %s', (fokus, tahap, beku, berikut) => {
    expect(dibekukan(fokus, tahap)).toBe(beku);
    expect(tahapBerikut(fokus, tahap)).toBe(berikut);
  });
});
