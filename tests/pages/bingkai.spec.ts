// The cashier frame and its home: bar below 600 px and rail from 600 px, the tab sets, the badges, the greeting,
// the figures from the local database, the one synchronisation of a double press, and the screens for review.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { addFault, clearFaults, clearRequests, requests, type Qiro } from '../lib/qiro';
import { buka, hakPersis, idDenganAwalan, keRute, selesaiMasuk, simpanSesi, tokoBaru } from './bingkai';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';

const akar = (page: Page, kode: string) => page.evaluate(new Function(`const k = window.__kovraAkar; return (async () => (${kode}))();`) as any);

/**
 * Waits until the start-up synchronisations are over: the frame's first automatic one begins 2.5 s after it
 * mounts (besides any the session's restore started), so the wait lets that moment pass first.
 */
async function tungguSinkronAwal(page: Page, qiro: Qiro, storeId: string) {
  await page.waitForTimeout(3_500);
  await expect
    .poll(async () => (await requests(qiro, { path: '/api/mobile/pos/sync' })).some((r) => r.headers['x-store-id'] === storeId && r.status === 200), {
      timeout: 20_000,
    })
    .toBe(true);
  await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useSyncStore.getState().syncing)).toBe(false);
}

test('bar below 600 px, rail from 600 px; the tab set follows the rights', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 599, height: 900 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('bar-bawah')).toBeVisible();
  await expect(page.getByTestId('sidebar')).toHaveCount(0);
  expect(await idDenganAwalan(page, 'tab-')).toEqual(['kasir', 'layanan', 'index', 'history', 'settings']);
  await page.setViewportSize({ width: 600, height: 900 });
  await expect(page.getByTestId('sidebar')).toBeVisible();
  await expect(page.getByTestId('bar-bawah')).toHaveCount(0);
  // The rail's module button opens that module's screen and is marked while it shows.
  await page.getByTestId('rail-stock').click();
  await expect(page.getByTestId('layar-modul')).toBeVisible();
  await expect(page.getByTestId('rail-stock')).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByText('Stok', { exact: true }).first()).toBeVisible();
  await page.getByRole('button', { name: 'Beranda' }).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await expect(page.getByTestId('rail-stock')).toHaveAttribute('aria-selected', 'false');
});

test('a user without any cashier right and without attendance gets the fallback tabs and a greeting without a name', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await hakPersis(qiro, toko, { levels: { PRODUCTS: 1 }, submenus: { 'reports.attendance': false } });
  // An account without a name, as the server gives it.
  await page.route('**/api/auth/get-session', async (r) => {
    const j = await (await r.fetch()).json();
    if (j?.user) j.user.name = '';
    await r.fulfill({ json: j });
  });
  await simpanSesi(page, qiro, toko, { ...toko.staf, nama: '' });
  await page.setViewportSize({ width: 390, height: 844 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await expect.poll(() => idDenganAwalan(page, 'tab-')).toEqual(['attendance', 'history', 'index', 'notifications', 'settings']);
  // Without a name the greeting falls back to the role word.
  await expect(page.getByText('Halo, Kasir', { exact: true })).toBeVisible();
});

test('the cashier badge counts pieces: weighed lines as their shown quantity rounded up, "99+" above 99', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 390, height: 844 });
  await buka(page, qiro, '/');
  await expect(page.getByText('Halo, Budi', { exact: true })).toBeVisible();
  const lencana = page.getByTestId('lencana-kasir');
  await expect(lencana).toHaveCount(0);
  const baris = (kode: string, qty: number, skala: number) =>
    ({ kode, nama: kode, harga: 1000, hargabeli: 500, skala, qty, maxQty: 100000, satuan: 'pcs', unitName: null, unitQtyDasar: 1, priceType: 'UMUM', diskonPersen: 0, diskonNominal: 0, hargaAsli: 1000, avatar: '', catatan: '' });
  const isi = (items: unknown[]) => page.evaluate((items) => (window as any).__kovraAkar.useCartStore.setState({ items }), items);
  await isi([baris('A', 15, 10), baris('B', 2, 1)]);
  await expect(lencana).toHaveText('4');
  await expect(page.getByTestId('tab-kasir')).toHaveAttribute('aria-label', 'Kasir, 4');
  await isi([baris('A', 100, 1), baris('B', 50, 1)]);
  await expect(lencana).toHaveText('99+');
  await isi([]);
  await expect(lencana).toHaveCount(0);
});

