// Kelola Barang and the product form in Chromium against the stand-in: quantities at a finer scale, the drug
// class lock, codes after "Simpan & tambah lagi", a member without the price right, the gallery and samples.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { addFault, seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

async function toko(q: Qiro, o: { settings?: Record<string, unknown>; products?: unknown[]; member?: Record<string, unknown> } = {}) {
  const tag = `barang-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const users: any[] = [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }];
  if (o.member) users.push({ email: `staf-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Sari Staf' });
  const r = await seedQiro(q, {
    users,
    stores: [
      {
        name: 'Toko Barang',
        slug: tag,
        owner: `${tag}@uji.id`,
        settings: o.settings ?? {},
        members: o.member ? [{ email: `staf-${tag}@uji.id`, role: 'ADMIN', rights: o.member }] : [],
        products: o.products ?? [
          { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 50, kategori: 'Buah' },
          { kode: 'G1', nama: 'Gula Curah', hargajual: 16000, hargabeli: 14000, sisa: '2', skalaQty: 1000, kategori: 'Sembako' },
        ],
      },
    ],
  });
  const sesi = (i: number): Sesi => ({ token: r.users[i].token, userId: r.users[i].id, nama: users[i].name, storeId: r.stores[0].id, storeName: 'Toko Barang' });
  return { owner: sesi(0), member: o.member ? sesi(1) : null };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function buka(page: Page, qiro: Qiro, s: Sesi, n: number, extra: Record<string, string> = {}) {
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  if (n) await tungguKatalog(page, n);
}

function tangkapSimpan(page: Page) {
  const bodies: any[] = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && new URL(r.url()).pathname === '/api/mobile/products') bodies.push(r.postDataJSON());
  });
  return bodies;
}

test('a product at scale 10 with opening stock "1,5" sends 1.5 and toasts it; the list shows it at once', async ({ page, qiro }) => {
  const { owner } = await toko(qiro);
  await buka(page, qiro, owner, 2);
  const bodies = tangkapSimpan(page);
  await ke(page, '/(app)/products');
  await tampak(page, 'layar-barang').getByRole('button', { name: 'Tambah barang baru' }).click();
  await expect(tampak(page, 'isian-kode')).toHaveValue(/BRG/);
  await tampak(page, 'isian-nama').fill('Minyak Curah');
  await tampak(page, 'isian-skala').click();
  await page.getByRole('option', { name: /1 angka desimal/ }).click();
  await tampak(page, 'isian-stokawal').fill('1,5a');
  await expect(tampak(page, 'isian-stokawal')).toHaveValue('1,5');
  await tampak(page, 'isian-hargajual').fill('20000');
  await tampak(page, 'simpan-barang').click();
  await expect(page.getByText('Barang ditambahkan dengan stok 1,5')).toBeVisible();
  expect(bodies).toHaveLength(1);
  expect(bodies[0]).toMatchObject({ nama: 'Minyak Curah', skalaQty: 10, stokAwal: '1.5', stokmin: '0', hargajual: 20000 });
  await expect(tampak(page, 'layar-barang')).toBeVisible();
  await expect(tampak(page, 'daftar-barang').getByText('Minyak Curah')).toBeVisible();
  await expect(tampak(page, 'daftar-barang').getByText('1,5')).toBeVisible();
});

test('at scale 1 the opening stock cannot hold a comma; NARKOTIKA locks the batch switch and sends it on', async ({ page, qiro }) => {
  const { owner } = await toko(qiro, { settings: { farmasiAktif: true } });
  await buka(page, qiro, owner, 2);
  const bodies = tangkapSimpan(page);
  await ke(page, '/(app)/product-form');
  await tampak(page, 'isian-nama').fill('Kodein 10 mg');
  await tampak(page, 'isian-stokawal').fill('1,5');
  await expect(tampak(page, 'isian-stokawal')).toHaveValue('15');
  const sakelar = page.getByRole('switch', { name: /Wajib Batch/ });
  await expect(sakelar).not.toBeChecked();
  await tampak(page, 'isian-golongan').click();
  await page.getByRole('option', { name: /^Narkotika/ }).click();
  await expect(sakelar).toBeChecked();
  await expect(sakelar).toBeDisabled();
  await tampak(page, 'simpan-barang').click();
  await expect(page.getByText('Barang ditambahkan dengan stok 15')).toBeVisible();
  expect(bodies[0]).toMatchObject({ golonganObat: 'NARKOTIKA', batchTracked: true, stokAwal: 15 });
});

