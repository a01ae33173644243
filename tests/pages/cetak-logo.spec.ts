// The logo raster in the browser: scaled, dithered and framed as GS v 0, pinned in golden files; a logo
// that would stand over 600 dots, an undecodable one and a slow one give no logo.
import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { LOGO_JS } from '../lib/logo';

const EMAS = resolve(import.meta.dirname, '..', '..', 'kasir', 'features', 'cetak', 'golden');

async function buka(page: Page, url: string) {
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await expect(page.getByTestId('uji-siap')).toBeAttached();
}

test('a 300 x 150 logo at 128 and 192 dots matches its golden raster; 601 dots tall is dropped', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-cetak`);
  const r = await page.evaluate(async (logoJs) => {
    const c = (window as any).__kovra.cetak;
    const url = eval(logoJs);
    const tinggi = document.createElement('canvas');
    tinggi.width = 128; tinggi.height = 601;
    const logo601 = tinggi.toDataURL('image/png');
    return {
      r128: Array.from(await c.rasterLogo(url, 128)) as number[],
      r192: Array.from(await c.rasterLogo(url, 192)) as number[],
      r601: await c.rasterLogo(logo601, 128),
      r600: (await c.rasterLogo(logo601, 127))?.length ?? null,
      nol: await c.rasterLogo(url, 0),
    };
  }, LOGO_JS);
  expect(r.r128.slice(0, 8)).toEqual([0x1d, 0x76, 0x30, 0x00, 0x10, 0x00, 0x40, 0x00]);
  expect(r.r128).toHaveLength(8 + 1024);
  expect(r.r192.slice(0, 8)).toEqual([0x1d, 0x76, 0x30, 0x00, 0x18, 0x00, 0x60, 0x00]);
  expect(r.r192).toHaveLength(8 + 24 * 96);
  for (const [nama, bytes] of [['logo-300x150-128.bin', r.r128], ['logo-300x150-192.bin', r.r192]] as const) {
    const berkas = resolve(EMAS, nama);
    if (process.env.KOVRA_PERBARUI_EMAS === '1') writeFileSync(berkas, Buffer.from(bytes));
    expect(Buffer.from(bytes).equals(readFileSync(berkas)), nama).toBe(true);
  }
  expect(r.r601).toBeNull();
  // 127 dots wide: 127 × 601 / 128 rounds to 596 rows, within the limit.
  expect(r.r600).toBe(8 + 16 * 596);
  expect(r.nol).toBeNull();
});

test('an image that cannot be decoded, or that takes over 4 s, gives no logo and says why', async ({ page, qiro }) => {
  await page.route('**/logo-lambat.png', () => {}); // never answered
  await buka(page, `${qiro.url}/kasir/__uji-cetak`);
  const pesan: string[] = [];
  page.on('console', (m) => m.type() === 'warning' && pesan.push(m.text()));
  const r = await page.evaluate(async (asal) => {
    const c = (window as any).__kovra.cetak;
    const rusak = await c.rasterLogo('data:image/png;base64,AAAA', 128);
    const mulai = performance.now();
    const lambat = await c.rasterLogo(`${asal}/logo-lambat.png`, 128);
    return { rusak, lambat, ms: performance.now() - mulai };
  }, qiro.url);
  expect(r.rusak).toBeNull();
  expect(r.lambat).toBeNull();
  expect(r.ms).toBeGreaterThanOrEqual(3_900);
  expect(r.ms).toBeLessThan(8_000);
  expect(pesan).toEqual(['[printer] logo: Logo gagal di-decode.', '[printer] logo: Logo terlalu lama di-decode.']);
});