test('home figures come from the local database; a double press on "Perbarui" runs one synchronisation', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro, { produk: 7 });
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/');
  await tungguSinkronAwal(page, qiro, toko.storeId);
  await expect(page.getByTestId('kartu-total-produk')).toContainText('7');
  await expect(page.getByTestId('teks-sinkron-terakhir')).not.toHaveText(/Belum pernah|—/);

  // Two counter sales today (one of them failed for good) and a failed field sale.
  await akar(page, `(async () => {
    const jual = (id, harga) => ({ transactionId: id, nota: id, items: [{ kode: 'BRG000001', nama: 'Barang', jumlah: 2, harga }] });
    await k.db.insertPendingTransaction('UJI-1', 'UJI-1', jual('UJI-1', 12500));
    await k.db.insertPendingTransaction('UJI-2', 'UJI-2', jual('UJI-2', 5000));
    await k.db.updateTransactionStatus('UJI-2', 'DEAD', 'ditolak');
    await k.db.insertPendingSalesTx('UJI-S', { idempotencyKey: 'UJI-S', nota: '', items: [] });
    await k.db.updateSalesTxStatus('UJI-S', 'DEAD', { error: 'ditolak' });
  })()`);
  // The figures are read again when home gains focus.
  await keRute(page, '/(app)/module?m=stock');
  await keRute(page, '/(app)/');
  await expect(page.getByTestId('ubin-penjualan')).toContainText('Rp');
  await expect(page.getByTestId('ubin-penjualan')).toContainText('35.000');
  await expect(page.getByTestId('ubin-transaksi')).toContainText('2');
  await expect(page.getByTestId('kartu-belum-terkirim')).toContainText('1');
  await expect(page.getByTestId('kartu-gagal-kirim')).toContainText('1 transaksi gagal terkirim');
  await expect(page.getByTestId('kotak-gagal-sales')).toContainText('1 transaksi sales gagal terkirim');
  // The summary value sits on a light card: it must not be white.
  const warna = await page.getByTestId('kartu-total-produk').getByText('7', { exact: true }).evaluate((e) => getComputedStyle(e).color);
  expect(warna).not.toBe('rgb(255, 255, 255)');

  await clearRequests(qiro);
  // The pull answers slowly, so the second press lands while the first run is still going.
  await addFault(qiro, { path: '/api/mobile/pos/sync', method: 'GET', mode: 'delay', delayMs: 1_500, times: 2 });
  await page.getByTestId('kartu-perbarui').dblclick();
  await expect(page.getByTestId('kartu-perbarui')).toContainText('…');
  await expect(page.getByText('Katalog diperbarui. 1 transaksi disinkronkan.')).toBeVisible();
  await clearFaults(qiro);
  await expect(page.getByTestId('kartu-belum-terkirim')).toContainText('0');
  const tarik = (await requests(qiro, { path: '/api/mobile/pos/sync' })).filter((r) => r.method === 'GET');
  expect(tarik).toHaveLength(1);
  await page.getByTestId('kartu-gagal-kirim').click();
  await expect.poll(() => page.evaluate(() => decodeURIComponent(location.pathname))).toMatch(/\/history$/);
});

test('a failed synchronisation from home is reported and can be retried at once', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/');
  await tungguSinkronAwal(page, qiro, toko.storeId);
  await page.route('**/api/mobile/pos/sync*', (r) => r.fulfill({ status: 500, json: { message: 'Server sedang sibuk' } }));
  await page.getByTestId('kartu-perbarui').click();
  await expect(page.getByText('Server sedang sibuk')).toBeVisible();
  await page.unroute('**/api/mobile/pos/sync*');
  await page.getByTestId('kartu-perbarui').click();
  await expect(page.getByText('Katalog diperbarui. 0 transaksi disinkronkan.')).toBeVisible();
});

test('screens for review: home and module screens at every width, light and dark', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro, { produk: 12 });
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/');
  await tungguSinkronAwal(page, qiro, toko.storeId);
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await buka(page, qiro, '/');
    await expect(page.getByTestId('layar-beranda')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await keRute(page, '/(app)/');
      await expect(page.getByTestId('kartu-perbarui')).toBeVisible();
      await selesaiMasuk(page);
      await potretChromium(page, `beranda-${lebar}-${tema}`);
      await keRute(page, '/(app)/module?m=reports');
      await expect(page.getByTestId('layar-modul')).toBeVisible();
      await selesaiMasuk(page);
      await potretChromium(page, `modul-${lebar}-${tema}`);
    }
  }
  // The mode chip opens the mode sheet.
  await keRute(page, '/(app)/');
  await page.getByTestId('chip-mode').click();
  await expect(page.getByText('Mode Aplikasi')).toBeVisible();
  await expect(page.getByRole('radio', { name: /^Kasir\. Katalog toko/ })).toHaveAttribute('aria-checked', 'true');
  await selesaiMasuk(page);
  await potretChromium(page, 'mode-sheet-1440-dark');
});

