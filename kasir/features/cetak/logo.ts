// The store logo as an ESC/POS raster image: scaled to the paper's dot width, dithered to one bit per dot.

export const BATAS_TINGGI_LOGO = 600;
export const BATAS_DEKODE_LOGO_MS = 4_000;
export const PESAN_LOGO_LAMBAT = 'Logo terlalu lama di-decode.';
export const PESAN_LOGO_GAGAL = 'Logo gagal di-decode.';

/** 4 × 4 ordered-dither (Bayer) matrix. */
const BAYER = [
  [0, 8, 2, 10],
  [12, 4, 14, 6],
  [3, 11, 1, 9],
  [15, 7, 13, 5],
];
const AMBANG = BAYER.map((r) => r.map((m) => 128 + 60 * ((m + 0.5) / 16 - 0.5)));

export interface BitmapMonokrom {
  /** Width in dots. */
  lebar: number;
  tinggi: number;
  /** ⌈lebar / 8⌉ bytes per row, leftmost dot in the highest bit, 1 = black. */
  baris: Uint8Array;
}

export function tinggiProporsional(lebarTarget: number, lebarGambar: number, tinggiGambar: number): number {
  if (!(lebarGambar > 0) || !(tinggiGambar > 0)) return 0;
  return Math.max(1, Math.round((lebarTarget * tinggiGambar) / lebarGambar));
}

export function monokromDariRgba(rgba: ArrayLike<number>, lebar: number, tinggi: number): BitmapMonokrom {
  const perBaris = Math.ceil(lebar / 8);
  const baris = new Uint8Array(perBaris * tinggi);
  for (let y = 0; y < tinggi; y++) {
    const ambang = AMBANG[y & 3];
    for (let x = 0; x < lebar; x++) {
      const i = (y * lebar + x) * 4;
      if (rgba[i + 3] < 128) continue;
      const l = 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
      if (l < ambang[x & 3]) baris[y * perBaris + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return { lebar, tinggi, baris };
}

/** GS v 0, normal mode: x = bytes per row, y = rows, both little-endian, then the bitmap. */
export function perintahRaster(b: BitmapMonokrom): Uint8Array {
  const x = Math.ceil(b.lebar / 8);
  const out = new Uint8Array(8 + b.baris.length);
  out.set([0x1d, 0x76, 0x30, 0x00, x & 0xff, (x >> 8) & 0xff, b.tinggi & 0xff, (b.tinggi >> 8) & 0xff]);
  out.set(b.baris, 8);
  return out;
}

function dekode(url: string): Promise<HTMLImageElement> {
  return new Promise((ok, gagal) => {
    const img = new Image();
    let selesai = false;
    const akhiri = (f: () => void) => {
      if (selesai) return;
      selesai = true;
      clearTimeout(jam);
      f();
    };
    const jam = setTimeout(() => akhiri(() => gagal(new Error(PESAN_LOGO_LAMBAT))), BATAS_DEKODE_LOGO_MS);
    if (!/^(data|blob):/i.test(url)) img.crossOrigin = 'anonymous';
    img.onload = () => akhiri(() => ok(img));
    img.onerror = () => akhiri(() => gagal(new Error(PESAN_LOGO_GAGAL)));
    img.src = url;
  });
}

/**
 * The raster command bytes of a logo at the given dot width, or null: no page document, no width, an
 * image that cannot be decoded in time, or one that would stand taller than 600 dots. A receipt prints
 * without its logo rather than not at all.
 */
export async function rasterLogo(url: string, lebar: number): Promise<Uint8Array | null> {
  if (typeof document === 'undefined' || !(lebar > 0)) return null;
  try {
    const img = await dekode(url);
    const w = Math.round(lebar);
    const h = tinggiProporsional(w, img.naturalWidth, img.naturalHeight);
    if (h <= 0 || h > BATAS_TINGGI_LOGO) return null;
    const kanvas = document.createElement('canvas');
    kanvas.width = w;
    kanvas.height = h;
    const ctx = kanvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) return null;
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, w, h);
    ctx.drawImage(img, 0, 0, w, h);
    return perintahRaster(monokromDariRgba(ctx.getImageData(0, 0, w, h).data, w, h));
  } catch (e) {
    console.warn('[printer] logo:', e instanceof Error ? e.message : e);
    return null;
  }
}
