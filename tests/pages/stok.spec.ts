// Stock in and stock out in Chromium against the stand-in: offline notes wait on the device and are recorded
// exactly once, lost answers too; refusals never queue; refused notes can be discarded.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { addFault, clearFaults, seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `stok-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Stok',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [
          { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 50 },
          { kode: 'G1', nama: 'Gula Curah', hargajual: 16000, hargabeli: 14000, sisa: '2.5', skalaQty: 10 },
        ],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Stok' };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);
const gerak = async (q: Qiro, storeId: string) =>
  ((await (await fetch(`${q.url}/api/_test/writes`)).json()).stockMoves as any[]).filter((m) => m.storeId === storeId);
const antreanTulis = (page: Page) => page.evaluate(() => (window as any).__kovraAkar.db.getTulisBelumBeres(['STOK_MASUK', 'STOK_KELUAR']));

async function buka(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 2);
  return s;
}

/** "Tambah stok" on a product of Kelola Barang, then "Stok masuk manual". */
async function tambahStok(page: Page, nama: string) {
  await ke(page, '/(app)/products');
  const tombol = tampak(page, 'daftar-barang').getByRole('button', { name: 'Tambah stok' });
  // The list stays mounted between visits: its row may still be open.
  if (!(await tombol.isVisible())) await tampak(page, 'daftar-barang').getByText(nama).click();
  await tombol.click();
  await page.getByRole('button', { name: /Stok masuk manual/ }).click();
  await expect(tampak(page, 'form-stok-masuk')).toBeVisible();
}

test('a stock list whose load fails says so with a retry instead of showing an empty list, and lists after the retry', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  await buka(page, qiro);
  for (const [rute, jalur, daftar, kosong] of [
    ['/(app)/stock-in', '/api/mobile/stock/moves*', 'daftar-nota-stok', 'Belum ada stok masuk'],
    ['/(app)/stock-out', '/api/mobile/stock/moves*', 'daftar-nota-stok', 'Belum ada stok keluar'],
    ['/(app)/stock-adjustment', '/api/mobile/stock/adjustment*', 'daftar-penyesuaian', 'Belum ada penyesuaian stok'],
    ['/(app)/stock-admin', '/api/mobile/admin/stock*', 'daftar-stok', 'Belum ada barang'],
    ['/(app)/stock-expiring', '/api/mobile/stock/expiring*', 'daftar-kedaluwarsa', null],
  ] as const) {
    await addFault(qiro, { path: jalur, method: 'GET', mode: 'status', status: 503, message: 'Server sedang gangguan' });
    try {
      await ke(page, rute);
      const d = tampak(page, daftar);
      await expect(d.getByText('Server sedang gangguan'), rute).toBeVisible({ timeout: 20_000 });
      if (kosong) await expect(d.getByText(kosong), rute).toHaveCount(0);
    } finally {
      await clearFaults(qiro);
    }
    await tampak(page, daftar).getByRole('button', { name: 'Coba lagi' }).click();
    await expect(tampak(page, daftar).getByText('Server sedang gangguan'), rute).toHaveCount(0);
    if (rute === '/(app)/stock-admin') await expect(tampak(page, daftar).getByText('Apel Fuji'), rute).toBeVisible();
    else if (kosong) await expect(tampak(page, daftar).getByText(kosong), rute).toBeVisible();
  }
});

test('offline stock in waits on the device, then is recorded once under its row id; "Tambah stok" twice seeds one line', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const s = await buka(page, qiro);
  await tambahStok(page, 'Apel Fuji');
  await expect(tampak(page, 'baris-stok-A1')).toHaveCount(1);
  await page.goBack();
  await tambahStok(page, 'Apel Fuji');
  await expect(tampak(page, 'baris-stok-A1')).toHaveCount(1);
  await tampak(page, 'qty-A1').fill('4');

  await page.context().setOffline(true);
  await tampak(page, 'simpan-stok-masuk').click();
  await expect(page.getByText('Disimpan di perangkat — terkirim saat online')).toBeVisible();
  await ke(page, '/(app)/stock-in');
  await expect(tampak(page, 'antrean-tulis').getByText('Menunggu kirim')).toBeVisible();
  const [baris] = await antreanTulis(page);
  expect(baris.id).toMatch(/^tulis-/);
  expect(await gerak(qiro, s.storeId)).toHaveLength(0);

  await page.context().setOffline(false);
  await expect.poll(async () => (await gerak(qiro, s.storeId)).length, { timeout: 30_000 }).toBe(1);
  const [m] = await gerak(qiro, s.storeId);
  expect(m.idempotencyKey).toBe(baris.id);
  expect(m.payload.cart).toEqual([{ kode: 'A1', nama: 'Apel Fuji', jumlah: 4, batchNo: null, expired: null }]);
  await page.waitForTimeout(1_000);
  expect(await gerak(qiro, s.storeId)).toHaveLength(1);
});

