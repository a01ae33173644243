// A screen that goes back once the server answers must not do so after the user went elsewhere while it
// waited: the back would take them off the screen they are on now. Each case slows the server's answer, moves
// on to Kelola Barang before it comes, and checks the user is still there once everything has settled.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { addFault, resetQiro, type Qiro } from '../lib/qiro';
import { buka, simpanSesi, tokoBaru, type TokoUji } from './bingkai';

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

const dorong = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.push(r), rute);

/** Every query and request of the page has settled, and two frames were drawn after. */
async function tenang(page: Page) {
  await page.waitForFunction(() => (window as any).__kovraAkar.queryClient.isFetching() === 0 && (window as any).__kovraAkar.queryClient.isMutating() === 0);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

async function pindahSaatMenunggu(page: Page, qiro: Qiro, path: string, tekan: () => Promise<void>, toast: string) {
  await addFault(qiro, { path, method: 'POST', mode: 'delay', delayMs: 1500, times: 1 });
  const jawab = page.waitForResponse((r) => new URL(r.url()).pathname === path && r.request().method() === 'POST');
  await tekan();
  await dorong(page, '/(app)/products');
  await expect(page.getByTestId('layar-barang').first()).toBeVisible();
  expect((await jawab).status()).toBe(200);
  await expect(page.getByText(toast, { exact: true }).first()).toBeVisible();
  await tenang(page);
  await expect(page).toHaveURL(/\/products$/);
  await expect(page.locator('[data-testid="layar-barang"]:visible')).toHaveCount(1);
}

async function masuk(page: Page, qiro: Qiro): Promise<TokoUji> {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  return toko;
}

test('role levels saved, then Kelola Barang opened before the answer: the user stays there', async ({ page, qiro }) => {
  await masuk(page, qiro);
  await buka(page, qiro, '/roles');
  await expect(page.getByTestId('daftar-jabatan')).toBeVisible();
  await dorong(page, '/(app)/role-form?kode=KASIR');
  await expect(page.getByTestId('layar-level-jabatan')).toBeVisible();
  await pindahSaatMenunggu(
    page,
    qiro,
    '/api/mobile/settings/roles',
    () => page.getByRole('button', { name: 'Simpan Level Akses' }).click(),
    'Level akses disimpan',
  );
});

test('an asset deleted, then Kelola Barang opened before the answer: the user stays there', async ({ page, qiro }) => {
  const toko = await masuk(page, qiro);
  const r = await fetch(`${qiro.url}/api/mobile/aset`, {
    method: 'POST',
    headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId, 'content-type': 'application/json' },
    body: JSON.stringify({ intent: 'create', nama: 'Kursi Tunggu', tanggalPerolehan: '2025-01-01', nilaiPerolehan: '100000' }),
  });
  const { id } = await r.json();
  await buka(page, qiro, '/assets');
  await expect(page.getByTestId('layar-aset').first()).toBeVisible();
  await dorong(page, `/(app)/asset-detail?id=${id}`);
  await expect(page.getByTestId('layar-detail-aset').first()).toContainText(/AST\d+/);
  const kode = (await page.getByTestId('layar-detail-aset').first().innerText()).match(/AST\d+/)![0];
  await page.getByTestId('aset-hapus').click();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  await page.getByRole('dialog').getByRole('textbox').fill(kode.toLowerCase());
  await pindahSaatMenunggu(
    page,
    qiro,
    '/api/mobile/aset',
    () => page.getByRole('dialog').getByRole('button', { name: 'Hapus', exact: true }).click(),
    'Tersimpan',
  );
});
