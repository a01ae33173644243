// Option presets in Chromium against the stand-in: a group saved on the screen reaches the till through the
// catalogue pull and is offered in the cashier's options sheet, its linked choice priced by its product; the
// limits are refused with their messages.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `preset-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Kedai Preset',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [
          { kode: 'ES1', nama: 'Es Teh Manis', hargajual: 5000, sisa: 100 },
          { kode: 'BOB', nama: 'Topping Boba', hargajual: 4000, hargabeli: 1500, sisa: 100 },
        ],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Kedai Preset' };
}

async function buka(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 2);
  return s;
}

/** Fills the group sheet with "Topping": several, at most 2, Boba priced by its product, Es sedikit free, on Es Teh. */
async function isiTopping(page: Page) {
  await page.getByRole('button', { name: 'Tambah grup' }).click();
  const sheet = tampak(page, 'sheet-grup');
  await expect(sheet.getByText('Grup baru')).toBeVisible();
  await tampak(page, 'grup-nama').fill('Topping');
  await tampak(page, 'grup-cara').click();
  await page.getByRole('option', { name: /^Boleh banyak/ }).click();
  await expect(tampak(page, 'grup-maks')).toHaveValue('2');
  await tampak(page, 'pilihan-0').fill('Boba');
  await tampak(page, 'pilihan-harga-0').click();
  await page.getByRole('option', { name: /^Topping Boba/ }).click();
  await expect(sheet.getByText('+Rp 4.000 dari harga jual "Topping Boba"'.replace(' ', '\u00a0'))).toBeVisible();
  await tampak(page, 'tambah-pilihan').click();
  await tampak(page, 'pilihan-1').fill('Es sedikit');
  await tampak(page, 'pilih-menu').click();
  await page.getByRole('checkbox', { name: 'Es Teh Manis' }).click();
  await page.getByRole('button', { name: 'Selesai · 1 menu' }).click();
  await expect(tampak(page, 'pilih-menu')).toHaveText(/1 menu dipilih — ubah/);
}

test('a saved group is offered in the cashier options sheet through the pull', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  await buka(page, qiro);
  await ke(page, '/(app)/preset-barang');
  await expect(tampak(page, 'layar-preset-barang').getByText('Belum ada grup opsi')).toBeVisible();
  await isiTopping(page);
  // Two equal choices are refused before anything is sent.
  await tampak(page, 'pilihan-1').fill(' boba ');
  await page.getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('Nama pilihan tidak boleh kembar dalam satu grup.')).toBeVisible();
  await tampak(page, 'pilihan-1').fill('Es sedikit');
  await tampak(page, 'grup-maks').fill('12');
  await page.getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('Batas pilihan harus 1–10.')).toBeVisible();
  await tampak(page, 'grup-maks').fill('2');
  await page.getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('Tersimpan', { exact: true })).toBeVisible();
  const daftar = tampak(page, 'daftar-preset');
  await expect(daftar.getByText('Opsional · maks 2 · 2 pilihan · 1 menu')).toBeVisible();
  await expect(daftar.getByText('Boba, Es sedikit')).toBeVisible();

  // The till: once the pull has brought the group, the menu opens its options sheet with it, Boba at its
  // product's price.
  await expect
    .poll(async () => page.evaluate(async () => (await (window as any).__kovraAkar.db.getSyncMeta('opsi_katalog')) ?? ''), { timeout: 20_000 })
    .toContain('Topping');
  await ke(page, '/(app)/kasir');
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await page.getByTestId('produk-ES1').click();
  await expect(page.getByTestId('sheet-opsi')).toBeVisible();
  await expect(page.getByTestId('sheet-opsi').getByText('Topping')).toBeVisible();
  await expect(page.getByTestId('sheet-opsi').getByText('Es sedikit')).toBeVisible();
  await page.getByTestId('sheet-opsi').getByRole('checkbox', { name: 'Boba +4.000' }).click();
  await expect(page.getByTestId('opsi-tambah')).toHaveText('Tambah ke keranjang · 9.000');
});

for (const tema of TEMA_POTRET)
  test(`option presets list and sheets at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(150_000);
    await buka(page, qiro, { qiro_theme_mode: tema });
    await ke(page, '/(app)/preset-barang');
    await isiTopping(page);
    await page.getByRole('button', { name: 'Simpan', exact: true }).click();
    await expect(tampak(page, 'daftar-preset').getByText('Boba, Es sedikit')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await page.waitForTimeout(300);
      await potretChromium(page, `preset-daftar-${lebar}-${tema}`);
      await tampak(page, 'daftar-preset').getByText('Topping', { exact: true }).click();
      await page.getByRole('button', { name: 'Ubah' }).click();
      await expect(tampak(page, 'sheet-grup').getByText('Ubah grup')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `preset-grup-${lebar}-${tema}`);
      await tampak(page, 'pilih-menu').click();
      await expect(tampak(page, 'sheet-pilih-menu')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `preset-pilih-menu-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Tutup Pilih menu' }).click();
      await page.getByRole('button', { name: 'Tutup Ubah grup' }).click();
      await tampak(page, 'daftar-preset').getByText('Topping', { exact: true }).click();
    }
  });