test('a line of the form redraws alone: typing a quantity or removing a line leaves the others; every typed value is saved', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  await page.addInitScript(() => ((window as any).__kovraRender = {}));
  const s = await buka(page, qiro);
  await tambahStok(page, 'Apel Fuji');
  await page.goBack();
  // Apel Fuji's row is still open: opening Gula Curah's closes it, so its "Tambah stok" is the one shown.
  await tampak(page, 'daftar-barang').getByText('Gula Curah').click();
  await tambahStok(page, 'Gula Curah');
  await expect(tampak(page, 'baris-stok-G1')).toHaveCount(1);
  await expect(tampak(page, 'baris-stok-A1')).toHaveCount(1);
  const kali = () => page.evaluate(() => { const r = (window as any).__kovraRender; return { A1: r['baris-stok:A1'] ?? 0, G1: r['baris-stok:G1'] ?? 0 }; });
  const awal = await kali();
  expect(awal.G1).toBeGreaterThan(0);
  await tampak(page, 'qty-G1').fill('1,5');
  await tampak(page, 'qty-A1').fill('7');
  await expect(tampak(page, 'qty-A1')).toHaveValue('7');
  await expect(tampak(page, 'qty-G1')).toHaveValue('1,5');
  const sesudah = await kali();
  // Each line drew again for its own value only (fill puts the whole text in as one change).
  expect(sesudah.A1 - awal.A1).toBe(1);
  expect(sesudah.G1 - awal.G1).toBe(1);
  await page.getByRole('button', { name: 'Hapus Apel Fuji' }).click();
  await expect(tampak(page, 'baris-stok-A1')).toHaveCount(0);
  expect((await kali()).G1).toBe(sesudah.G1);
  await tampak(page, 'simpan-stok-masuk').click();
  await expect(page.getByText('Stok masuk dicatat')).toBeVisible();
  await expect.poll(async () => (await gerak(qiro, s.storeId)).length).toBe(1);
  const [m] = await gerak(qiro, s.storeId);
  expect(m.payload.cart.map((l: any) => [l.kode, l.jumlah])).toEqual([['G1', '1.5']]);
});

test('an answer lost after the server recorded the note: queued under the same id, recorded once', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const s = await buka(page, qiro);
  await tambahStok(page, 'Gula Curah');
  await tampak(page, 'qty-G1').fill('1,5');
  await addFault(qiro, { path: '/api/mobile/stock/moves', method: 'POST', mode: 'drop', times: 1 });
  try {
    await tampak(page, 'simpan-stok-masuk').click();
    await expect(page.getByText('Disimpan di perangkat — terkirim saat online')).toBeVisible({ timeout: 20_000 });
    expect(await gerak(qiro, s.storeId)).toHaveLength(1);
    const baris = (await page.evaluate(() => (window as any).__kovraAkar.db.getTulisBelumBeres(['STOK_MASUK'])))[0]
      ?? { id: (await gerak(qiro, s.storeId))[0].idempotencyKey };
    // Sent again from the card: the server answers with the first note and records nothing new.
    await ke(page, '/(app)/stock-in');
    await expect(tampak(page, 'antrean-tulis').getByText('Menunggu kirim')).toBeVisible();
    await tampak(page, 'antrean-tulis').getByRole('button', { name: 'Coba kirim lagi' }).click();
    await expect(page.getByText('Terkirim', { exact: true })).toBeVisible();
    await expect(tampak(page, 'antrean-tulis')).toHaveCount(0);
    expect((await page.evaluate((id) => (window as any).__kovraAkar.db.getTulisById(id), baris.id))?.status).toBe('SYNCED');
    const moves = await gerak(qiro, s.storeId);
    expect(moves).toHaveLength(1);
    expect(moves[0].idempotencyKey).toBe(baris.id);
    expect(moves[0].payload.cart[0].jumlah).toBe('1.5');
  } finally {
    await clearFaults(qiro);
  }
});