test('"Simpan & tambah lagi" twice gives a fresh code each time and keeps the category', async ({ page, qiro }) => {
  const { owner } = await toko(qiro);
  await buka(page, qiro, owner, 2);
  const bodies = tangkapSimpan(page);
  await ke(page, '/(app)/product-form');
  for (const nama of ['Teh Melati', 'Teh Hijau']) {
    await expect(tampak(page, 'isian-kode')).toHaveValue(/BRG/);
    await tampak(page, 'isian-nama').fill(nama);
    await tampak(page, 'isian-kategori').fill('Minuman');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect(tampak(page, 'isian-kategori')).toHaveValue('MINUMAN');
    await tampak(page, 'simpan-lagi').click();
    await expect(page.getByText('Barang berhasil ditambahkan').first()).toBeVisible();
    await expect(tampak(page, 'isian-nama')).toHaveValue('');
  }
  expect(bodies.map((b) => b.kode)).toHaveLength(2);
  expect(new Set(bodies.map((b) => b.kode)).size).toBe(2);
  await expect.poll(async () => tampak(page, 'isian-kode').inputValue()).not.toBe(bodies[1].kode);
  expect(bodies.map((b) => b.kategori)).toEqual(['MINUMAN', 'MINUMAN']);
});

test('a PRODUCTS-2 member cannot set prices: the fields are locked, the note says so, the product is saved at 0', async ({ page, qiro }) => {
  const { member } = await toko(qiro, { member: { levels: { PRODUCTS: 2 }, actions: { 'products.list:create': true, 'products.list:edit': true } } });
  await buka(page, qiro, member!, 2);
  const bodies = tangkapSimpan(page);
  await ke(page, '/(app)/product-form');
  await expect(tampak(page, 'catatan-harga')).toHaveText('Harga hanya dapat diubah oleh admin/pemilik toko — menyimpan tidak mengubahnya.');
  await expect(tampak(page, 'isian-hargajual')).not.toBeEditable();
  await tampak(page, 'isian-nama').fill('Kopi Sachet');
  await tampak(page, 'simpan-barang').click();
  await expect(page.getByText('Barang berhasil ditambahkan')).toBeVisible();
  expect(bodies[0]).toMatchObject({ hargajual: 0, hargabeli: 0, stokAwal: 0 });
});

test('the gallery: a photo added from the library becomes the primary one', async ({ page, qiro }) => {
  const { owner } = await toko(qiro);
  await buka(page, qiro, owner, 2);
  await ke(page, '/(app)/product-form?kode=A1');
  await expect(tampak(page, 'isian-nama')).toHaveValue('Apel Fuji');
  await expect(tampak(page, 'galeri-barang').getByText('Belum ada foto. Foto pertama otomatis menjadi foto utama.')).toBeVisible();
  const pilih = page.waitForEvent('filechooser');
  await tampak(page, 'galeri-barang').getByRole('button', { name: 'Tambah foto' }).click();
  await (await pilih).setFiles({ name: 'apel.png', mimeType: 'image/png', buffer: PNG });
  await expect(tampak(page, 'galeri-barang').getByText('Foto barang 1/6')).toBeVisible();
  await expect(tampak(page, 'galeri-barang').getByRole('button', { name: 'Foto utama' })).toBeVisible();
  await expect(tampak(page, 'galeri-barang').getByText('Utama')).toBeVisible();
});

