// Expenses, expense types and this device's cash drawer in Chromium against the stand-in: an expense written
// offline waits on the device and is recorded exactly once under its row id; types are added and deleted; the
// drawer is opened, takes a cash sale and a movement, and is closed against a count only after the question.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { requests, seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, jualPas, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';
import { selesaiMasuk } from './bingkai';

const SANDI = 'sandi-uji-123';

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `biaya-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: SANDI, name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Biaya',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 50 }],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Biaya' };
}

async function api(q: Qiro, s: Sesi, path: string, body?: unknown) {
  const r = await fetch(`${q.url}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(r.status, path).toBe(200);
  return r.json();
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);
const biayaDicatat = async (q: Qiro, storeId: string) =>
  ((await (await fetch(`${q.url}/api/_test/writes`)).json()).expenses as any[]).filter((e) => e.storeId === storeId);

async function potret(page: Page, nama: string, siap: string, buka?: () => Promise<void>) {
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(tampak(page, siap)).toBeVisible({ timeout: 20_000 });
    // The cache restored by the reload is saved at intervals and may predate the last write.
    await page.evaluate(() => (window as any).__kovraAkar.queryClient.refetchQueries({ type: 'active' }));
    if (buka) await buka();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await selesaiMasuk(page);
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await page.evaluate(() => localStorage.setItem('qiro_theme_mode', 'light'));
  await page.setViewportSize({ width: 1280, height: 900 });
}

test('an expense written offline waits on the device and is recorded once under its row id; "0" is refused', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const s = await toko(qiro);
  await api(qiro, s, '/api/mobile/expense-types', { intent: 'create', kode: '', nama: 'Listrik' });
  await pasangSesi(page, s);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/expenses');
  await expect(page.getByText('Belum ada catatan biaya')).toBeVisible({ timeout: 20_000 });

  await page.context().setOffline(true);
  await page.getByRole('button', { name: 'Catat biaya baru' }).click();
  const lembar = tampak(page, 'lembar-catat-biaya');
  await lembar.getByTestId('biaya-nama').fill('Listrik Juli');
  await lembar.getByTestId('biaya-tipe').click();
  await page.getByRole('option', { name: 'Listrik' }).click();
  await lembar.getByTestId('biaya-nominal').fill('0');
  await lembar.getByRole('button', { name: 'Simpan Biaya' }).click();
  await expect(page.getByText('Nominal biaya tidak valid')).toBeVisible();
  await lembar.getByTestId('biaya-nominal').fill('250000');
  await expect(lembar.getByTestId('biaya-nominal')).toHaveValue('250.000');
  await lembar.getByTestId('biaya-keterangan').fill('  token prabayar ');
  await lembar.getByRole('button', { name: 'Simpan Biaya' }).click();
  await expect(page.getByText('Disimpan di perangkat — terkirim saat online')).toBeVisible();
  await expect(tampak(page, 'lembar-catat-biaya')).toHaveCount(0);
  const kartu = tampak(page, 'antrean-tulis');
  await expect(kartu.getByText('Biaya operasional · Listrik Juli · Rp 250.000')).toBeVisible();
  const [baris] = await page.evaluate(() => (window as any).__kovraAkar.db.getTulisBelumBeres(['BIAYA']));
  expect(JSON.parse(baris.data)).toEqual({ nama: 'Listrik Juli', tipe: 'Listrik', biaya: 250000, tanggal: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/), keterangan: 'token prabayar' });
  expect(await biayaDicatat(qiro, s.storeId)).toHaveLength(0);

  await page.context().setOffline(false);
  await expect.poll(async () => (await biayaDicatat(qiro, s.storeId)).length, { timeout: 30_000 }).toBe(1);
  const [b] = await biayaDicatat(qiro, s.storeId);
  expect(b).toMatchObject({ nama: 'Listrik Juli', biaya: 250000, idempotencyKey: baris.id });
  // Another sync round sends nothing more.
  await page.evaluate(() => (window as any).__kovraAkar.sinkronkanSekarang?.());
  await page.waitForTimeout(500);
  expect(await biayaDicatat(qiro, s.storeId)).toHaveLength(1);

  // The sending round took the card away and reloaded the list; the next one is recorded at once.
  await expect(tampak(page, 'antrean-tulis')).toHaveCount(0, { timeout: 20_000 });
  await expect(tampak(page, 'daftar-biaya').getByText('Listrik Juli')).toBeVisible();
  await page.getByRole('button', { name: 'Catat biaya baru' }).click();
  await tampak(page, 'lembar-catat-biaya').getByTestId('biaya-nama').fill('Listrik Agustus');
  await tampak(page, 'lembar-catat-biaya').getByTestId('biaya-tipe').click();
  await page.getByRole('option', { name: 'Listrik' }).click();
  await tampak(page, 'lembar-catat-biaya').getByTestId('biaya-nominal').fill('1000');
  await tampak(page, 'lembar-catat-biaya').getByRole('button', { name: 'Simpan Biaya' }).click();
  await expect(page.getByText('Biaya berhasil dicatat')).toBeVisible();
  await expect(tampak(page, 'daftar-biaya').getByText('Listrik Agustus')).toBeVisible();
  await expect(page.getByText('2 catatan biaya', { exact: false })).toBeVisible();
  expect(await biayaDicatat(qiro, s.storeId)).toHaveLength(2);

  await potret(page, 'biaya-daftar', 'daftar-biaya');
  await potret(page, 'biaya-lembar', 'layar-biaya', async () => {
    await page.getByRole('button', { name: 'Catat biaya baru' }).click();
    await expect(tampak(page, 'lembar-catat-biaya')).toBeVisible();
  });
});

