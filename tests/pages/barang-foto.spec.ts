// "Dari foto" in Kelola Barang against the stand-in assistant: a photo becomes a proposal, the user completes it
// in the sheet, and one product with its opening stock is recorded and listed at once; a photo that reads as
// nothing ends in "Belum bisa dibaca".
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `foto-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Foto',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [
          { kode: 'K1', nama: 'Kopi Bubuk', hargajual: 12000, sisa: 5, kategori: 'Minuman' },
          { kode: 'G1', nama: 'Gula Pasir', hargajual: 16000, sisa: 9, kategori: 'Sembako' },
        ],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Foto' };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);

async function bukaBarang(page: Page, qiro: Qiro, s: Sesi, extra: Record<string, string> = {}) {
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 2);
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/products'));
  await expect(tampak(page, 'daftar-barang').getByText('Kopi Bubuk', { exact: true })).toBeVisible();
}

async function kirimFoto(page: Page, nama: string) {
  await tampak(page, 'layar-barang').getByRole('button', { name: 'Tambah barang dari foto' }).click();
  const sheet = tampak(page, 'sheet-intake-foto');
  await expect(sheet.getByText('Kovra membaca nama, kategori, dan merek dari fotonya')).toBeVisible();
  const pilih = page.waitForEvent('filechooser');
  await sheet.getByRole('button', { name: 'Pilih dari galeri' }).click();
  await (await pilih).setFiles({ name: nama, mimeType: 'image/png', buffer: PNG });
  return sheet;
}

test('a photo becomes a proposal; completed in the sheet it records one product with its stock, listed at once', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await bukaBarang(page, qiro, s);
  const chat: any[] = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && new URL(r.url()).pathname === '/api/ai/chat') chat.push(r.postDataJSON());
  });
  const sheet = await kirimFoto(page, 'kopi-bubuk_sachet.png');
  await expect(sheet.getByText('Periksa & lengkapi sebelum disimpan')).toBeVisible();
  await expect(tampak(page, 'intake-nama')).toHaveValue('Kopi Bubuk Sachet');
  await expect(tampak(page, 'intake-kategori')).toHaveValue('Minuman');
  await expect(tampak(page, 'intake-hargajual')).toHaveValue('0');
  await expect(tampak(page, 'intake-kesiapan')).toHaveText('Lengkapi dulu: harga jual.');
  await expect(tampak(page, 'intake-simpan')).toBeDisabled();
  // The question carried the photo and the products page's context.
  expect(chat).toHaveLength(1);
  expect(chat[0].message).toMatch(/^Panggil tool products\.create SEKARANG/);
  expect(chat[0].konteks.routeId).toBeTruthy();
  expect(chat[0].lampiran).toMatchObject({ mimetype: 'image/png', base64: PNG.toString('base64'), fileName: 'kopi-bubuk_sachet.png' });

  await tampak(page, 'intake-hargajual').fill('18rb');
  await tampak(page, 'intake-stokAwal').fill('12');
  await tampak(page, 'intake-brand').fill('Kapal Api');
  await expect(tampak(page, 'intake-kesiapan')).toHaveCount(0);
  await tampak(page, 'intake-simpan').click();
  await expect(page.getByText('Barang tersimpan.')).toBeVisible();
  await expect(tampak(page, 'sheet-intake-foto')).toHaveCount(0);
  expect(chat).toHaveLength(2);
  expect(chat[1]).toMatchObject({ message: '', kanal: 'ketik' });
  expect(chat[1].konfirmasi.args).toMatchObject({ nama: 'Kopi Bubuk Sachet', hargajual: 18000, stokAwal: 12, brand: 'Kapal Api', kategori: 'Minuman' });
  // Listed from the local copy without a reload: the save ran the catalogue pull.
  await expect(tampak(page, 'daftar-barang').getByText('Kopi Bubuk Sachet')).toBeVisible({ timeout: 5_000 });
  const list = await (await page.request.get(`${qiro.url}/api/mobile/products?search=Sachet`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } })).json();
  expect(list.products).toHaveLength(1);
  expect(list.products[0]).toMatchObject({ hargajual: 18000, sisa: 12, kategori: 'Minuman' });
});

test('a refused save keeps the proposal in the sheet: corrected, it is saved once', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await bukaBarang(page, qiro, s);
  await kirimFoto(page, 'sabun-cair_450ml.png');
  await expect(tampak(page, 'intake-nama')).toHaveValue('Sabun Cair 450ml');
  await tampak(page, 'intake-hargajual').fill('21000');
  await tampak(page, 'intake-brand').fill('M'.repeat(101));
  await tampak(page, 'intake-simpan').click();
  await expect(page.getByText('Tidak tersimpan: brand terlalu panjang (maksimal 100 karakter).')).toBeVisible();
  // Still the same proposal, with what was typed, and it can be sent again.
  await expect(tampak(page, 'intake-nama')).toHaveValue('Sabun Cair 450ml');
  await expect(tampak(page, 'intake-hargajual')).toHaveValue('21000');
  await expect(tampak(page, 'intake-simpan')).toBeEnabled();
  await tampak(page, 'intake-brand').fill('Lifebuoy');
  await tampak(page, 'intake-simpan').click();
  await expect(page.getByText('Barang tersimpan.')).toBeVisible();
  await expect(tampak(page, 'sheet-intake-foto')).toHaveCount(0);
  await expect(tampak(page, 'daftar-barang').getByText('Sabun Cair 450ml')).toBeVisible({ timeout: 5_000 });
  const list = await (await page.request.get(`${qiro.url}/api/mobile/products?search=Sabun`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } })).json();
  expect(list.products).toHaveLength(1);
  expect(list.products[0]).toMatchObject({ nama: 'Sabun Cair 450ml', hargajual: 21000, brand: 'Lifebuoy' });
});

test('a photo the assistant cannot read ends in "Belum bisa dibaca" with its answer, and records nothing', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await bukaBarang(page, qiro, s);
  const sheet = await kirimFoto(page, 'IMG_2041.png');
  await expect(sheet.getByText('Belum bisa dibaca')).toBeVisible();
  await expect(tampak(page, 'intake-galat')).toContainText('belum bisa saya baca');
  await sheet.getByRole('button', { name: 'Tutup', exact: true }).click();
  await expect(tampak(page, 'sheet-intake-foto')).toHaveCount(0);
  // Opened again it starts over from the choice of source.
  await tampak(page, 'layar-barang').getByRole('button', { name: 'Tambah barang dari foto' }).click();
  await expect(tampak(page, 'sheet-intake-foto').getByRole('button', { name: 'Ambil foto' })).toBeVisible();
});

for (const tema of TEMA_POTRET)
  test(`the photo sheet at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(90_000);
    const s = await toko(qiro);
    await bukaBarang(page, qiro, s, { qiro_theme_mode: tema });
    await tampak(page, 'layar-barang').getByRole('button', { name: 'Tambah barang dari foto' }).click();
    await expect(tampak(page, 'sheet-intake-foto').getByRole('button', { name: 'Ambil foto' })).toBeVisible();
    await page.setViewportSize({ width: 390, height: 844 });
    // A narrow window shows the sheet from the bottom: shot once it has slid in.
    await expect(tampak(page, 'sheet-intake-foto').getByRole('button', { name: 'Pilih dari galeri' })).toBeInViewport({ ratio: 1 });
    await potretChromium(page, `barang-foto-pilih-390-${tema}`);
    await page.setViewportSize({ width: 1280, height: 900 });
    const pilih = page.waitForEvent('filechooser');
    await tampak(page, 'sheet-intake-foto').getByRole('button', { name: 'Pilih dari galeri' }).click();
    await (await pilih).setFiles({ name: 'teh-botol-350ml.png', mimeType: 'image/png', buffer: PNG });
    await expect(tampak(page, 'intake-nama')).toHaveValue('Teh Botol 350ml');
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await expect(tampak(page, 'intake-kesiapan')).toBeVisible();
      await expect(tampak(page, 'intake-nama')).toBeInViewport({ ratio: 1 });
      await potretChromium(page, `barang-foto-usulan-${lebar}-${tema}`);
    }
  });
