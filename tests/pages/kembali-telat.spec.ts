// A screen that goes back once the server answers must not do so after the user went elsewhere while it
// waited: the back would take them off the screen they are on now. Each case slows the server's answer, moves
// on to Kelola Barang before it comes, and checks the user is still there once everything has settled.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { resetQiro, type Qiro } from '../lib/qiro';
import { pindahSaatMenunggu, tenang } from '../lib/kembali';
import { buka, simpanSesi, tokoBaru, type TokoUji } from './bingkai';

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

const dorong = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.push(r), rute);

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

test('a store created, then Kelola Barang opened before the answer: the user stays there', async ({ page, qiro }) => {
  await masuk(page, qiro);
  await buka(page, qiro, '/store-select');
  await dorong(page, '/(app)/create-store');
  await expect(page.getByTestId('layar-buat-toko')).toBeVisible();
  await page.getByTestId('buat-nama').fill(`Toko Cabang ${Date.now()}`);
  await page.getByTestId('buat-lanjut').click();
  await page.getByTestId('bidang-FNB-KAFE').click();
  await page.getByTestId('buat-lanjut').click();
  await page.getByText('Saya sendiri').click();
  await page.getByTestId('pola-nanti').click();
  await page.getByTestId('buat-lanjut').click();
  await pindahSaatMenunggu(page, qiro, '/api/mobile/onboarding', () => page.getByTestId('buat-kirim').click(), 'Toko berhasil dibuat. Selamat berjualan!');
});

test('a refused sale discarded, then Kelola Barang opened before the device is done: the user stays there', async ({ page, qiro }) => {
  await masuk(page, qiro);
  await buka(page, qiro, '/history');
  await page.evaluate(() =>
    (window as any).__kovraAkar.db.antre((d: any) =>
      d.sql("INSERT INTO pending_transactions (id, nota, data, status, error, created_at) VALUES ('uji-mati', 'TRX-MATI-1', '{}', 'DEAD', 'Harga barang tidak cocok.', ?)", [new Date().toISOString()]),
    ),
  );
  await dorong(page, '/(app)/transaction-detail?id=uji-mati');
  await page.getByTestId('buang-transaksi').click();
  await expect(page.getByText('Buang transaksi ini?')).toBeVisible();
  // The device's queue held, so the discard waits until the user is on the other screen.
  await page.evaluate(() => {
    (window as any).__kovraAkar.db.antre(() => new Promise((r) => ((window as any).__lepasAntrean = r)));
  });
  await page.getByRole('button', { name: 'Ya, buang' }).click();
  await dorong(page, '/(app)/products');
  await expect(page.getByTestId('layar-barang').first()).toBeVisible();
  await page.evaluate(() => (window as any).__lepasAntrean());
  await expect(page.getByText('Transaksi TRX-MATI-1 dibuang dari perangkat', { exact: true }).first()).toBeVisible();
  await tenang(page);
  await expect(page).toHaveURL(/\/products$/);
  await expect(page.locator('[data-testid="layar-barang"]:visible')).toHaveCount(1);
  expect(await page.evaluate(() => (window as any).__kovraAkar.db.getTransactionById('uji-mati'))).toBeNull();
  await page.evaluate(() => (window as any).__kovraAkar.router.back());
  await expect(page.getByTestId('detail-tidak-ada')).toBeVisible();
});