test('expense types: the code is proposed, a type is added and deleted after the question', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const s = await toko(qiro);
  await api(qiro, s, '/api/mobile/expense-types', { intent: 'create', kode: '', nama: 'Listrik' });
  await pasangSesi(page, s);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/expense-types');
  await expect(page.getByTestId('screen-header').getByText('1 tipe', { exact: true })).toBeVisible({ timeout: 20_000 });
  await page.getByRole('button', { name: 'Tambah tipe' }).click();
  const lembar = tampak(page, 'lembar-tipe-biaya');
  await expect(lembar.getByTestId('tipe-kode')).toHaveValue('TB002');
  await lembar.getByTestId('tipe-kode').fill('sewa');
  await expect(lembar.getByTestId('tipe-kode')).toHaveValue('SEWA');
  await lembar.getByTestId('tipe-nama').fill('  Sewa Ruko ');
  await lembar.getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('Tersimpan')).toBeVisible();
  await expect(page.getByTestId('screen-header').getByText('2 tipe', { exact: true })).toBeVisible();
  expect((await api(qiro, s, '/api/mobile/expense-types')).types).toEqual([
    { kode: 'SEWA', nama: 'Sewa Ruko' },
    { kode: 'TB001', nama: 'Listrik' },
  ]);
  await potret(page, 'tipe-biaya', 'layar-tipe-biaya');

  await tampak(page, 'daftar-tipe-biaya').getByText('Sewa Ruko').click();
  await tampak(page, 'daftar-tipe-biaya').getByRole('button', { name: 'Hapus' }).click();
  await expect(page.getByText('Sewa Ruko. Biaya yang sudah memakai tipe ini tetap tersimpan.')).toBeVisible();
  await page.getByRole('dialog').getByRole('button', { name: 'Hapus', exact: true }).click();
  await expect(page.getByTestId('screen-header').getByText('1 tipe', { exact: true })).toBeVisible();
  expect((await api(qiro, s, '/api/mobile/expense-types')).types).toEqual([{ kode: 'TB001', nama: 'Listrik' }]);
});