test('store selection shows neither the bar nor the rail', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik, { tanpaToko: true });
  await page.setViewportSize({ width: 390, height: 844 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-pilih-toko')).toBeVisible();
  await expect(page.getByTestId('bar-bawah')).toHaveCount(0);
  await page.setViewportSize({ width: 1280, height: 900 });
  await expect(page.getByTestId('layar-pilih-toko')).toBeVisible();
  await expect(page.getByTestId('sidebar')).toHaveCount(0);
  // Choosing the store opens the frame with its rail.
  await page.getByText('Toko Maju Jaya', { exact: true }).first().click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await expect(page.getByTestId('sidebar')).toBeVisible();
});

test('a left screen is hidden, not laid out under the focused one: out of sight and out of the keyboard order', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await keRute(page, '/(app)/printer-settings');
  await expect(page.getByTestId('layar-pengaturan-printer')).toBeVisible();
  await expect(page.getByTestId('layar-beranda')).toBeHidden();
  // Tab walks the rail and the printer screen only, never a control of home.
  const diBeranda: boolean[] = [];
  for (let i = 0; i < 25; i++) {
    await page.keyboard.press('Tab');
    diBeranda.push(await page.evaluate(() => !!document.activeElement?.closest('[data-testid="layar-beranda"]')));
  }
  expect(diBeranda.filter(Boolean)).toEqual([]);
  // Back home, the printer screen goes out of sight in turn.
  await keRute(page, '/(app)/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await expect(page.getByTestId('layar-pengaturan-printer')).toBeHidden();
});

test('a left screen stops rendering: navigations elsewhere leave it alone, its one closing render sees the blur, it catches up on return', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/__uji-beku');
  const uji = page.getByTestId('uji-beku');
  await expect(uji).toHaveAttribute('data-fokus', 'true');
  const render = () => page.evaluate(() => (window as any).__ujiBeku.render as number);

  await keRute(page, '/(app)/printer-settings');
  await expect(page.getByTestId('layar-pengaturan-printer')).toBeVisible();
  // Its closing render runs once the new screen is up, so what it does on a blur still happens.
  await expect(uji).toHaveAttribute('data-fokus', 'false');
  await page.waitForTimeout(1_000);
  const ditinggal = await render();
  for (const [rute, id] of [
    ['/(app)/settings', 'layar-pengaturan'],
    ['/(app)/', 'layar-beranda'],
    ['/(app)/printer-settings', 'layar-pengaturan-printer'],
  ] as const) {
    await keRute(page, rute);
    await expect(page.getByTestId(id)).toBeVisible();
  }
  await page.waitForTimeout(1_000);
  // Three navigations changed the path each time: a screen left rendering would have drawn at each.
  expect(await render()).toBe(ditinggal);
  await expect(uji).toHaveAttribute('data-path', '/printer-settings');

  await keRute(page, '/(app)/__uji-beku');
  await expect(uji).toBeVisible();
  await expect(uji).toHaveAttribute('data-fokus', 'true');
  await expect(uji).toHaveAttribute('data-path', '/__uji-beku');
  expect(await render()).toBeGreaterThan(ditinggal);
});

test('a rail navigation redraws only the buttons whose mark changes, each once', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  // Until the page has nothing left to do: a late redraw (an effect's state after the navigation) counts too.
  const tenang = () =>
    page.evaluate(
      () => new Promise<void>((ok) => requestAnimationFrame(() => requestAnimationFrame(() => (window as any).requestIdleCallback(() => ok(), { timeout: 2_000 })))),
    );
  const hitung = async () =>
    Object.fromEntries(Object.entries(await page.evaluate(() => (window as any).__kovraRender as Record<string, number>)).filter(([k]) => k.startsWith('rail:')));
  // From the keyboard (a pointer's hover would redraw the button for its label): the pressed button and the one
  // that loses its mark redraw once each, the others not at all.
  for (const [tombol, harapan] of [
    ['rail-stock', { 'rail:rail-stock': 1 }],
    ['rail-pengaturan', { 'rail:rail-stock': 1, 'rail:rail-pengaturan': 1 }],
  ] as const) {
    await page.getByTestId(tombol).focus();
    await tenang();
    await page.evaluate(() => ((window as any).__kovraRender = {}));
    await page.keyboard.press('Enter');
    await expect(page.getByTestId(tombol)).toHaveAttribute('aria-selected', 'true');
    await tenang();
    await tenang();
    expect(await hitung()).toEqual(harapan);
  }
  // A navigation from elsewhere (home by its route): only the button that loses its mark.
  await page.evaluate(() => ((window as any).__kovraRender = {}));
  await keRute(page, '/(app)/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await tenang();
  await tenang();
  expect(await hitung()).toEqual({ 'rail:rail-pengaturan': 1 });
});
