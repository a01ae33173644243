// Impor Barang in Chromium against the stand-in: an XLSX analysed, one column ignored, applied, and the
// products listed at once in Kelola Barang, the priceless ones editable.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { requests, seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';
import { buatXlsx } from '../lib/zip';

const BERKAS = buatXlsx('Barang', [
  ['Kode', 'Nama Barang', 'Harga Jual', 'Stok', 'Catatan Gudang'],
  ['IMP1', 'Kopi Robusta 250 g', 'Rp 32.000', 5, 'rak A'],
  ['IMP2', 'Teh Hijau 100 g', null, 3, 'rak B'],
  ['A1', 'Apel Ganda', 9000, 1, ''],
]);

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `impor-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Impor', slug: tag, owner: `${tag}@uji.id`, products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, sisa: 5 }] }],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Impor' };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function bukaImpor(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 1);
  await ke(page, '/(app)/impor-barang');
  await expect(tampak(page, 'layar-impor')).toBeVisible();
  return s.storeId;
}

async function unggah(page: Page) {
  const pilih = page.waitForEvent('filechooser');
  await tampak(page, 'pilih-berkas').click();
  await (await pilih).setFiles({ name: 'barang.xlsx', mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', buffer: BERKAS });
  await expect(tampak(page, 'nama-berkas')).toHaveText('barang.xlsx · lembar "Barang"');
}

test('an XLSX is analysed, a column ignored (null in the mapping), applied, and listed at once', async ({ page, qiro }) => {
  const kirimKe = async () =>
    (await requests(qiro, { path: '/api/mobile/products/impor' })).map((r: any) => {
      const f = (n: string) => (r.body?.multipart ?? []).find((p: any) => p.name === n)?.value ?? null;
      return { intent: f('intent') as string, pemetaan: f('pemetaan') as string | null, store: r.headers?.['x-store-id'] };
    });
  const toko_ = await bukaImpor(page, qiro);
  await unggah(page);
  await expect(tampak(page, 'ringkasan-impor').getByText('2 barang siap diimpor')).toBeVisible();
  await expect(tampak(page, 'ringkasan-impor').getByText('1 dilewati karena sudah ada di toko')).toBeVisible();
  await expect(tampak(page, 'ringkasan-impor').getByText('perlu harga')).toBeVisible();

  await tampak(page, 'kolom-3').click();
  await page.getByRole('option', { name: 'Abaikan kolom ini' }).click();
  await expect.poll(async () => (await kirimKe()).filter((k) => k.store === toko_).length).toBe(2);
  const sesiIni = (await kirimKe()).filter((k) => k.store === toko_);
  expect(sesiIni.map((k) => k.intent)).toEqual(['analisa', 'analisa']);
  expect(sesiIni[0].pemetaan).toBeNull();
  expect(JSON.parse(sesiIni[1].pemetaan!)).toEqual(['kode', 'nama', 'hargajual', null, 'keterangan']);
  await expect(tampak(page, 'impor-terapkan')).toHaveText('Impor 2 barang');
  await tampak(page, 'impor-terapkan').click();
  await expect(page.getByText('2 barang diimpor, 1 dilewati karena sudah ada.')).toBeVisible();
  const terap = (await kirimKe()).filter((k) => k.store === toko_ && k.intent === 'terapkan');
  expect(terap).toHaveLength(1);
  expect(JSON.parse(terap[0].pemetaan!)).toEqual(['kode', 'nama', 'hargajual', null, 'keterangan']);
  await expect(tampak(page, 'hasil-impor').getByText(/1 barang belum berharga jual — disembunyikan dari kasir/)).toBeVisible();

  await tampak(page, 'hasil-impor').getByRole('button', { name: 'Lihat Kelola Barang' }).click();
  await expect(tampak(page, 'daftar-barang').getByText('Kopi Robusta 250 g')).toBeVisible({ timeout: 5_000 });
  await expect(tampak(page, 'daftar-barang').getByText('Teh Hijau 100 g · Bahan baku')).toBeVisible();
  // Opened again, the import starts over: no last result, no last file.
  await page.getByRole('button', { name: 'Impor barang dari aplikasi lain' }).click();
  await expect(tampak(page, 'layar-impor')).toBeVisible();
  await expect(tampak(page, 'pilih-berkas')).toHaveText('Pilih berkas');
  await expect(tampak(page, 'hasil-impor')).toHaveCount(0);
  await expect(tampak(page, 'nama-berkas')).toHaveCount(0);
  await expect(tampak(page, 'ringkasan-impor')).toHaveCount(0);
  await tampak(page, 'layar-impor').getByRole('button', { name: 'Kembali' }).click();
  await expect(tampak(page, 'daftar-barang')).toBeVisible();
  // The priceless one opens in the form for its price.
  await tampak(page, 'daftar-barang').getByText('Teh Hijau 100 g · Bahan baku').click();
  await tampak(page, 'daftar-barang').getByRole('button', { name: 'Ubah barang' }).click();
  await expect(tampak(page, 'isian-nama')).toHaveValue('Teh Hijau 100 g');
  await expect(tampak(page, 'isian-hargajual')).toBeEditable();
  await expect(tampak(page, 'isian-stok')).toHaveValue('0');
});

test('a file above 10 MB is refused before any upload', async ({ page, qiro }) => {
  let unggahan = 0;
  page.on('request', (r) => void (new URL(r.url()).pathname === '/api/mobile/products/impor' && unggahan++));
  await bukaImpor(page, qiro);
  const pilih = page.waitForEvent('filechooser');
  await tampak(page, 'pilih-berkas').click();
  await (await pilih).setFiles({ name: 'besar.csv', mimeType: 'text/csv', buffer: Buffer.alloc(10_485_761, 0x61) });
  await expect(tampak(page, 'galat-impor')).toHaveText('Berkas terlalu besar (maksimal 10 MB).');
  expect(unggahan).toBe(0);
});

for (const tema of TEMA_POTRET)
  test(`import screen at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(120_000);
    await bukaImpor(page, qiro, { qiro_theme_mode: tema });
    await unggah(page);
    await expect(tampak(page, 'ringkasan-impor').getByText('2 barang siap diimpor')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await page.waitForTimeout(400);
      await potretChromium(page, `impor-analisa-${lebar}-${tema}`);
    }
  });
