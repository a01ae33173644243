// Choosing a store in Chromium: a fresh device signs in to the demo store and the till has its catalogue at
// once (no "Perbarui"), nothing that needs a store goes out before one is chosen, and a sale left waiting while
// the session had ended goes out once, under its own store, as soon as the store is chosen again.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { requests, startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { antrean, jualPindai, keranjang, penjualan, tungguKatalog } from '../lib/jual';
import { ean13 } from '../lib/barcode';
import { isiMasuk, masukLewatLayar, perangkatBaru, tokenSesi } from './sesi';

const ROTI = ean13('899000000003');
/** What needs a store: the seat, the catalogue and the queues. */
const BUTUH_TOKO = /^\/api\/mobile\/pos\/(device\/heartbeat|device\/claim|sync|checkout)/;

let demo: Qiro;
test.beforeAll(async () => {
  demo = await startQiro({ seedDemo: true });
});
test.afterAll(async () => {
  await stopQiro(demo);
});

async function kePilihToko(page: Page) {
  await expect(page.getByText('Pilih Toko', { exact: true })).toBeVisible({ timeout: 30_000 });
  await expect(page.getByLabel('Pilih toko Toko Demo')).toBeVisible({ timeout: 30_000 });
}

/** The requests that needed a store since `sejak`, with the store they carried and the answer's status. */
async function permintaanToko(q: Qiro, sejak: number) {
  return (await requests(q, { path: '/api/mobile/pos/*', since: sejak }))
    .filter((r) => BUTUH_TOKO.test(r.path))
    .map((r) => ({ path: r.path, toko: r.headers['x-store-id'] ?? null, status: r.status }));
}

const seqTerakhir = async (q: Qiro) => Math.max(0, ...(await requests(q, {})).map((r) => r.seq));

test('a fresh device: sign in, pick the store, and the till lists the catalogue without a tap; a scan adds at once', async ({ page }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  await perangkatBaru(page);
  const awal = await seqTerakhir(demo);
  await masukLewatLayar(page, demo, demo.demo!.email, demo.demo!.password);
  await kePilihToko(page);
  // Longer than the frame's first wait (2.5 s): with no store chosen nothing of the sort has gone out.
  await page.waitForTimeout(4_000);
  expect(await permintaanToko(demo, awal)).toEqual([]);

  await page.getByLabel('Pilih toko Toko Demo').click();
  // The full synchronisation starts with the choice: the catalogue is there without "Perbarui".
  await tungguKatalog(page, 300);
  await expect.poll(async () => (await permintaanToko(demo, awal)).some((r) => r.path === '/api/mobile/pos/sync' && r.status === 200)).toBe(true);
  const dikirim = await permintaanToko(demo, awal);
  expect(dikirim.every((r) => r.toko !== null && r.status !== null && r.status < 400)).toBe(true);
  expect(dikirim.some((r) => r.path === '/api/mobile/pos/sync')).toBe(true);

  // Home, where the choice lands, counts the catalogue and the time of its pull.
  await expect(page.getByTestId('kartu-total-produk')).toContainText('311', { timeout: 10_000 });
  await expect(page.getByTestId('teks-sinkron-terakhir')).not.toHaveText(/Belum pernah|—/);

  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/kasir'));
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible({ timeout: 10_000 });
  await expect(page.getByText('Belum ada barang')).toHaveCount(0);
  await expect(page.getByTestId('cari-kasir')).toBeFocused();
  await page.keyboard.type(ROTI, { delay: 4 });
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('toast-pesan')).toHaveText('"Roti Bakar Cokelat" masuk keranjang');
  expect((await keranjang(page)).map((l) => [l.kode, l.qty])).toEqual([['BRG003', 1]]);
});

test('a sale paid after the session ended elsewhere waits while no store is chosen, then goes out once under its own store', async ({ page }) => {
  test.setTimeout(150_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  await perangkatBaru(page);
  await masukLewatLayar(page, demo, demo.demo!.email, demo.demo!.password);
  await kePilihToko(page);
  await page.getByLabel('Pilih toko Toko Demo').click();
  await tungguKatalog(page, 300);
  // The catalogue can be in before the choice has settled (its rights are still being read): the store is
  // read once the choice holds it, and the cashier is opened meanwhile, as a user going on at once would.
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/kasir'));
  const tokoDemo: string = await expect
    .poll(() => page.evaluate(() => (window as any).__kovraAkar.useAuthStore.getState().storeId), { timeout: 20_000 })
    .not.toBeNull()
    .then(() => page.evaluate(() => (window as any).__kovraAkar.useAuthStore.getState().storeId));
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible({ timeout: 10_000 });

  const sejak = await seqTerakhir(demo);
  const token = await tokenSesi(page, demo);
  const nota = await jualPindai(page, ROTI, {
    // While the cashier counts the money, the session ends from outside (signed out on another device).
    diLayarBayar: async () => {
      const keluar = await fetch(`${demo.url}/api/auth/sign-out`, { method: 'POST', headers: { authorization: `Bearer ${token}` } });
      expect(keluar.status).toBe(200);
    },
  });
  // Its send is refused for the ended session: the page signs out and says why.
  await expect(page.getByText('Sesi berakhir. Silakan masuk kembali.')).toBeVisible({ timeout: 20_000 });
  await isiMasuk(page, demo.demo!.email, demo.demo!.password);
  await kePilihToko(page);
  await page.waitForTimeout(7_000);
  // Signed in again, no store chosen: the sale waited, and nothing that needs a store went out.
  const tunggu = (await antrean(page)).find((r) => r.nota === nota)!;
  expect(tunggu.status).not.toBe('DEAD');
  expect(tunggu.status).not.toBe('SYNCED');
  const selamaTanpaToko = (await permintaanToko(demo, sejak)).filter((r) => r.toko === null);
  expect(selamaTanpaToko).toEqual([]);

  await page.getByLabel('Pilih toko Toko Demo').click();
  await expect.poll(async () => (await antrean(page)).find((r) => r.nota === nota)?.status, { timeout: 20_000 }).toBe('SYNCED');
  const tercatat = (await penjualan(demo)).filter((s) => s.clientNota === nota);
  expect(tercatat.map((s) => s.storeId)).toEqual([tokoDemo]);
});
