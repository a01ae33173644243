// Camera scanning in Chromium: the decoder shipped with the pages (zxing-wasm, never fetched from elsewhere)
// reads an EAN-13, and the cashier's scanner adds what a fake camera shows, once while it stays in view.
import { chromium } from '@playwright/test';
import { test, expect } from './fixtures';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startQiro, stopQiro } from '../lib/qiro';
import { ean13, gambarJs, tulisVideoY4m } from '../lib/barcode';
import { bukaHalaman, keranjang, masukApi, pasangSesi, tungguKatalog } from '../lib/jual';
import { awasiTrekKameraDi, trekBerhentiDi } from '../lib/kamera';

const ROTI = ean13('899000000003');

test('the shipped decoder reads EAN-13 without the browser detector and without any other host', async ({ page, qiro }) => {
  const alamat: string[] = [];
  page.on('request', (r) => alamat.push(r.url()));
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  await page.goto(`${qiro.url}/kasir/__uji-pindai`);
  await expect(page.getByTestId('uji-siap')).toBeAttached({ timeout: 30_000 });
  expect(await page.evaluate('window.__kovra.detektorZxing')).toBe(true);
  const hasil = await page.evaluate(`window.__kovra.pindaiGambar(${gambarJs(ROTI)})`);
  expect(hasil).toMatchObject([{ type: 'ean13', data: ROTI }]);
  expect(alamat.some((u) => u.startsWith(qiro.url) && u.endsWith('.wasm') && /zxing_reader/.test(u))).toBe(true);
  expect(alamat.filter((u) => !u.startsWith(qiro.url) && !u.startsWith('data:') && !u.startsWith('blob:'))).toEqual([]);
});

test('the camera scanner adds what it sees once, and stays open for the next item', async () => {
  test.setTimeout(120_000);
  const dir = mkdtempSync(join(tmpdir(), 'kamera-'));
  const video = join(dir, 'roti.y4m');
  tulisVideoY4m(video, ROTI);
  const q = await startQiro({ seedDemo: true });
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    await context.grantPermissions(['camera'], { origin: q.url });
    const page = await context.newPage();
    await pasangSesi(page, await masukApi(q, q.demo!.email, q.demo!.password));
    await bukaHalaman(page, q, '/kasir');
    await tungguKatalog(page, 300);
    await awasiTrekKameraDi(page);
    await page.getByTestId('buka-pemindai').click();
    await expect(page.getByTestId('pemindai')).toBeVisible();
    await expect(page.getByTestId('umpan-pindai')).toHaveText('Ditambahkan: Roti Bakar Cokelat', { timeout: 30_000 });
    await expect(page.getByTestId('toast-pesan')).toHaveText('"Roti Bakar Cokelat" masuk keranjang');
    // The label stays in front of the camera: read again and again, added once.
    await page.waitForTimeout(3_000);
    expect((await keranjang(page)).map((l) => [l.kode, l.qty])).toEqual([['BRG003', 1]]);
    await expect(page.getByTestId('pemindai')).toBeVisible();
    await page.getByTestId('tutup-pemindai').click();
    await expect(page.getByTestId('pemindai')).toHaveCount(0);
    // Closed, the preview let its video go before the camera stopped (WebKitGTK's player can lock the page up
    // when a stream's tracks stop under a video still showing it).
    expect(await trekBerhentiDi(page)).toBe(0);
  } finally {
    await browser.close();
    await stopQiro(q);
  }
});
