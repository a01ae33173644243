// Variants in Chromium against the stand-in: a parent with two attributes gets all its combinations in one
// step, listed at once; an attribute left empty blocks the save naming it; detaching keeps the product.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `variasi-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Kaos', slug: tag, owner: `${tag}@uji.id`, products: [{ kode: 'X1', nama: 'Topi', hargajual: 20000, sisa: 3 }] }],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Kaos' };
}

async function buka(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  return s;
}

const produk = async (q: Qiro, s: Sesi, cari: string) =>
  ((await (await fetch(`${q.url}/api/mobile/products?page=1&search=${encodeURIComponent(cari)}`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } })).json()).products ?? []) as any[];

/** A new parent "Kaos Polos" with the given attribute text; leaves its variants sheet open. */
async function indukBaru(page: Page, atribut = 'Ukuran, Warna') {
  await ke(page, '/(app)/variasi');
  await expect(tampak(page, 'layar-variasi').getByText('Belum ada variasi')).toBeVisible();
  await page.getByRole('button', { name: 'Tambah induk' }).click();
  await expect(tampak(page, 'induk-atribut')).toHaveValue('Ukuran, Warna');
  await tampak(page, 'induk-nama').fill('Kaos Polos');
  await tampak(page, 'induk-atribut').fill(atribut);
  await page.getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('Induk Kaos Polos dibuat')).toBeVisible();
  await expect(tampak(page, 'sheet-detail-variasi').getByText('Belum ada variasi. Buat dari kombinasi di bawah.')).toBeVisible();
}

test('"Ukuran, Warna" with S, M, L × Merah, Biru makes 6 products at once; an empty attribute names itself', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const s = await buka(page, qiro);
  await indukBaru(page);
  await expect(tampak(page, 'sheet-detail-variasi').getByText('Ukuran · Warna')).toBeVisible();
  await tampak(page, 'tambah-kombinasi').click();
  await tampak(page, 'nilai-0').fill('S, M, L');
  await expect(tampak(page, 'jumlah-kombinasi')).toHaveText('0 variasi akan dibuat (yang sudah ada dilewati)');
  await tampak(page, 'harga-jual').fill('50000');
  await page.getByRole('button', { name: 'Buat variasi' }).click();
  await expect(page.getByText('Isi nilai untuk Warna.')).toBeVisible();
  await tampak(page, 'nilai-1').fill('Merah, Biru');
  await expect(tampak(page, 'jumlah-kombinasi')).toHaveText('6 variasi akan dibuat (yang sudah ada dilewati)');
  await page.getByRole('button', { name: 'Buat variasi' }).click();
  await expect(page.getByText('6 variasi dibuat')).toBeVisible();
  const sheet = tampak(page, 'sheet-detail-variasi');
  for (const l of ['S / Merah', 'S / Biru', 'M / Merah', 'M / Biru', 'L / Merah', 'L / Biru']) await expect(sheet.getByText(l, { exact: true })).toBeVisible();
  expect((await produk(qiro, s, 'Kaos Polos')).map((p) => p.nama).sort()).toEqual(
    ['L / Biru', 'L / Merah', 'M / Biru', 'M / Merah', 'S / Biru', 'S / Merah'].map((l) => `Kaos Polos ${l}`).sort(),
  );

  // Detached, the variant stays a product; the parent's summary follows.
  await sheet.getByRole('button', { name: 'Lepas S / Merah' }).click();
  await expect(page.getByText('Dilepas')).toBeVisible();
  await expect(sheet.getByText('S / Merah', { exact: true })).toHaveCount(0);
  await page.getByRole('button', { name: 'Tutup Kaos Polos' }).click();
  await expect(tampak(page, 'daftar-variasi').getByText('5 variasi · stok 0 · 5 habis')).toBeVisible();
  expect(await produk(qiro, s, 'Kaos Polos S / Merah')).toHaveLength(1);
});

