// Business assets in Chromium: 65 assets load in pages of 30, 30 and 5; create, edit (the decimal value read
// as rupiah, not as digits), move, dispose and delete an asset; categories; screenshots of the four screens.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { requests, resetQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { buka, keRute, selesaiMasuk, simpanSesi, tokoBaru, type TokoUji } from './bingkai';

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

async function intent(qiro: Qiro, toko: TokoUji, body: Record<string, unknown>) {
  const r = await fetch(`${qiro.url}/api/mobile/aset`, {
    method: 'POST',
    headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId, 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  expect(r.status, JSON.stringify(body)).toBe(200);
  return r.json();
}

async function potret(page: Page, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(page.getByTestId(siap).first()).toBeVisible({ timeout: 20_000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await selesaiMasuk(page);
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await page.evaluate(() => localStorage.setItem('qiro_theme_mode', 'light'));
  await page.setViewportSize({ width: 1280, height: 900 });
}

test("65 assets load in pages of 30, 30 and 5, the list ends there, and each row's card is made once", async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro);
  for (let i = 1; i <= 65; i++) await intent(qiro, toko, { intent: 'create', nama: `Kursi ${i}`, tanggalPerolehan: '2025-01-01', nilaiPerolehan: '100000' });
  await simpanSesi(page, qiro, toko, toko.pemilik);
  // Every row's card counts its renders from the page's start.
  await page.addInitScript(() => ((window as any).__kovraRender = {}));
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/assets');
  await expect(page.getByText('65 aset · nilai buku', { exact: false })).toBeVisible();
  for (let n = 0; n < 12; n++) {
    await page.getByTestId('daftar-aset').hover();
    await page.mouse.wheel(0, 20_000);
    await page.waitForTimeout(250);
  }
  await expect(page.getByText('Kursi 1', { exact: true })).toBeVisible();
  await page.waitForTimeout(500);
  const halaman = (await requests(qiro, { path: '/api/mobile/aset', method: 'GET' })).map((r) => r.query.page ?? '1');
  expect(halaman).toEqual(['1', '2', '3']);
  // Each row's card contents (its cells, label and press) were made once: the next pages, the spinner at the end
  // and the cells the list recycles while scrolling took the ones already made (made anew, every row shown
  // counts once per render of the list).
  const render = await page.evaluate(() => (window as any).__kovraRender as Record<string, number>);
  const kartu = Object.entries(render).filter(([k]) => k.startsWith('datalist-isi:'));
  expect(kartu.length).toBeGreaterThanOrEqual(40);
  expect(kartu.filter(([, n]) => n !== 1)).toEqual([]);
  // And each card was drawn once: neither a next page nor the screen's own renders drew it again.
  const digambar = Object.entries(render).filter(([k]) => k.startsWith('datalist-kartu:Kursi '));
  expect(digambar.length).toBe(kartu.length);
  expect(digambar.filter(([, n]) => n !== 1)).toEqual([]);
  await potret(page, 'aset-daftar', 'layar-aset');
});

test('create, edit, move, dispose and delete an asset; categories', async ({ page, qiro }) => {
  test.setTimeout(180_000);
  const toko = await tokoBaru(qiro);
  await intent(qiro, toko, { intent: 'kategori_create', kode: '', nama: 'Elektronik', umurManfaatBulan: 48 });
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/asset-categories');
  await expect(page.getByText('KAT001 · umur 48 bln · 0 aset', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Tambah kategori' }).click();
  await page.getByTestId('kategori-nama').fill('Kendaraan');
  await page.getByTestId('kategori-umur').fill('96');
  await page.getByTestId('lembar-kategori-aset').getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('KAT002 · umur 96 bln · 0 aset', { exact: true })).toBeVisible();
  await potret(page, 'aset-kategori', 'layar-kategori-aset');

  await keRute(page, '/(app)/asset-form');
  await page.getByTestId('aset-nama').fill('Etalase kaca 2 m');
  await page.getByTestId('aset-nilai').fill('1500000');
  await expect(page.getByTestId('aset-nilai')).toHaveValue('1.500.000');
  await page.getByTestId('aset-lokasi').fill('Depan');
  await page.getByRole('button', { name: 'Tambah Aset' }).click();
  await expect(page.getByText('Aset ditambahkan', { exact: true })).toBeVisible();
  await expect(page.getByTestId('layar-detail-aset')).toBeVisible();
  const buat = (await requests(qiro, { path: '/api/mobile/aset', method: 'POST' })).at(-1)!;
  expect(buat.body).toMatchObject({ intent: 'create', nilaiPerolehan: '1500000', nilaiResidu: '0', umurManfaatBulan: null });
  await expect(page.getByTestId('aset-nilai-buku')).toHaveText(/1\.500\.000/);
  await expect(page.getByText('Umur manfaat', { exact: true })).toHaveCount(0);

  // Edit: the value arrives as "1500000.00" and shows, and saves, as 1,500,000.
  await page.getByTestId('aset-ubah').click();
  await expect(page.getByTestId('aset-nilai')).toHaveValue('1.500.000');
  await page.getByTestId('aset-pj').fill('Sari');
  await page.getByRole('button', { name: 'Simpan Perubahan' }).click();
  await expect(page.getByText('Aset diperbarui', { exact: true })).toBeVisible();
  const ubah = (await requests(qiro, { path: '/api/mobile/aset', method: 'POST' })).at(-1)!;
  expect(ubah.body).toMatchObject({ intent: 'update', nilaiPerolehan: '1500000', penanggungJawab: 'Sari' });
  await expect(page.getByTestId('layar-detail-aset')).toBeVisible();

  // Move to another location.
  await page.getByTestId('aset-mutasi').click();
  await page.getByTestId('mutasi-ke').fill('Gudang');
  await page.getByTestId('mutasi-alasan').fill('rapikan');
  await page.getByTestId('lembar-mutasi').getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText(/Pindah lokasi · Depan → Gudang · rapikan/)).toBeVisible();

  // The maintenance schedule planned through qiro shows in the detail, earliest due first, a done job marked.
  const id = (await (await fetch(`${qiro.url}/api/mobile/aset`, { headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId } })).json()).rows[0].id;
  const rawat = async (body: Record<string, unknown>) => {
    const r = await fetch(`${qiro.url}/api/mobile/aset/${id}/perawatan`, {
      method: 'POST',
      headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId, 'content-type': 'application/json' },
      body: JSON.stringify(body),
    });
    expect(r.status, JSON.stringify(body)).toBeLessThan(300);
    return r.json();
  };
  await rawat({ intent: 'jadwal', jenis: 'Ganti kaca', jatuhTempo: '2099-03-01', biaya: '250000' });
  const dulu = await rawat({ intent: 'jadwal', jenis: 'Poles rangka', jatuhTempo: '', biaya: '' });
  await rawat({ intent: 'selesai', perawatanId: dulu.id });
  await page.reload();
  const baris = page.getByTestId('layar-detail-aset').getByText(/ · jatuh tempo /);
  await expect(baris).toHaveCount(2);
  await expect(baris.nth(0)).toHaveText(/^Poles rangka · jatuh tempo — · Rp\s?0 · selesai$/);
  await expect(baris.nth(1)).toHaveText(/^Ganti kaca · jatuh tempo 01 Mar 99 · Rp\s?250\.000$/);
  await potret(page, 'aset-detail', 'layar-detail-aset');

  // Dispose without a value: null is sent; the disposed asset is not changed any more.
  await page.getByTestId('aset-lepas').click();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  await page.getByTestId('lepas-alasan').fill('rusak');
  await page.getByRole('button', { name: 'Lepas Aset' }).click();
  await expect(page.getByTestId('status-DILEPAS').first()).toBeVisible();
  expect((await requests(qiro, { path: '/api/mobile/aset', method: 'POST' })).at(-1)!.body).toMatchObject({ intent: 'pelepasan', alasan: 'rusak', nilaiPelepasan: null });
  for (const t of ['aset-ubah', 'aset-mutasi', 'aset-lepas']) await expect(page.getByTestId(t)).toBeDisabled();

  // Delete with the retyped code.
  await page.getByTestId('aset-hapus').click();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('textbox').fill('ast0001');
  await dialog.getByRole('button', { name: 'Hapus', exact: true }).click();
  await expect(page.getByText('Tersimpan', { exact: true }).first()).toBeVisible();
  expect((await requests(qiro, { path: '/api/mobile/aset', method: 'POST' })).at(-1)!.body).toMatchObject({ intent: 'delete', confirm: 'ast0001' });
  await expect(page.getByTestId('layar-aset')).toBeVisible();

  await keRute(page, '/(app)/asset-form');
  await expect(page.getByTestId('aset-nama')).toBeVisible();
  await potret(page, 'aset-form', 'aset-nama');
});
