// The cashier screens' smaller manners in Chromium on the demo store: a toast stays with the screen that raised it
// and under a dialog's dim, the keys' hint line only from 600 px, the rail's labels on hover and keyboard focus,
// and a line price that takes no minus sign and calls the catalogue price by its name. Screenshots at every width,
// light and dark.
import { test as dasar, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { bukaHalaman, keranjang, masukApi, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';

const test = dasar.extend<{}, { demo: { q: Qiro; pemilik: Sesi } }>({
  demo: [
    async ({}, use) => {
      const q = await startQiro({ seedDemo: true });
      await use({ q, pemilik: await masukApi(q, q.demo!.email, q.demo!.password) });
      await stopQiro(q);
    },
    { scope: 'worker' },
  ],
});

async function bukaKasir(page: Page, d: { q: Qiro; pemilik: Sesi }, lebar: number, tema: 'light' | 'dark' = 'light') {
  await page.setViewportSize({ width: lebar, height: 860 });
  await pasangSesi(page, d.pemilik, { qiro_theme_mode: tema });
  await bukaHalaman(page, d.q, '/kasir');
  await tungguKatalog(page, 300);
  await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible({ timeout: 30_000 });
}

/** Whether the toast's middle is covered by something drawn above it (a dialog's dim). */
const toastTertutup = (page: Page) =>
  page.evaluate(() => {
    const t = document.querySelector('[data-testid="toast"]') as HTMLElement | null;
    if (!t) return null;
    // The toast lets the pointer through; for the look-up it is made to catch it, then let go again.
    const lapis = [t.parentElement!, t, ...Array.from(t.querySelectorAll<HTMLElement>('*'))];
    for (const el of lapis) el.style.setProperty('pointer-events', 'auto', 'important');
    const r = t.getBoundingClientRect();
    const atas = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    for (const el of lapis) el.style.removeProperty('pointer-events');
    return !t.contains(atas);
  });

test('a toast goes with the screen that raised it and sits under a dialog’s dim', async ({ page, demo }) => {
  await bukaKasir(page, demo, 390);
  await page.getByTestId('cari-kasir').fill('BRG003');
  await page.getByTestId('cari-kasir').press('Enter');
  await expect(page.getByTestId('toast-pesan')).toHaveText('"Roti Bakar Cokelat" masuk keranjang');
  expect(await toastTertutup(page)).toBe(false);
  // On to the cart screen: the message stays behind, the cart's title and back button stay clear.
  await page.getByTestId('cart-bar').click();
  await expect(page.getByText('Lanjut ke Pembayaran')).toBeVisible();
  await expect(page.getByTestId('toast')).toHaveCount(0);
  await page.goBack();
  await expect(page.getByTestId('cari-kasir')).toBeVisible();

  // A sheet opened while a message shows covers it with its dim.
  await page.getByTestId('cari-kasir').fill('BRG003');
  await page.getByTestId('cari-kasir').press('Enter');
  await expect(page.getByTestId('toast')).toBeVisible();
  await page.getByTestId('tombol-kategori').click();
  await expect(page.getByTestId('sheet-kategori')).toBeVisible();
  await expect.poll(() => toastTertutup(page)).toBe(true);
});

test('the keys’ hint line shows from 600 px only', async ({ page, demo }) => {
  await bukaKasir(page, demo, 390);
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await expect(page.getByTestId('hint-kasir')).toHaveCount(0);
  for (const lebar of [600, 768, 1280]) {
    await page.setViewportSize({ width: lebar, height: 860 });
    await expect(page.getByTestId('hint-kasir'), `at ${lebar} px`).toBeVisible();
  }
  await page.setViewportSize({ width: 599, height: 860 });
  await expect(page.getByTestId('hint-kasir')).toHaveCount(0);
});

test('the rail’s buttons show their screen’s label on hover and on keyboard focus', async ({ page, demo }) => {
  await bukaKasir(page, demo, 1280);
  const rail = page.getByTestId('rail-pengaturan');
  await expect(page.getByRole('tooltip')).toHaveCount(0);
  await rail.hover();
  await expect(page.getByRole('tooltip')).toHaveText('Pengaturan');
  const kotak = await page.getByRole('tooltip').boundingBox();
  // Beside the rail, over the screen, not clipped by it.
  expect(kotak!.x).toBeGreaterThanOrEqual(52);
  await page.mouse.move(700, 500);
  await expect(page.getByRole('tooltip')).toHaveCount(0);
  // By keyboard: Tab from the button before it.
  const modul = page.locator('[data-testid^="rail-"]:not([data-testid="rail-pengaturan"])').last();
  const label = (await modul.getAttribute('aria-label'))!;
  await modul.focus();
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Tab');
  await expect(page.getByRole('tooltip')).toHaveText(label);
  await page.keyboard.press('Tab');
  await expect(page.getByRole('tooltip')).toHaveText('Pengaturan');
});

test('a line price refuses a minus sign as it is typed; the catalogue price typed back is "Umum", another "Manual"', async ({ page, demo }) => {
  await bukaKasir(page, demo, 1280);
  await page.getByTestId('cari-kasir').fill('BRG003');
  await page.getByTestId('cari-kasir').press('Enter');
  await expect.poll(async () => (await keranjang(page)).length).toBe(1);
  const harga = page.getByTestId('harga-BRG003');
  const tipe = () => page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().items[0].priceType);
  await harga.click();
  await harga.press('Control+a');
  await page.keyboard.type('-5000');
  await expect(harga).toHaveValue('5.000');
  expect(await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().items[0].harga)).toBe(5000);
  expect(await tipe()).toBe('MANUAL');
  await harga.press('Control+a');
  await page.keyboard.type('-');
  await expect(harga).toHaveValue('5.000');
  await harga.press('Control+a');
  await page.keyboard.type('15000');
  await expect(harga).toHaveValue('15.000');
  expect(await tipe()).toBe('UMUM');
  await expect(page.getByRole('button', { name: 'Tipe harga Roti Bakar Cokelat: Umum' })).toBeVisible();
});