test('the drawer: opened, a cash sale and a movement counted, closed 5,000 short only after the question', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const s = await toko(qiro);
  await pasangSesi(page, s);
  await page.setViewportSize({ width: 1280, height: 900 });
  // The same user's drawer on the web dashboard is reported; a drawer can still be opened here.
  const web = await fetch(`${qiro.url}/api/mobile/kas`, {
    method: 'POST',
    headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': 'web', 'x-device-secret': 'rahasia-web', 'content-type': 'application/json' },
    body: JSON.stringify({ intent: 'buka', modalAwal: 50000 }),
  });
  expect(web.status).toBe(200);
  await bukaHalaman(page, qiro, '/kas');
  await expect(tampak(page, 'kartu-buka-laci')).toBeVisible({ timeout: 20_000 });
  await expect(tampak(page, 'kas-sesi-lain')).toContainText('Anda masih punya laci terbuka di dashboard web (dibuka ');
  await expect(tampak(page, 'kas-sesi-lain')).toContainText('Buka laci di sini hanya bila perangkat ini memegang uang tunai sendiri.');
  await potret(page, 'kas-tutup', 'kartu-buka-laci');

  await tampak(page, 'kas-modal').fill('100000');
  await tampak(page, 'kas-catatan-buka').fill('shift pagi');
  await tampak(page, 'kas-buka').click();
  await expect(page.getByText('Laci dibuka.')).toBeVisible();
  await expect(tampak(page, 'kartu-laci-terbuka').getByText('oleh Budi Santoso', { exact: false })).toBeVisible();

  // A cash sale at the counter names the drawer the page was given.
  await ke(page, '/(app)/kasir');
  await tungguKatalog(page, 1);
  await expect(page.getByTestId('produk-A1')).toBeVisible({ timeout: 20_000 });
  await jualPas(page, 'A1');
  await expect.poll(async () => ((await (await fetch(`${qiro.url}/api/_test/sales?kind=POS`)).json()).sales as any[]).filter((x) => x.storeId === s.storeId).length, { timeout: 30_000 }).toBe(1);
  const kas = await (await fetch(`${qiro.url}/api/_test/sales?kind=POS`)).json();
  const jual = (kas.sales as any[]).find((x) => x.storeId === s.storeId);

  await ke(page, '/(app)/kas');
  const laci = tampak(page, 'kartu-laci-terbuka');
  await expect(laci).toBeVisible();
  await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['kas-aktif'] }));
  await expect(laci.getByText('Rp 105.000')).toBeVisible();
  expect(jual.payload.sesiId).toBe(await page.evaluate(() => (window as any).__kovraAkar.queryClient.getQueryData(['kas-aktif']).sesi.id));

  // A movement of 0 is refused on the page; a deposit of 20,000 lowers the expected balance.
  await tampak(page, 'kas-mutasi').click();
  await expect(page.getByText('Nominal mutasi harus lebih dari nol.')).toBeVisible();
  await tampak(page, 'kas-nominal').fill('20000');
  await tampak(page, 'kas-catatan-mutasi').fill('setor ke brankas');
  await tampak(page, 'kas-mutasi').click();
  await expect(page.getByText('Mutasi kas dicatat.')).toBeVisible();
  await expect(laci.getByText('Rp 85.000')).toBeVisible();
  await expect(tampak(page, 'kas-nominal')).toHaveValue('');
  await potret(page, 'kas-buka', 'kartu-laci-terbuka');

  // Closing with the count still 0 asks first; cancelling keeps the drawer open.
  await tampak(page, 'kas-tutup').click();
  await expect(page.getByText('Tutup laci?')).toBeVisible();
  await expect(page.getByText('Seharusnya Rp 85.000, dihitung Rp 0, selisih −Rp 85.000.')).toBeVisible();
  await page.getByRole('dialog').getByRole('button', { name: 'Batal' }).click();
  expect((await requests(qiro, { path: '/api/mobile/kas', method: 'POST' })).filter((r) => (r.body as any)?.intent === 'tutup')).toHaveLength(0);
  await expect(laci).toBeVisible();

  await tampak(page, 'kas-fisik').fill('80000');
  await tampak(page, 'kas-tutup').click();
  await expect(page.getByText('Seharusnya Rp 85.000, dihitung Rp 80.000, selisih −Rp 5.000.')).toBeVisible();
  await page.getByRole('dialog').getByRole('button', { name: 'Tutup Laci', exact: true }).click();
  await expect(page.getByText('Laci ditutup — kurang Rp 5.000.')).toBeVisible();
  const tutup = (await requests(qiro, { path: '/api/mobile/kas', method: 'POST' })).filter((r) => (r.body as any)?.intent === 'tutup');
  expect(tutup.map((r) => r.body)).toEqual([{ intent: 'tutup', saldoFisik: 80000 }]);
  await expect(tampak(page, 'kartu-buka-laci')).toBeVisible();
});

