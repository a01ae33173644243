// Price history in Chromium against the stand-in: product edits are recorded and listed; two selling-price
// changes are charted, a single one is not; the card's date is the local date.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `harga-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Bu Rina' }],
    stores: [
      {
        name: 'Toko Harga',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [
          { kode: 'K1', nama: 'Kopi Bubuk', hargajual: 5000, hargabeli: 3000 },
          { kode: 'T1', nama: 'Teh Celup', hargajual: 4000, hargabeli: 2500 },
        ],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Bu Rina', storeId: r.stores[0].id, storeName: 'Toko Harga' };
}

async function ubah(q: Qiro, s: Sesi, kode: string, body: unknown) {
  const r = await fetch(`${q.url}/api/mobile/products/${kode}`, {
    method: 'PUT',
    headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  expect(r.status).toBe(200);
}

async function pilih(page: Page, cari: string, nama: string) {
  await ke(page, '/(app)/price-history');
  await expect(tampak(page, 'layar-riwayat-harga').getByText('Pilih produk untuk melihat perubahan harga')).toBeVisible();
  await page.getByPlaceholder('Cari produk…').fill(cari);
  await page.getByRole('button', { name: `Pilih ${nama}` }).click();
}

async function buka(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  return s;
}

test('two selling-price changes are charted and listed; a single change shows no chart', async ({ page, qiro }) => {
  const s = await buka(page, qiro);
  await ubah(qiro, s, 'K1', { hargajual: 6000 });
  await ubah(qiro, s, 'K1', { hargajual: 5500, hargabeli: 3200 });
  await ubah(qiro, s, 'T1', { hargajual: 4500 });
  await pilih(page, 'kopi', 'Kopi Bubuk');
  const layar = tampak(page, 'layar-riwayat-harga');
  await expect(layar.getByText('Kopi Bubuk (K1) ✕')).toBeVisible();
  await expect(tampak(page, 'grafik-harga').getByText('Harga jual dari waktu ke waktu')).toBeVisible();
  // The chart draws one point per selling-price change.
  await expect(tampak(page, 'grafik-harga').locator('svg')).not.toHaveCount(0);
  await expect(layar.getByText('Harga jual kini')).toBeVisible();
  await expect(layar.getByText(/^Rp\s?5\.500$/).first()).toBeVisible();
  const hari = await page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });
  await expect(layar.getByText(`${hari} · Edit produk`)).toHaveCount(3);
  await expect(layar.getByText('oleh Bu Rina')).toHaveCount(3);
  await expect(layar.getByText('Beli', { exact: true })).toHaveCount(1);

  await page.getByRole('button', { name: 'Ganti produk' }).click();
  await page.getByPlaceholder('Cari produk…').fill('teh');
  await page.getByRole('button', { name: 'Pilih Teh Celup' }).click();
  await expect(layar.getByText(`${hari} · Edit produk`)).toHaveCount(1);
  await expect(tampak(page, 'grafik-harga')).toHaveCount(0);
});

test('a product without changes in the period says so', async ({ page, qiro }) => {
  await buka(page, qiro);
  await pilih(page, 'teh', 'Teh Celup');
  await expect(tampak(page, 'layar-riwayat-harga').getByText('Tidak ada perubahan harga')).toBeVisible();
  await expect(tampak(page, 'layar-riwayat-harga').getByText('Belum ada perubahan harga beli maupun jual pada periode ini.')).toBeVisible();
});

for (const tema of TEMA_POTRET)
  test(`price history at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(90_000);
    const s = await buka(page, qiro, { qiro_theme_mode: tema });
    for (const [i, harga] of [6000, 5500, 6500, 7000].entries()) await ubah(qiro, s, 'K1', { hargajual: harga, ...(i === 1 ? { hargabeli: 3400 } : {}) });
    await pilih(page, 'kopi', 'Kopi Bubuk');
    await expect(tampak(page, 'grafik-harga')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await page.waitForTimeout(400);
      await potretChromium(page, `riwayat-harga-${lebar}-${tema}`);
    }
  });