for (const tema of TEMA_POTRET)
  test(`the cashier with a toast, a sheet over it and the rail's label, for review (${tema})`, async ({ page, demo }) => {
    test.setTimeout(120_000);
    for (const lebar of LEBAR_POTRET) {
      await bukaKasir(page, demo, lebar, tema);
      await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().clearCart());
      await page.getByTestId('cari-kasir').fill('BRG003');
      await page.getByTestId('cari-kasir').press('Enter');
      await expect(page.getByTestId('toast')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `rapi-kasir-toast-${lebar}-${tema}`);
      await page.getByTestId('tombol-kategori').click();
      await expect(page.getByTestId('sheet-kategori')).toBeVisible();
      await page.waitForTimeout(350);
      await potretChromium(page, `rapi-kasir-sheet-di-atas-toast-${lebar}-${tema}`);
      await page.keyboard.press('Escape');
      await expect(page.getByTestId('sheet-kategori')).toHaveCount(0);
      if (lebar >= 600) {
        await page.getByTestId('rail-pengaturan').hover();
        await expect(page.getByRole('tooltip')).toBeVisible();
        await potretChromium(page, `rapi-rail-label-${lebar}-${tema}`);
        await page.mouse.move(lebar / 2, 500);
      }
    }
  });

test('an emoji in a product name is drawn in colour with the pages’ own type', async ({ page, demo }) => {
  await bukaKasir(page, demo, 1280);
  await page.evaluate(() => {
    const s = (window as any).__kovraAkar.useCartStore.getState();
    s.clearCart();
    s.addItem({ kode: 'EMO1', nama: 'Es Kopi ☕🍓', harga: 12000, hargabeli: 6000, sisa: 10, skalaQty: 1, satuan: 'gelas' });
  });
  const nama = page.getByTestId('panel-keranjang').getByText('Es Kopi ☕🍓');
  await expect(nama).toBeVisible();
  // The name's own font, drawn on a canvas: a colour emoji face gives saturated pixels, a monochrome or missing
  // one gives grey or nothing.
  const warna = await nama.evaluate((el) => {
    const c = document.createElement('canvas');
    c.width = 120;
    c.height = 60;
    const g = c.getContext('2d')!;
    g.font = `40px ${getComputedStyle(el).fontFamily}`;
    g.fillStyle = '#000';
    g.fillText('🍓', 10, 45);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i + 3]! > 200 && Math.max(d[i]!, d[i + 1]!, d[i + 2]!) - Math.min(d[i]!, d[i + 1]!, d[i + 2]!) > 80) n++;
    return n;
  });
  expect(warna).toBeGreaterThan(50);
});
