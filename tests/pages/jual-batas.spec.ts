// A cart beyond the server's money bounds in Chromium: the payment screen refuses it with a clear message before
// anything is written (no "Transaksi Berhasil", no queued sale, nothing on the server); a cart at the bound pays.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { seedQiro } from '../lib/qiro';
import { antrean, bukaHalaman, keranjang, pasangSesi, penjualan, tungguKatalog } from '../lib/jual';

const TRILIUN = 1_000_000_000_000;

async function bayarF9(page: Page) {
  // F4 does nothing before the till's rights are read: pressed again only while the payment is not up.
  await expect(async () => {
    if (!(await page.getByTestId('layar-pembayaran').isVisible())) await page.keyboard.press('F4');
    await expect(page.getByLabel('Jumlah bayar')).toBeFocused({ timeout: 2_000 });
  }).toPass({ timeout: 20_000 });
  await page.getByLabel('Jumlah bayar').press('Enter');
  await page.keyboard.press('F9');
}

test('a sale beyond Rp 1 triliun (a line, the total) is refused before it is saved; one at the bound is recorded', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const tag = `batas-${Date.now()}`;
  const r = await seedQiro(qiro, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Sari' }],
    stores: [
      {
        name: 'Toko Emas',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [
          { kode: 'E1', nama: 'Kalung Berlian', hargajual: TRILIUN, hargabeli: 0, sisa: 10 },
          { kode: 'E2', nama: 'Gelang Berlian', hargajual: TRILIUN, hargabeli: 0, sisa: 10 },
        ],
      },
    ],
  });
  await page.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(page, { token: r.users[0].token, userId: r.users[0].id, nama: 'Sari', storeId: r.stores[0].id, storeName: 'Toko Emas' });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 2);
  const toast = page.getByTestId('toast-pesan');

  // One line of 2 × Rp 1 triliun.
  await page.getByTestId('produk-E1').click();
  await page.getByTestId('produk-E1').click();
  await expect.poll(async () => (await keranjang(page)).map((l) => [l.kode, l.qty])).toEqual([['E1', 2]]);
  await bayarF9(page);
  await expect(toast).toHaveText('Nilai barang Kalung Berlian melebihi batas Rp 1.000.000.000.000 per baris. Kurangi jumlah atau harganya.');
  await expect(page.getByTestId('dialog-sukses')).toBeHidden();
  expect(await antrean(page)).toEqual([]);

  // Two lines of Rp 1 triliun each: the total.
  await page.evaluate(() => {
    const k = (window as any).__kovraAkar.useCartStore.getState();
    k.updateQty({ kode: 'E1' }, 1);
  });
  await page.keyboard.press('Escape');
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/kasir'));
  await page.getByTestId('produk-E2').click();
  await expect.poll(async () => (await keranjang(page)).map((l) => [l.kode, l.qty])).toEqual([['E1', 1], ['E2', 1]]);
  await bayarF9(page);
  await expect(toast).toHaveText('Total transaksi melebihi batas Rp 1.000.000.000.000. Bagi menjadi beberapa transaksi.');
  await expect(page.getByTestId('dialog-sukses')).toBeHidden();
  expect(await antrean(page)).toEqual([]);
  // The cart is kept as it was, to be mended.
  expect((await keranjang(page)).map((l) => [l.kode, l.qty])).toEqual([['E1', 1], ['E2', 1]]);

  // At the bound: recorded.
  await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().removeItem({ kode: 'E2' }));
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/kasir'));
  await expect.poll(async () => (await keranjang(page)).map((l) => l.kode)).toEqual(['E1']);
  // The amount typed for the refused cart (Rp 2 triliun) is itself beyond the bound.
  await bayarF9(page);
  await expect(toast).toHaveText('Jumlah bayar melebihi batas Rp 1.000.000.000.000. Periksa kembali jumlah bayar.');
  await expect(page.getByTestId('dialog-sukses')).toBeHidden();
  expect(await antrean(page)).toEqual([]);
  await page.getByLabel('Jumlah bayar').fill('');
  await page.getByLabel('Jumlah bayar').press('Enter');
  await page.keyboard.press('F9');
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  const nota = (await page.getByTestId('sukses-nota').textContent())!;
  await expect.poll(async () => (await antrean(page)).find((x) => x.nota === nota)?.status, { timeout: 20_000 }).toBe('SYNCED');
  // This store's sales only: another test's first sale on the same stand-in can carry the same number.
  expect((await penjualan(qiro)).filter((s) => s.clientNota === nota && s.storeId === r.stores[0].id).map((s) => s.total)).toEqual([TRILIUN]);
});
