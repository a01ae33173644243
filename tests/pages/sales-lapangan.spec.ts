// A salesman's road in Chromium: two sales offline from his consigned stock (the second unnumbered, his stock
// lowered by the first), the refusals on the way, each sale recorded once when the connection is back, the
// history and detail, a return bounded by what was sold, and returns refused offline; then every screen of the
// frame at each width and theme.
import { expect, type Page } from '@playwright/test';
import { test } from './fixtures';
import { addFault, clearFaults, seedQiro, type Qiro } from '../lib/qiro';
import { tenang } from '../lib/kembali';
import { buka, simpanSesi, type Anggota, type TokoUji } from './bingkai';
import { isiMasuk } from './sesi';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { temaAwal } from '../lib/tema';

test.describe.configure({ mode: 'serial' });
test.setTimeout(120_000);

let nomor = 0;
async function tokoSales(q: Qiro): Promise<TokoUji & { staf: Anggota; rina: Anggota }> {
  nomor++;
  const tag = `${process.pid}-${nomor}-${Date.now()}`;
  const owner = `pemilik-${tag}@uji.id`;
  const sales = `sales-${tag}@uji.id`;
  const r = await seedQiro(q, {
    users: [
      { email: owner, password: 'sandi-uji-123', name: 'Budi Santoso' },
      { email: sales, password: 'sandi-uji-123', name: 'Andi Lapangan' },
      { email: `rina-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Rina Lapangan' },
    ],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `toko-${tag}`,
        storeType: 'GROSIR',
        owner,
        members: [
          { email: sales, role: 'SALES', jabatan: 'Sales' },
          { email: `rina-${tag}@uji.id`, role: 'SALES', jabatan: 'Sales' },
        ],
        products: [
          { kode: 'A1', nama: 'Kopi Bubuk 250 g', hargajual: 30000, sisa: 50, kategori: 'Minuman' },
          { kode: 'B1', nama: 'Gula Pasir 1 kg', hargajual: 18000, sisa: 50, kategori: 'Sembako' },
          { kode: 'C1', nama: 'Teh Celup', hargajual: 9000, sisa: 50, kategori: 'Minuman' },
        ],
      },
    ],
  });
  const storeId = r.stores[0].id;
  const muat = await fetch(`${q.url}/api/_test/consigned-stock`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      storeId,
      email: sales,
      items: [
        { kode: 'A1', qty: 2, harga: 25000 },
        { kode: 'B1', qty: 5, harga: 15000 },
        { kode: 'C1', qty: 4, harga: 0 },
      ],
    }),
  });
  expect(muat.status).toBe(200);
  const muatRina = await fetch(`${q.url}/api/_test/consigned-stock`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId, email: `rina-${tag}@uji.id`, items: [{ kode: 'A1', qty: 3, harga: 25000 }] }),
  });
  expect(muatRina.status).toBe(200);
  return {
    rina: { email: `rina-${tag}@uji.id`, nama: 'Rina Lapangan', role: 'SALES', token: r.users[2].token, id: r.users[2].id },
    storeId,
    nama: 'Toko Maju Jaya',
    pemilik: { email: owner, nama: 'Budi Santoso', role: 'OWNER', token: r.users[0].token, id: r.users[0].id },
    staf: { email: sales, nama: 'Andi Lapangan', role: 'SALES', token: r.users[1].token, id: r.users[1].id },
  };
}

const api = async (q: Qiro, toko: TokoUji, path: string) =>
  (await fetch(`${q.url}/api/mobile/sales${path}`, { headers: { authorization: `Bearer ${toko.staf.token}`, 'x-store-id': toko.storeId } })).json();
const penjualanServer = async (q: Qiro, toko: TokoUji) =>
  ((await (await fetch(`${q.url}/api/_test/sales?kind=SALES`)).json()).sales as any[]).filter((s) => s.storeId === toko.storeId);
const antreanSales = (page: Page): Promise<{ id: string; nota: string | null; status: string; user_id: string | null }[]> =>
  page.evaluate(() => (window as any).__kovraAkar.db.getAllSalesTx(100));

async function keTab(page: Page, nama: string) {
  await page.getByTestId(`tab-sales-${nama}`).click();
}

async function jualSatu(page: Page, kode: string) {
  await page.getByTestId(`produk-sales-${kode}`).click();
}

test("a salesman's two offline sales are recorded once each, from his consigned stock", async ({ page, qiro, context }) => {
  const toko = await tokoSales(qiro);
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-sales-beranda')).toBeVisible({ timeout: 30_000 });
  await expect(page.getByText('Halo, Andi Lapangan')).toBeVisible();

  await keTab(page, 'sell');
  await expect(page.getByTestId('produk-sales-A1')).toBeVisible();
  const usul = (await api(qiro, toko, '/catalog')).nextNota as string;
  await expect(page.getByText(usul)).toBeVisible();
  // No SALES price: refused with the reason, nothing in the cart.
  await jualSatu(page, 'C1');
  await expect(page.getByText('Barang ini belum punya harga SALES — hubungi admin toko.')).toBeVisible();

  await context.setOffline(true);
  await jualSatu(page, 'A1');
  await page.getByTestId('tab-keranjang').click();
  // Below the deposit price the cart does not go on, naming the product.
  await page.getByTestId('harga-A1').fill('24.000');
  await page.getByTestId('lanjut-bayar').click();
  await expect(page.getByText('Harga jual "Kopi Bubuk 250 g" di bawah harga setor')).toBeVisible();
  await page.getByTestId('harga-A1').fill('27.000');
  await expect(page.getByTestId('komisi-anda')).toHaveText('Rp\u00a02.000');
  await page.getByTestId('lanjut-bayar').click();
  await expect(page.getByTestId('layar-sales-bayar')).toBeVisible();
  await page.getByTestId('proses-transaksi').click();
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  await expect(page.getByTestId('sukses-nota')).toHaveText(usul);
  await expect(page.getByText('Transaksi tersimpan (offline — akan disinkronkan nanti)')).toBeVisible();
  await page.getByTestId('sukses-selesai').click();
  await expect(page.getByTestId('layar-sales-riwayat')).toBeVisible();
  await expect(page.getByText('Belum Tersinkron (1)')).toBeVisible();
  await expect(page.getByTestId('status-lokal')).toHaveText('Menunggu');
  expect((await antreanSales(page)).map((r) => r.status)).toEqual(['PENDING']);

  // The second sale: the unsent first one already took one of his two units.
  await keTab(page, 'sell');
  await page.getByTestId('tab-produk').click();
  await expect(page.getByTestId('sisa-A1')).toHaveText('Sisa 1 pcs');
  await jualSatu(page, 'A1');
  await jualSatu(page, 'A1');
  await expect(page.getByText('Stok tidak mencukupi.')).toBeVisible();
  await jualSatu(page, 'B1');
  await page.getByTestId('tab-keranjang').click();
  await page.getByTestId('lanjut-bayar').click();
  await page.getByTestId('metode-TEMPO').click();
  // A due date in another form is refused before anything is queued.
  await page.getByTestId('isian-jatuh-tempo').fill('31-12-2026');
  await page.getByTestId('proses-transaksi').click();
  await expect(page.getByText('Jatuh tempo tidak valid (yyyy-mm-dd)')).toBeVisible();
  expect(await antreanSales(page)).toHaveLength(1);
  await page.getByTestId('isian-jatuh-tempo').fill('2099-12-31');
  await page.getByTestId('proses-transaksi').click();
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  await expect(page.getByTestId('sukses-nota')).toHaveText('Belum bernomor');
  await expect(page.getByTestId('dialog-sukses').getByText('Sisa Hutang')).toBeVisible();
  await expect(page.getByTestId('sukses-kembalian')).toHaveText('Rp\u00a040.000');
  await potretChromium(page, 'sales-bayar-tempo-sukses');
  await page.getByTestId('sukses-selesai').click();
  const rows = await antreanSales(page);
  expect(rows.map((r) => [r.status, r.user_id])).toEqual([
    ['PENDING', toko.staf.id],
    ['PENDING', toko.staf.id],
  ]);
  expect(await penjualanServer(qiro, toko)).toEqual([]);

  await context.setOffline(false);
  await expect.poll(async () => (await antreanSales(page)).map((r) => r.status), { timeout: 40_000 }).toEqual(['SYNCED', 'SYNCED']);
  const server = await penjualanServer(qiro, toko);
  expect(server).toHaveLength(2);
  expect(server.map((s) => s.idempotencyKey).sort()).toEqual(rows.map((r) => r.id).sort());
  // The first kept its proposed number; the second, sent with none, got the server's.
  expect(server.map((s) => s.nota)).toContain(usul);
  const stok = await api(qiro, toko, '/stock');
  expect(Object.fromEntries(stok.stocks.map((r: any) => [r.kode, r.jumlah]))).toEqual({ B1: 4, C1: 4 });

  // History, detail and a return bounded by what was sold.
  await page.reload();
  await expect(page.getByTestId('layar-sales-riwayat')).toBeVisible({ timeout: 30_000 });
  const tempo = server.find((s) => s.nota !== usul)!.nota as string;
  await page.getByTestId(`nota-${tempo}`).click();
  await expect(page.getByTestId('layar-sales-detail')).toBeVisible();
  await expect(page.getByText('Item (2)')).toBeVisible();
  await page.getByTestId('ke-retur').click();
  await expect(page.getByTestId('layar-sales-retur')).toBeVisible();
  await page.getByTestId('jumlah-retur-B1').fill('5');
  await page.getByTestId('tombol-retur-B1').click();
  await expect(page.getByText('Maksimal 1 bisa diretur')).toBeVisible();
  await page.getByTestId('jumlah-retur-B1').fill('1');
  await page.getByTestId('tombol-retur-B1').click();
  await expect(page.getByText('Barang diretur')).toBeVisible();
  await expect(page.getByTestId('total-diretur')).toHaveText('Rp\u00a015.000');
  await page.getByTestId('selesaikan-retur').click();
  await page.getByRole('button', { name: 'Selesaikan Retur' }).last().click();
  // Finalised, the screen goes back to the sale, now returned.
  await expect(page.getByTestId('layar-sales-detail')).toBeVisible();
  await expect(page.getByTestId('layar-sales-detail').getByText('RETUR', { exact: true })).toBeVisible();
  expect((await api(qiro, toko, `/transactions/${tempo}/return`)).returHeader).toEqual({ dana: 15000 });
});

test('a return finalised, then the expenses opened before the answer: the salesman stays there', async ({ page, qiro }) => {
  const toko = await tokoSales(qiro);
  const jual = await fetch(`${qiro.url}/api/mobile/sales/checkout`, {
    method: 'POST',
    headers: { authorization: `Bearer ${toko.staf.token}`, 'content-type': 'application/json', 'x-store-id': toko.storeId, 'x-device-id': `hp-${toko.storeId}`, 'x-device-secret': 'rahasia-uji-1' },
    body: JSON.stringify({ idempotencyKey: `retur-${toko.storeId}`, nota: '', items: [{ kode: 'B1', nama: 'Gula Pasir 1 kg', harga: 18000, jumlah: 2 }], metode: 'TUNAI', pelanggan: 'Warung Sri' }),
  });
  expect(jual.status).toBe(200);
  const { nota } = await jual.json();
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await page.evaluate((n) => (window as any).__kovraAkar.router.push({ pathname: '/(sales)/return', params: { nota: n } }), nota);
  await expect(page.getByTestId('layar-sales-retur')).toBeVisible();
  await page.getByTestId('jumlah-retur-B1').fill('1');
  await page.getByTestId('tombol-retur-B1').click();
  await expect(page.getByText('Barang diretur')).toBeVisible();
  await page.getByTestId('selesaikan-retur').click();
  const path = `/api/mobile/sales/transactions/${nota}/return`;
  await addFault(qiro, { path, method: 'POST', mode: 'delay', delayMs: 1500, times: 1 });
  try {
    const jawab = page.waitForResponse((r) => decodeURIComponent(new URL(r.url()).pathname) === path && r.request().method() === 'POST');
    await page.getByRole('button', { name: 'Selesaikan Retur' }).last().click();
    await page.evaluate(() => (window as any).__kovraAkar.router.push('/(sales)/expenses'));
    await expect(page.getByTestId('layar-sales-pengeluaran')).toBeVisible();
    expect((await jawab).ok()).toBe(true);
    await tenang(page);
    await expect(page).toHaveURL(/\/expenses$/);
    await expect(page.locator('[data-testid="layar-sales-pengeluaran"]:visible')).toHaveCount(1);
    expect((await api(qiro, toko, `/transactions/${nota}/return`)).returHeader).toEqual({ dana: 18000 });
  } finally {
    await clearFaults(qiro);
  }
});

test("a sale left by a salesman who signed out waits for him: the next salesman's session does not send it", async ({ page, qiro, context }) => {
  const toko = await tokoSales(qiro);
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await keTab(page, 'sell');
  await expect(page.getByTestId('produk-sales-A1')).toBeVisible();
  await context.setOffline(true);
  await jualSatu(page, 'A1');
  await page.getByTestId('tab-keranjang').click();
  await page.getByTestId('lanjut-bayar').click();
  await page.getByTestId('proses-transaksi').click();
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  await page.getByTestId('sukses-selesai').click();
  await keTab(page, 'account');
  await page.getByTestId('sales-keluar').click();
  await page.getByRole('button', { name: 'Keluar' }).last().click();
  await expect(page.getByTestId('masuk-email')).toBeVisible({ timeout: 20_000 });
  await context.setOffline(false);

  await isiMasuk(page, toko.rina.email, 'sandi-uji-123');
  await page.getByRole('button', { name: 'Pilih toko Toko Maju Jaya' }).click();
  await expect(page.getByTestId('layar-sales-beranda')).toBeVisible({ timeout: 30_000 });
  await expect(page.getByText('Halo, Rina Lapangan')).toBeVisible();
  await keTab(page, 'transactions');
  await expect(page.getByText('Menunggu Andi Lapangan masuk')).toBeVisible();
  await page.getByRole('button', { name: /^Coba sinkronkan ulang/ }).click();
  await expect(page.getByText('Menunggu Andi Lapangan masuk').first()).toBeVisible();
  // A synchronisation round under her session leaves it too.
  await page.evaluate(() => (window as any).__kovraAkar.sinkronkanSekarang?.());
  expect((await antreanSales(page)).map((r) => [r.status, r.user_id])).toEqual([['PENDING', toko.staf.id]]);
  expect(await penjualanServer(qiro, toko)).toEqual([]);

  // He signs in again: his session sends it, once, as his.
  await keTab(page, 'account');
  await page.getByTestId('sales-keluar').click();
  await page.getByRole('button', { name: 'Keluar' }).last().click();
  await isiMasuk(page, toko.staf.email, 'sandi-uji-123');
  await page.getByRole('button', { name: 'Pilih toko Toko Maju Jaya' }).click();
  await expect(page.getByText('Halo, Andi Lapangan')).toBeVisible({ timeout: 30_000 });
  await expect.poll(async () => (await antreanSales(page)).map((r) => r.status), { timeout: 30_000 }).toEqual(['SYNCED']);
  expect(await penjualanServer(qiro, toko)).toHaveLength(1);
  // Recorded as his: his own list holds it.
  expect((await api(qiro, toko, '/transactions')).sales).toHaveLength(1);
});

test('a return needs the connection', async ({ page, qiro, context }) => {
  const toko = await tokoSales(qiro);
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-sales-beranda')).toBeVisible({ timeout: 30_000 });
  await context.setOffline(true);
  await page.evaluate(() => (window as any).__kovraAkar.router.push('/(sales)/return?nota=S1'));
  await expect(page.getByText('Retur butuh koneksi internet')).toBeVisible({ timeout: 20_000 });
  await expect(page.getByRole('button', { name: 'Coba Lagi' })).toBeVisible();
  await context.setOffline(false);
});

test('the screens of the road at every width and theme', async ({ page, qiro }) => {
  test.setTimeout(240_000);
  const toko = await tokoSales(qiro);
  const kirim = (path: string, body: unknown) =>
    fetch(`${qiro.url}/api/mobile/sales${path}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${toko.staf.token}`, 'x-store-id': toko.storeId, 'x-device-id': 'hp-uji' },
      body: JSON.stringify(body),
    }).then((r) => r.json());
  const jual = await kirim('/checkout', {
    idempotencyKey: 'sales-potret-1',
    nota: '',
    items: [{ kode: 'B1', nama: 'Gula Pasir 1 kg', harga: 17000, jumlah: 2 }],
    metode: 'SEBAGIAN',
    pelanggan: 'Warung Bu Sri',
    jatuhTempo: '2099-01-31',
    bayarAwal: 10000,
    metodeBayarAwal: 'TUNAI',
  });
  await kirim('/expenses', { tanggal: new Date().toLocaleDateString('sv-SE'), kategori: 'Bensin', jumlah: 25000, keterangan: 'Isi penuh' });
  const nota = jual.nota as string;
  await simpanSesi(page, qiro, toko, toko.staf);
  const ke = (r: string) => page.evaluate((x) => (window as any).__kovraAkar.router.navigate(x), r);
  const layar: [string, () => Promise<void>][] = [
    ['beranda', async () => (await ke('/(sales)/'), await expect(page.getByTestId('layar-sales-beranda')).toBeVisible())],
    ['stok', async () => (await ke('/(sales)/products'), await expect(page.getByTestId('stok-A1')).toBeVisible())],
    ['jual', async () => (await ke('/(sales)/sell'), await expect(page.getByTestId('produk-sales-A1')).toBeVisible())],
    [
      'keranjang',
      async () => {
        await ke('/(sales)/sell');
        if (!(await page.getByTestId('baris-sales-A1').isVisible())) {
          await page.getByTestId('tab-produk').click();
          await page.getByTestId('produk-sales-A1').click();
          await page.getByTestId('tab-keranjang').click();
          await page.getByTestId('harga-A1').fill('28.000');
        }
        await expect(page.getByTestId('komisi-anda')).toHaveText('Rp\u00a03.000');
      },
    ],
    [
      'bayar',
      async () => {
        await ke('/(sales)/payment?nota=S0000');
        await page.getByTestId('metode-SEBAGIAN').click();
        await page.getByTestId('isian-bayar-awal').fill('10.000');
        await expect(page.getByTestId('sisa-hutang')).toHaveText('Rp\u00a018.000');
      },
    ],
    ['riwayat', async () => (await ke('/(sales)/transactions'), await expect(page.getByTestId(`nota-${nota}`)).toBeVisible())],
    ['detail', async () => (await ke(`/(sales)/transaction-detail?nota=${nota}`), await expect(page.getByText('Item (1)')).toBeVisible())],
    ['retur', async () => (await ke(`/(sales)/return?nota=${nota}`), await expect(page.getByTestId('retur-B1')).toBeVisible())],
    ['pengeluaran', async () => (await ke('/(sales)/expenses'), await expect(page.getByText('Bensin')).toBeVisible())],
    ['laporan', async () => (await ke('/(sales)/reports'), await expect(page.getByTestId('laporan-nilai')).toBeVisible())],
    ['akun', async () => (await ke('/(sales)/account'), await expect(page.getByTestId('sales-keluar')).toBeVisible())],
  ];
  for (const tema of TEMA_POTRET) {
    await temaAwal(page, tema);
    await buka(page, qiro, '/');
    await expect(page.getByTestId('layar-sales-beranda')).toBeVisible({ timeout: 30_000 });
    for (const [nama, siap] of layar) {
      await siap();
      for (const lebar of LEBAR_POTRET) {
        await page.setViewportSize({ width: lebar, height: 900 });
        await siap();
        await potretChromium(page, `sales-${nama}-${lebar}-${tema}`);
      }
    }
  }
});
