// A new user's first run in Chromium, against the demo store of a fresh stand-in: the server's own address opens
// the sign-in screen, the store selection lines its title up with its list, a sign-out the user chose shows no
// error, and a demo device that finds every one of the ten seats taken is told it has none.
import { test as dasar, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { isiMasuk, perangkatBaru } from './sesi';
import { bukaHalaman, pasangSesi } from '../lib/jual';

const test = dasar.extend<{ demo: Qiro }>({
  demo: async ({}, use) => {
    const q = await startQiro({ seedDemo: true });
    await use(q);
    await stopQiro(q);
  },
});
test.describe.configure({ timeout: 120_000 });

const kiri = (page: Page, sel: string) => page.locator(sel).first().evaluate((el) => Math.round(el.getBoundingClientRect().left));

async function masukDemo(page: Page, q: Qiro) {
  await page.goto(`${q.url}/`);
  await expect(page).toHaveURL(new RegExp(`^${q.url}/kasir/`));
  await expect(page.getByTestId('masuk-email')).toBeVisible({ timeout: 30_000 });
  await isiMasuk(page, q.demo!.email, q.demo!.password);
  await expect(page.getByTestId('layar-pilih-toko')).toBeVisible({ timeout: 30_000 });
  await expect(page.getByText('1 toko tersedia')).toBeVisible();
}

for (const tema of TEMA_POTRET) {
  test(`the server's address opens the sign-in; the store selection lines up; a chosen sign-out shows no error (${tema})`, async ({ page, demo }) => {
    await perangkatBaru(page, { tema });
    await page.setViewportSize({ width: 1280, height: 900 });
    await masukDemo(page, demo);
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await page.waitForTimeout(400);
      // The title, its greeting and the list start at one left edge.
      const judul = await kiri(page, '[data-testid="layar-pilih-toko"] [role="heading"]');
      expect(await kiri(page, 'text=1 toko tersedia'), `at ${lebar} px`).toBe(judul);
      expect(await kiri(page, '[data-testid^="toko-"]'), `at ${lebar} px`).toBe(judul);
      await potretChromium(page, `pertama-pilih-toko-${lebar}-${tema}`);
    }
    await page.setViewportSize({ width: 1280, height: 900 });

    await page.getByTestId('pilih-toko-keluar').click();
    await expect(page.getByTestId('masuk-email')).toBeVisible();
    // Whatever was still on its way with the ended session comes back refused meanwhile: no error for that.
    await page.waitForTimeout(2_000);
    await expect(page.getByText('Sesi berakhir. Silakan masuk kembali.')).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Tutup pesan galat' })).toHaveCount(0);
  });
}

test('a demo device that finds all ten seats taken is told it has none', async ({ page, demo }) => {
  const masuk = await (
    await fetch(`${demo.url}/api/auth/sign-in/email`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ email: demo.demo!.email, password: demo.demo!.password }) })
  ).json();
  const toko = (await (await fetch(`${demo.url}/api/store`, { headers: { authorization: `Bearer ${masuk.token}` } })).json())[0];
  // Ten other tills hold the demo store's seats.
  for (let i = 1; i <= 10; i++) {
    const r = await fetch(`${demo.url}/api/mobile/pos/device/claim`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${masuk.token}`, 'x-store-id': toko.id, 'x-device-id': `kasir-lain-${i}`, 'x-device-secret': `rahasia-lain-${i}` },
      body: JSON.stringify({ deviceId: `kasir-lain-${i}`, label: `Kasir ${i}`, platform: 'web' }),
    });
    expect((await r.json()).seatNo).toBe(i);
  }
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, { token: masuk.token, userId: masuk.user.id, nama: masuk.user.name, storeId: toko.id, storeName: toko.name });
  await bukaHalaman(page, demo, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible({ timeout: 30_000 });
  await expect(page.getByText('HP ini belum terdaftar sebagai kasir')).toBeVisible({ timeout: 30_000 });
});

test('home and the cashier screen stand still while they load, on the desktop and on a phone', async ({ page, demo }) => {
  const masuk = await (
    await fetch(`${demo.url}/api/auth/sign-in/email`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ email: demo.demo!.email, password: demo.demo!.password }) })
  ).json();
  const toko = (await (await fetch(`${demo.url}/api/store`, { headers: { authorization: `Bearer ${masuk.token}` } })).json())[0];
  await pasangSesi(page, { token: masuk.token, userId: masuk.user.id, nama: masuk.user.name, storeId: toko.id, storeName: toko.name });
  // Where the first home tile and the cart panel are drawn, every frame from their first appearance on.
  const UBIN = '[data-testid="layar-beranda"] [data-testid^="ubin-"]:not([data-testid="ubin-penjualan"]):not([data-testid="ubin-transaksi"])';
  const PANEL = '[data-testid="panel-keranjang"]';
  await page.addInitScript(
    ([ubin, panel]) => {
      const w = window as any;
      w.__jejak = { [ubin]: [], [panel]: [] };
      const langkah = () => {
        for (const sel of [ubin, panel]) {
          const el = document.querySelector(sel);
          if (el) w.__jejak[sel].push(Math.round(el.getBoundingClientRect().left));
        }
        requestAnimationFrame(langkah);
      };
      requestAnimationFrame(langkah);
    },
    [UBIN, PANEL] as const,
  );
  const jejak = async (sel: string, ms: number) => {
    await page.waitForFunction((sel) => (window as any).__jejak[sel].length > 0, sel, { timeout: 30_000 });
    await page.waitForTimeout(ms);
    return (await page.evaluate((sel) => (window as any).__jejak[sel], sel)) as number[];
  };
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, demo, '/');
  let xs = await jejak(UBIN, 1_500);
  // On the desktop nothing moves at all, neither home while it loads nor the cashier screen as it opens.
  expect(new Set(xs), 'home at 1280 px').toEqual(new Set([xs[xs.length - 1]]));
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/kasir'));
  xs = await jejak(PANEL, 1_000);
  expect(new Set(xs), 'the cart panel of the cashier screen').toEqual(new Set([xs[xs.length - 1]]));
  await expect(page.getByTestId('panel-keranjang')).toContainText('0 item');
  // On a phone the entrance is over within the kit's 220 ms.
  await page.setViewportSize({ width: 390, height: 900 });
  await bukaHalaman(page, demo, '/');
  xs = await jejak(UBIN, 1_500);
  expect(xs.slice(Math.ceil(xs.length / 3)).every((x) => x === xs[xs.length - 1]), `home at 390 px: ${xs.join(',')}`).toBe(true);
});
