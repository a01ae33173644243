import { describe, expect, it } from 'vitest';
import { bentukPanelAsisten, breakpointForWidth, hitungLayout, kolomUbin, lebarTersedia, pickByBreakpoint } from './tata';

describe('breakpoints', () => {
  it.each([
    [599, 'compact'],
    [600, 'medium'],
    [839, 'medium'],
    [840, 'expanded'],
    [1439, 'expanded'],
    [1440, 'luas'],
    [Number.NaN, 'compact'],
    [Number.POSITIVE_INFINITY, 'compact'],
  ])('%d → %s', (w, bp) => expect(breakpointForWidth(w)).toBe(bp));

  it('a 900-px window with the assistant docked lays out compact but keeps the side rail', () => {
    const l = hitungLayout(900, 800, true);
    expect(l).toMatchObject({ bp: 'compact', width: 548, isWide: true, dokAsistenAktif: true, productColumns: 2 });
    expect(hitungLayout(900, 800, false)).toMatchObject({ bp: 'expanded', width: 900, dokAsistenAktif: false, hasCartPanel: true });
  });

  it('the assistant panel shape', () => {
    expect(bentukPanelAsisten(700, 470)).toEqual({ jenis: 'dok', lebar: 320 });
    expect(bentukPanelAsisten(700, 480)).toEqual({ jenis: 'lembar', tinggiSetengah: 288, tinggiPenuh: 442 });
    expect(bentukPanelAsisten(1000, 300)).toEqual({ jenis: 'dok', lebar: 352 });
    expect(bentukPanelAsisten(400, 2000)).toEqual({ jenis: 'lembar', tinggiSetengah: 512, tinggiPenuh: 1840 });
    expect(bentukPanelAsisten(400, 0)).toEqual({ jenis: 'lembar', tinggiSetengah: 352, tinggiPenuh: 589 });
  });

  it('pickByBreakpoint falls back to the next narrower value', () => {
    expect(pickByBreakpoint('luas', { compact: 1, medium: 2 })).toBe(2);
    expect(pickByBreakpoint('compact', { medium: 2 })).toBeUndefined();
  });

  it('lebarTersedia and kolomUbin', () => {
    expect(lebarTersedia(1000, { rail: 80, panelDok: 352 })).toBe(568);
    expect(lebarTersedia(300, { panelDok: 352 })).toBe(0);
    expect(kolomUbin(0, { lebarMin: 100, min: 2 })).toBe(2);
    expect(kolomUbin(432, { lebarMin: 100 })).toBe(4);
    expect(kolomUbin(10_000, { lebarMin: 10 })).toBe(8);
  });
});