test('deleting a parent keeps its variants as ordinary products', async ({ page, qiro }) => {
  const s = await buka(page, qiro);
  await indukBaru(page, 'Ukuran');
  await tampak(page, 'tambah-kombinasi').click();
  await tampak(page, 'nilai-0').fill('0,5 L, 1 L, 1,5 L');
  await expect(tampak(page, 'jumlah-kombinasi')).toHaveText('3 variasi akan dibuat (yang sudah ada dilewati)');
  await tampak(page, 'harga-jual').fill('8000');
  await page.getByRole('button', { name: 'Buat variasi' }).click();
  await expect(tampak(page, 'sheet-detail-variasi').getByText('1,5 L', { exact: true })).toBeVisible();
  await tampak(page, 'hapus-induk').click();
  await expect(page.getByText('Dihapus', { exact: true })).toBeVisible();
  await expect(tampak(page, 'layar-variasi').getByText('Belum ada variasi')).toBeVisible();
  expect((await produk(qiro, s, 'Kaos Polos')).map((p) => p.nama).sort()).toEqual(['Kaos Polos 0,5 L', 'Kaos Polos 1 L', 'Kaos Polos 1,5 L']);
});

test('a parent in the route seeds one line per variant once per visit', async ({ page, qiro }) => {
  const s = await buka(page, qiro);
  const h = { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' };
  const post = async (body: unknown) => (await fetch(`${qiro.url}/api/mobile/variasi`, { method: 'POST', headers: h, body: JSON.stringify(body) })).json();
  const { kode } = await post({ op: 'induk', nama: 'Kaos Polos', atribut: ['Ukuran'] });
  await post({ op: 'kombinasi', induk: kode, nilai: [['S', 'M']], hargabeli: 30000, hargajual: 50000 });
  await ke(page, `/(app)/stock-in-form?induk=${kode}&t=1`);
  await expect(tampak(page, `baris-stok-${kode}-1`)).toBeVisible();
  await expect(tampak(page, `baris-stok-${kode}-2`)).toBeVisible();
  await expect(tampak(page, `qty-${kode}-1`)).toHaveValue('1');
  // The same visit again adds nothing; a new visit adds only variants that are not lines yet.
  await ke(page, `/(app)/stock-in-form?induk=${kode}&t=1`);
  await ke(page, `/(app)/stock-in-form?induk=${kode}&t=2`);
  await expect(tampak(page, 'simpan-stok-masuk')).toHaveText(/\(2 barang\)/);
});

for (const tema of TEMA_POTRET)
  test(`variants list and sheets at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(150_000);
    await buka(page, qiro, { qiro_theme_mode: tema });
    await indukBaru(page);
    await tampak(page, 'tambah-kombinasi').click();
    await tampak(page, 'nilai-0').fill('S, M, L');
    await tampak(page, 'nilai-1').fill('Merah, Biru');
    await tampak(page, 'harga-beli').fill('30000');
    await tampak(page, 'harga-jual').fill('50000');
    await page.getByRole('button', { name: 'Buat variasi' }).click();
    await expect(tampak(page, 'sheet-detail-variasi').getByText('L / Biru', { exact: true })).toBeVisible();
    await page.getByRole('button', { name: 'Tutup Kaos Polos' }).click();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await expect(tampak(page, 'daftar-variasi').getByText('Kaos Polos')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `variasi-daftar-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Tambah induk' }).click();
      await expect(tampak(page, 'sheet-induk-baru')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `variasi-induk-baru-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Tutup Induk baru' }).click();
      await tampak(page, 'daftar-variasi').getByText('Kaos Polos').click();
      await page.getByRole('button', { name: 'Lihat variasi' }).click();
      await expect(tampak(page, 'sheet-detail-variasi').getByText('L / Biru', { exact: true })).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `variasi-detail-${lebar}-${tema}`);
      await tampak(page, 'tambah-kombinasi').click();
      await tampak(page, 'nilai-0').fill('XL');
      await tampak(page, 'nilai-1').fill('Hitam, Putih');
      await page.waitForTimeout(300);
      await potretChromium(page, `variasi-kombinasi-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Tutup Tambah variasi' }).click();
      await page.getByRole('button', { name: 'Tutup Kaos Polos' }).click();
      await tampak(page, 'daftar-variasi').getByText('Kaos Polos').click();
    }
  });
