// The logo raster's pure steps: scaled height and its limits, the ordered dither, the GS v 0 header.
import { describe, expect, it } from 'vitest';
import { monokromDariRgba, perintahRaster, tinggiProporsional } from './logo';

function rgba(w: number, h: number, px: (x: number, y: number) => [number, number, number, number]): Uint8Array {
  const out = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) out.set(px(x, y), (y * w + x) * 4);
  return out;
}

describe('tinggiProporsional', () => {
  it.each([
    [128, 300, 150, 64],
    [192, 300, 150, 96],
    [128, 128, 601, 601],
    [128, 1000, 1, 1],
    [128, 0, 150, 0],
    [128, 300, 0, 0],
    [192, 3, 2, 128],
  ])('width %i of a %ix%i image is %i dots tall', (w, iw, ih, want) => expect(tinggiProporsional(w, iw, ih)).toBe(want));
});

describe('monokromDariRgba', () => {
  it('mid grey through the 4x4 ordered dither gives 55 AA 55 AA', () => {
    const b = monokromDariRgba(rgba(8, 4, () => [128, 128, 128, 255]), 8, 4);
    expect(b).toMatchObject({ lebar: 8, tinggi: 4 });
    expect([...b.baris]).toEqual([0x55, 0xaa, 0x55, 0xaa]);
  });

  it.each([
    ['black', [0, 0, 0, 255], 0xff],
    ['white', [255, 255, 255, 255], 0x00],
    ['transparent black stays white', [0, 0, 0, 127], 0x00],
    ['half-opaque black prints', [0, 0, 0, 128], 0xff],
    // Just under the lowest threshold (99.875) every dot is black; at the highest (156.125) none is.
    ['grey 99', [99, 99, 99, 255], 0xff],
    ['grey 157', [157, 157, 157, 255], 0x00],
  ] as const)('%s', (_n, px, byte) => {
    expect([...monokromDariRgba(rgba(8, 4, () => [...px]), 8, 4).baris]).toEqual([byte, byte, byte, byte]);
  });

  it('rows are ⌈width / 8⌉ bytes, the leftmost dot in the high bit, padding bits white', () => {
    const b = monokromDariRgba(rgba(10, 2, (x, y) => (x === 0 || (x === 9 && y === 1) ? [0, 0, 0, 255] : [255, 255, 255, 255])), 10, 2);
    expect([...b.baris]).toEqual([0x80, 0x00, 0x80, 0x40]);
  });

  it('luminance weighs the channels 0.299, 0.587, 0.114: pure blue (L 29) prints every dot, pure green (L 150) only two in sixteen', () => {
    const lum = (r: number, g: number, bl: number) => [...monokromDariRgba(rgba(4, 4, () => [r, g, bl, 255]), 4, 4).baris];
    expect(lum(0, 0, 255)).toEqual([0xf0, 0xf0, 0xf0, 0xf0]);
    // Thresholds above 149.685: 152.375 (row 1, x 2) and 156.125 (row 3, x 0).
    expect(lum(0, 255, 0)).toEqual([0x00, 0x20, 0x00, 0x80]);
  });
});

describe('perintahRaster', () => {
  it('GS v 0 with bytes per row and rows little-endian, then the bitmap', () => {
    const b = monokromDariRgba(rgba(128, 64, () => [0, 0, 0, 255]), 128, 64);
    const r = perintahRaster(b);
    expect([...r.slice(0, 8)]).toEqual([0x1d, 0x76, 0x30, 0x00, 0x10, 0x00, 0x40, 0x00]);
    expect(r.length).toBe(8 + 1024);
    const tinggi = perintahRaster({ lebar: 192, tinggi: 600, baris: new Uint8Array(24 * 600) });
    expect([...tinggi.slice(0, 8)]).toEqual([0x1d, 0x76, 0x30, 0x00, 24, 0x00, 0x58, 0x02]);
    expect(tinggi.length).toBe(8 + 14_400);
  });
});
