// The local database across page loads in Chromium with its back-forward cache on (the test tool turns it
// off by default): a page left for another one gives up the database, and one restored from the cache opens it
// again.
import { test, expect } from './fixtures';
import { bukaUjiDb, nilai as v } from './uji';

test.use({
  launchOptions: {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    ignoreDefaultArgs: ['--disable-back-forward-cache'],
  },
});

const SIBUK = `k.db.upsertProducts([{ kode: 'A1', nama: 'Kopi Susu', barcode: '8991', hargajual: 12000 }])
  .then(() => k.db.findProductByScan('8991')).then(() => k.db.searchProducts('kopi')).then((r) => r.length)`;
const BUKA = `(async () => { const t0 = performance.now(); const p = await k.db.findProductByScan('8991');
  return [p && p.nama, performance.now() - t0 < 5000]; })()`;

test('a page left for another one gives up the database; restored from the cache it opens it again', async ({ page, qiro, consoleErrors }) => {
  await bukaUjiDb(page, qiro);
  await page.evaluate(() => {
    (window as any).__halamanPertama = true;
    (window as any).__kembali = [];
    addEventListener('pageshow', (e) => (window as any).__kembali.push(e.persisted));
  });
  expect(await v(page, SIBUK)).toBe(1);

  await page.evaluate((u) => location.assign(u), `${qiro.url}/kasir/__uji-db?kedua=1`);
  await page.waitForURL(/kedua=1/);
  await expect(page.getByTestId('uji-siap')).toBeAttached();
  expect(await v(page, BUKA)).toEqual(['Kopi Susu', true]);
  expect(await v(page, SIBUK)).toBe(1);

  // A page restored from the cache fires no load event.
  await page.goBack({ waitUntil: 'commit' });
  await expect.poll(() => page.evaluate(() => Boolean((window as any).__halamanPertama))).toBe(true);
  expect(await page.evaluate(() => (window as any).__kembali)).toEqual([true]);
  expect(await v(page, BUKA)).toEqual(['Kopi Susu', true]);
  expect(consoleErrors).toEqual([]);
});
