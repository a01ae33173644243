// Customers and the loyalty cost report in Chromium against the stand-in: the e-mail rule, "Standar" as no price
// type, a deactivated customer gone from the cashier's device, a customer who owes refused deletion, and the
// report's cards; screenshots of the three screens.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `plg-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Sari Wulandari' }],
    stores: [
      {
        name: 'Toko Pelanggan',
        slug: tag,
        owner: `${tag}@uji.id`,
        settings: { priceTypes: [{ kode: 'UMUM', nama: 'Umum' }, { kode: 'GROSIR', nama: 'Grosir' }] },
        products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 10000, hargabeli: 6000, sisa: 50 }],
        customers: [
          { kode: 'PLG00001', nama: 'Bu Ani Lestari', kodeTipeHarga: 'GROSIR', nohp: '081200000001', alamat: 'Jl. Kenanga 2', email: 'ani@contoh.id' },
          { kode: 'PLG00002', nama: 'Pak Budi Santoso', nohp: '081200000002' },
        ],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Sari Wulandari', storeId: r.stores[0].id, storeName: 'Toko Pelanggan' };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function api(q: Qiro, s: Sesi, method: string, path: string, body?: unknown) {
  const r = await fetch(`${q.url}${path}`, {
    method,
    headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': 'web', 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: r.status, body: await r.json() };
}

async function buka(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 1);
  return s;
}

const pelangganLokal = (page: Page) =>
  page.evaluate(async () => ((await (window as any).__kovraAkar.db.searchCustomers('')) as { kode: string }[]).map((c) => c.kode));

async function tarikKatalog(page: Page) {
  await page.evaluate(async () => {
    const k = (window as any).__kovraAkar;
    await k.tungguSyncSelesai();
    k.sinkronkanSekarang();
    await k.tungguSyncSelesai();
  });
}

test('a new customer: the e-mail rule, "Standar" sent as no price type; a deactivated one leaves the cashier\'s device', async ({ page, qiro, consoleErrors }) => {
  test.setTimeout(90_000);
  const s = await buka(page, qiro);
  await expect.poll(() => pelangganLokal(page), { timeout: 30_000 }).toEqual(['PLG00001', 'PLG00002']);

  await ke(page, '/(app)/customers');
  await expect(tampak(page, 'daftar-pelanggan').getByText('Bu Ani Lestari')).toBeVisible();
  await page.getByRole('button', { name: 'Tambah pelanggan baru' }).click();
  await expect(tampak(page, 'layar-form-pelanggan').getByText('PLG00003')).toBeVisible();
  await tampak(page, 'pelanggan-nama').fill('  Citra Dewi ');
  await tampak(page, 'pelanggan-email').fill('citra@contoh');
  await page.getByRole('button', { name: 'Tambah Pelanggan' }).click();
  await expect(page.getByText('Format email tidak valid')).toBeVisible();
  await tampak(page, 'pelanggan-email').fill('');
  await tampak(page, 'pelanggan-tipe').click();
  await page.getByRole('option', { name: 'Grosir' }).click();
  await tampak(page, 'pelanggan-tipe').click();
  await page.getByRole('option', { name: 'Standar' }).click();
  await page.getByRole('button', { name: 'Tambah Pelanggan' }).click();
  await expect(page.getByText('Pelanggan ditambahkan')).toBeVisible();
  const baru = await api(qiro, s, 'GET', '/api/mobile/customers/PLG00003');
  expect(baru.body.customer).toMatchObject({ kode: 'PLG00003', nama: 'Citra Dewi', email: '', kodeTipeHarga: null, status: 'Aktif' });

  // Pak Budi switched off: the next catalogue pull takes him off the device.
  await expect(tampak(page, 'daftar-pelanggan').getByText('Pak Budi Santoso')).toBeVisible();
  await tampak(page, 'daftar-pelanggan').getByText('Pak Budi Santoso').click();
  await tampak(page, 'daftar-pelanggan').getByRole('button', { name: 'Ubah' }).click();
  await expect(tampak(page, 'pelanggan-nama')).toHaveValue('Pak Budi Santoso');
  await expect(page.getByRole('button', { name: 'Simpan Perubahan' })).toHaveAttribute('aria-disabled', 'true');
  await page.getByText('Pelanggan nonaktif tidak muncul di pemilih kasir').click();
  await page.getByRole('button', { name: 'Simpan Perubahan' }).click();
  await expect(page.getByText('Pelanggan diperbarui')).toBeVisible();
  expect((await api(qiro, s, 'GET', '/api/mobile/customers/PLG00002')).body.customer.status).toBe('Non-Aktif');
  await tarikKatalog(page);
  await expect.poll(() => pelangganLokal(page), { timeout: 30_000 }).toEqual(['PLG00001', 'PLG00003']);
  // The cashier's customer picker offers what the device holds: no Pak Budi.
  await ke(page, '/(app)/kasir');
  await page.evaluate(() => {
    const c = (window as any).__kovraAkar.useCartStore.getState();
    c.clearCart();
    c.addItem({ kode: 'A1', nama: 'Apel Fuji', harga: 10000, hargabeli: 6000, sisa: 50, skalaQty: 1, satuan: 'pcs' });
  });
  await page.getByTestId('panel-keranjang').getByTestId('pilih-pelanggan').click();
  const sheet = page.getByTestId('sheet-pelanggan');
  await expect(sheet.getByTestId('pelanggan-PLG00001')).toBeVisible();
  await expect(sheet.getByTestId('pelanggan-PLG00003')).toBeVisible();
  await expect(sheet.getByTestId('pelanggan-PLG00002')).toHaveCount(0);
  await page.getByRole('button', { name: 'Tutup Pilih Pelanggan' }).click();
  expect(consoleErrors).toEqual([]);
});