test('"Isi dengan contoh" lists the samples at once, and "Hapus n contoh" takes them away at once', async ({ page, qiro }) => {
  const { owner } = await toko(qiro, { products: [] });
  await buka(page, qiro, owner, 0);
  await ke(page, '/(app)/products');
  await expect(tampak(page, 'layar-barang').getByText('Belum ada barang')).toBeVisible();
  await tampak(page, 'layar-barang').getByText('Isi dengan contoh').click();
  await expect(page.getByText(/barang & 0 layanan contoh ditambahkan/)).toBeVisible();
  await expect(tampak(page, 'daftar-barang').getByText('Air Mineral 600 ml')).toBeVisible({ timeout: 5_000 });
  await expect(tampak(page, 'kartu-contoh')).toBeVisible();
  await tampak(page, 'kartu-contoh').getByRole('button', { name: /^Hapus \d+ contoh$/ }).click();
  await page.getByRole('button', { name: 'Ya, hapus' }).click();
  await expect(page.getByText(/barang contoh dihapus\./)).toBeVisible();
  await expect(tampak(page, 'layar-barang').getByText('Belum ada barang')).toBeVisible({ timeout: 5_000 });
});

test('a priceless raw material is listed in Kelola Barang but never offered at the cashier', async ({ page, qiro }) => {
  const { owner } = await toko(qiro, {
    products: [
      { kode: 'J1', nama: 'Kopi Bubuk', hargajual: 12000, sisa: 5 },
      { kode: 'R1', nama: 'Kopi Mentah', hargajual: 0, sisa: 9, itemType: 'RAW_MATERIAL' },
    ],
  });
  await buka(page, qiro, owner, 2);
  await ke(page, '/(app)/products');
  await expect(tampak(page, 'daftar-barang').getByText('Kopi Mentah · Bahan baku')).toBeVisible();
  await ke(page, '/(app)/kasir');
  await expect(tampak(page, 'produk-J1')).toBeVisible();
  await expect(page.locator('[data-testid="produk-R1"]')).toHaveCount(0);
});

test('while a catalogue pull is still on its way, Kelola Barang lists what the server has, and keeps it once the pull lands', async ({ page, qiro }) => {
  const { owner } = await toko(qiro);
  await buka(page, qiro, owner, 2);
  // A product added on another device; the pull that brings it here is slow.
  const r = await fetch(`${qiro.url}/api/mobile/products`, {
    method: 'POST',
    headers: { authorization: `Bearer ${owner.token}`, 'x-store-id': owner.storeId, 'content-type': 'application/json' },
    body: JSON.stringify({ kode: 'N1', nama: 'Nanas Madu', hargajual: 7000 }),
  });
  expect(r.status).toBe(201);
  await addFault(qiro, { path: '/api/mobile/pos/sync', method: 'GET', mode: 'delay', delayMs: 10_000, times: 1 });
  const tarik = page.waitForRequest((q) => new URL(q.url()).pathname === '/api/mobile/pos/sync');
  await page.evaluate(() => (window as any).__kovraAkar.sinkronkanSekarang());
  await tarik;
  await ke(page, '/(app)/products');
  await expect(tampak(page, 'daftar-barang').getByText('Nanas Madu')).toBeVisible({ timeout: 8_000 });
  // Still only on the server: the device's copy has not got it yet.
  expect(await page.evaluate(() => (window as any).__kovraAkar.db.findProductByScan('N1'))).toBeNull();
  await expect.poll(() => page.evaluate(async () => (await (window as any).__kovraAkar.db.findProductByScan('N1')) !== null), { timeout: 30_000 }).toBe(true);
  await expect(tampak(page, 'daftar-barang').getByText('Nanas Madu')).toBeVisible();
  await expect(tampak(page, 'daftar-barang').getByText('Apel Fuji')).toBeVisible();
});

for (const tema of TEMA_POTRET)
  test(`product list and form at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(120_000);
    const { owner } = await toko(qiro, { settings: { farmasiAktif: true } });
    await buka(page, qiro, owner, 2, { qiro_theme_mode: tema });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await ke(page, '/(app)/products');
      await expect(tampak(page, 'daftar-barang').getByText('Apel Fuji')).toBeVisible();
      await page.waitForTimeout(500);
      await potretChromium(page, `barang-daftar-${lebar}-${tema}`);
      await ke(page, '/(app)/product-form?kode=G1');
      await expect(tampak(page, 'isian-nama')).toHaveValue('Gula Curah');
      await page.waitForTimeout(500);
      await potretChromium(page, `barang-form-${lebar}-${tema}`);
    }
  });