test('a refusal (422) is shown at once and queues nothing; the total of the note reads at the real quantity', async ({ page, qiro }) => {
  const s = await buka(page, qiro);
  await ke(page, '/(app)/stock-out-form');
  await expect(tampak(page, 'form-stok-keluar')).toBeVisible();
  await tampak(page, 'isian-alasan').click();
  await page.getByRole('option', { name: /^Rusak/ }).click();
  await tampak(page, 'cari-barang-stok').fill('gula');
  await page.getByRole('button', { name: 'Tambah Gula Curah' }).click();
  await tampak(page, 'qty-G1').fill('3,5');
  await expect(page.getByText('Melebihi stok tersedia (2,5) — server akan menolak')).toBeVisible();
  await tampak(page, 'cari-barang-stok').fill('apel');
  await page.getByRole('button', { name: 'Tambah Apel Fuji' }).click();
  await tampak(page, 'qty-A1').fill('2');
  await expect(tampak(page, 'simpan-stok-keluar')).toHaveText(/Simpan Stok Keluar \(2 barang, 5,5 qty\)/);
  await tampak(page, 'simpan-stok-keluar').click();
  await expect(page.getByText('2 barang, total 5,5 qty akan dikeluarkan dari stok dan dicatat sebagai beban rusak. Tidak bisa dibatalkan dari HP.')).toBeVisible();
  await page.getByRole('button', { name: 'Ya, keluarkan' }).click();
  await expect(page.getByText('Stok tidak cukup: Gula Curah (tersisa 2,5)')).toBeVisible();
  expect(await antreanTulis(page)).toEqual([]);
  expect(await gerak(qiro, s.storeId)).toHaveLength(0);
});

test('a note the server refused shows "Ditolak server" and "Buang" removes it from the device only', async ({ page, qiro }) => {
  await buka(page, qiro);
  await page.evaluate(async () => {
    const db = (window as any).__kovraAkar.db;
    await db.insertPendingTulis('tulis-mati-1', 'STOK_KELUAR', { reasonType: 'RUSAK', description: '', cart: [{ kode: 'A1', nama: 'Apel Fuji', jumlah: 99 }] });
    await db.updateTulisStatus('tulis-mati-1', 'DEAD', 'Stok tidak cukup: Apel Fuji (tersisa 50)');
  });
  await ke(page, '/(app)/stock-out');
  const kartu = tampak(page, 'antrean-tulis');
  await expect(kartu.getByText('Stok keluar · 1 barang · Apel Fuji')).toBeVisible();
  await expect(kartu.getByText('Ditolak server — Stok tidak cukup: Apel Fuji (tersisa 50)')).toBeVisible();
  await kartu.getByRole('button', { name: 'Buang catatan yang ditolak' }).click();
  await expect(page.getByText('Catatan ini ditolak server dan TIDAK pernah tercatat.', { exact: false })).toBeVisible();
  await page.getByRole('button', { name: 'Buang', exact: true }).last().click();
  await expect(tampak(page, 'antrean-tulis')).toHaveCount(0);
  expect(await antreanTulis(page)).toEqual([]);
});

for (const tema of TEMA_POTRET)
  test(`stock in with the waiting-writes card at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(120_000);
    await buka(page, qiro, { qiro_theme_mode: tema });
    await page.evaluate(async () => {
      const db = (window as any).__kovraAkar.db;
      await db.insertPendingTulis('tulis-potret-1', 'STOK_MASUK', { supplier: null, cart: [{ kode: 'A1', nama: 'Apel Fuji', jumlah: 4, batchNo: null, expired: null }, { kode: 'G1', nama: 'Gula Curah', jumlah: '1.5', batchNo: null, expired: null }] });
      // Refused, so no background run sends it away before the shot.
      await db.updateTulisStatus('tulis-potret-1', 'DEAD', 'Isi tanggal kedaluwarsa untuk Apel Fuji.');
    });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await ke(page, '/(app)/stock-in');
      await expect(tampak(page, 'antrean-tulis')).toBeVisible();
      await page.waitForTimeout(400);
      await potretChromium(page, `stok-masuk-daftar-${lebar}-${tema}`);
      await ke(page, '/(app)/stock-in-form');
      await tampak(page, 'cari-barang-stok').fill('gula');
      await page.getByRole('button', { name: 'Tambah Gula Curah' }).click();
      await tampak(page, 'qty-G1').fill('1,5');
      await page.waitForTimeout(400);
      await potretChromium(page, `stok-masuk-form-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Hapus Gula Curah' }).first().click();
    }
  });