test('commissions: the salesman cards filter both lists, the same card twice shows all again', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const tag = `komisi-${process.pid}-${Date.now()}`;
  const r = await seedQiro(qiro, {
    users: [
      { email: `${tag}@uji.id`, password: SANDI, name: 'Budi Santoso' },
      { email: `rudi-${tag}@uji.id`, password: SANDI, name: 'Rudi' },
      { email: `sari-${tag}@uji.id`, password: SANDI, name: 'Sari' },
    ],
    stores: [{ name: 'Toko Komisi', slug: tag, owner: `${tag}@uji.id`, members: [{ email: `rudi-${tag}@uji.id`, role: 'SALES' }, { email: `sari-${tag}@uji.id`, role: 'SALES' }] }],
  });
  const storeId = r.stores[0].id;
  const [rudi, sari] = [r.users[1].id, r.users[2].id];
  const kini = new Date();
  const hari = `${kini.getFullYear()}-${String(kini.getMonth() + 1).padStart(2, '0')}-01T10:00:00Z`;
  const baris = [
    { storeId, salesmanId: rudi, nota: 'SL-001', jenis: 'LAPANGAN', nominal: 3000, createdAt: hari },
    { storeId, salesmanId: rudi, nota: 'INV-002', jenis: 'RETAIL', nominal: 2000, createdAt: hari },
    { storeId, salesmanId: sari, nota: 'SL-003', jenis: 'CANVASER', nominal: 1500, createdAt: hari },
  ];
  expect((await fetch(`${qiro.url}/api/_test/commissions`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ rows: baris }) })).status).toBe(200);
  await pasangSesi(page, { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId, storeName: 'Toko Komisi' });
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/komisi');
  const layar = tampak(page, 'layar-komisi');
  // Accrued and not yet collected are both 6,500 (nothing collected yet); ready to pay 0.
  await expect(layar.getByText('Rp 6.500', { exact: true })).toHaveCount(2, { timeout: 20_000 });
  await expect(layar.getByText('2 nota · diakru Rp 5.000 · belum tertagih Rp 5.000')).toBeVisible();
  await expect(tampak(page, 'nota-komisi-SL-003')).toBeVisible();
  await expect(tampak(page, 'nota-komisi-SL-001').getByText('Belum tertagih')).toBeVisible();
  await potret(page, 'komisi', 'layar-komisi');

  await page.getByRole('button', { name: 'Saring Rudi' }).click();
  await expect(tampak(page, 'nota-komisi-SL-003')).toHaveCount(0);
  await expect(tampak(page, 'nota-komisi-INV-002')).toBeVisible();
  await expect(layar.getByText('Rp 6.500', { exact: true })).toHaveCount(0);
  await expect(layar.getByText('Rp 5.000', { exact: true })).toHaveCount(2);
  await expect(page.getByRole('button', { name: 'Saring Sari' })).toHaveCount(0);
  await page.getByRole('button', { name: 'Saring Rudi' }).click();
  await expect(tampak(page, 'nota-komisi-SL-003')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Saring Sari' })).toBeVisible();
});