test('a customer who still owes an invoice is not deleted; the loyalty report shows its figures or why not', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const s = await buka(page, qiro);
  const inv = await api(qiro, s, 'POST', '/api/mobile/invoices', {
    pelanggan: 'PLG00001', transactionType: 'retail', items: [{ kode: 'A1', nama: 'Apel Fuji', jumlah: 1, hargaSatuan: 9000 }],
  });
  expect(inv.status).toBe(201);
  await ke(page, '/(app)/customers');
  await tampak(page, 'daftar-pelanggan').getByText('Bu Ani Lestari').click();
  await expect(tampak(page, 'daftar-pelanggan').getByText('Terdaftar', { exact: false })).toContainText('· Tipe harga Grosir');
  await tampak(page, 'daftar-pelanggan').getByRole('button', { name: 'Hapus' }).click();
  await expect(page.getByText('PLG00001 · Bu Ani Lestari. Tindakan ini permanen.', { exact: false })).toBeVisible();
  await page.getByRole('button', { name: 'Hapus', exact: true }).last().click();
  await expect(page.getByText('Pelanggan masih punya piutang.')).toBeVisible();
  expect((await api(qiro, s, 'GET', '/api/mobile/customers/PLG00001')).status).toBe(200);

  // Two counter sales this month: one with the loyalty discount, one with a manual one.
  const dev = { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': 'dev-loyal', 'x-device-secret': 'rahasia-loyal', 'content-type': 'application/json' };
  expect((await fetch(`${qiro.url}/api/mobile/pos/device/claim`, { method: 'POST', headers: dev, body: JSON.stringify({ deviceId: 'dev-loyal', label: 'Kasir', platform: 'web' }) })).status).toBe(200);
  for (const [i, sumber, diskon] of [[1, 'LOYALITAS', 500], [2, null, 300]] as const) {
    const r = await fetch(`${qiro.url}/api/mobile/pos/checkout`, {
      method: 'POST',
      headers: dev,
      body: JSON.stringify({
        nota: `T99000${i}`, transactionId: `loyal-${i}`, createdAt: new Date().toISOString(), paymentMethod: 'TUNAI', paymentAmount: 10000,
        items: [{ kode: 'A1', nama: 'Apel Fuji', harga: 10000, hargabeli: 6000, jumlah: 1, diskon_persen: 0, diskon_harga: 0, harga_asli: 10000 }],
        discountPercent: 0, taxPercent: 0, discountNominal: diskon, taxNominal: 0, note: '', pelangganKode: 'PLG00001', diskonSumber: sumber,
      }),
    });
    expect(r.status).toBe(200);
  }
  await ke(page, '/(app)/customer-loyalty');
  await expect(page.getByText('Diskon yang diterapkan dari tawaran loyalitas di kasir POS, layanan, dan HP.')).toBeVisible();
  await expect(page.getByText('Biaya diskon loyalitas')).toBeVisible();
  await expect(page.getByText('Diskon manual periode ini: Rp 300')).toBeVisible();
  const bulan = ['Jan', 'Feb', 'Mar', 'Apr', 'Mei', 'Jun', 'Jul', 'Agu', 'Sep', 'Okt', 'Nov', 'Des'][new Date().getMonth()];
  await expect(page.getByText(`${bulan} ${new Date().getFullYear()} · 1 transaksi`)).toBeVisible();
  await expect(page.getByText('Bu Ani Lestari · 1 transaksi')).toBeVisible();
  await expect(page.getByRole('button', { name: /^Filter/ })).toBeVisible();

  // Without report access the answer holds no report: the line says why, no filter bar.
  await fetch(`${qiro.url}/api/_test/rights`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId: s.storeId, userId: s.userId, levels: { REPORTS: 0, CUSTOMERS: 5 } }),
  });
  await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['loyalitas-program'] }));
  await expect(page.getByText('Biaya program hanya bisa dilihat pemegang akses Laporan.')).toBeVisible();
  await expect(page.getByRole('button', { name: /^Filter/ })).toHaveCount(0);
});

for (const tema of TEMA_POTRET)
  test(`customer list, form and loyalty report at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(120_000);
    await buka(page, qiro, { qiro_theme_mode: tema });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await ke(page, '/(app)/customers');
      const baris = tampak(page, 'daftar-pelanggan').getByText('Bu Ani Lestari');
      await expect(baris).toBeVisible();
      if (!(await tampak(page, 'daftar-pelanggan').getByRole('button', { name: 'Ubah' }).isVisible())) await baris.click();
      await page.waitForTimeout(300);
      await potretChromium(page, `pelanggan-daftar-${lebar}-${tema}`);
      await ke(page, '/(app)/customer-form');
      await expect(tampak(page, 'pelanggan-nama')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `pelanggan-form-${lebar}-${tema}`);
      await ke(page, '/(app)/customer-loyalty');
      await expect(page.getByText('Biaya diskon loyalitas')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `pelanggan-loyalitas-${lebar}-${tema}`);
    }
  });
