// Table service in Chromium against the stand-in: opening a bill, adding lines with options, sending rounds,
// a stale version on a second device, void, move, merge, take over, cancel, the pre-bill, splitting one of
// three and charging in parts; "Buka bill", "Kirim ke dapur" and "Tagih" pressed again after a lost answer
// make one bill, one round and one charge; the waiter's rights taken away one by one.
import { test as dasar, expect } from './fixtures';
import type { Browser, Page } from '@playwright/test';
import { addFault, clearFaults, requests, seedQiro, setRights, startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { bukaHalaman, masukApi, pasangSesi, tungguKatalog, tungguSyncAwal, type Sesi } from '../lib/jual';
import { LEBAR_POTRET, potretChromium, TEMA_POTRET } from '../lib/shots';
import { gantiTema } from '../lib/tema';

const M = '/api/mobile/pos/meja';

interface Resto {
  q: Qiro;
  pemilik: Sesi;
  pelayan: Sesi;
}

let seri = 0;
async function restoBaru(stasiun?: { nama: string; bawaan?: boolean }[]): Promise<Resto> {
  const q = await startQiro();
  const n = ++seri;
  await seedQiro(q, {
    users: [
      { email: `o${n}@resto.id`, password: 'pemilik-123', name: 'Pemilik Resto' },
      { email: `k${n}@resto.id`, password: 'pelayan-123', name: 'Ani' },
    ],
    stores: [
      {
        name: 'Resto Uji',
        owner: `o${n}@resto.id`,
        storeType: 'FNB',
        settings: {
          layananMejaMode: 'MEJA',
          resto: { serviceChargePersen: 5, pajakPersen: 10, pembulatanKelipatan: 100 },
          opsi: {
            grup: [{ id: 'g', nama: 'Tambahan', tipe: 'BANYAK', wajib: false, maks: 2, items: [{ id: 'shot', nama: 'Extra shot', kodeBarang: 'SHOT', harga: 5000 }] }],
            tempel: { KOPI: ['g'] },
          },
        },
        members: [{ email: `k${n}@resto.id`, role: 'KASIR' }],
        meja: {
          area: [{ nama: 'Dalam' }, { nama: 'Teras' }],
          meja: [
            { kode: 'A1', area: 'Dalam' },
            { kode: 'A2', area: 'Dalam' },
            { kode: 'A3', area: 'Dalam' },
            { kode: 'T1', area: 'Teras' },
          ],
          ...(stasiun ? { stasiun } : {}),
        },
        products: [
          { kode: 'NASI', nama: 'Nasi Goreng', kategori: 'Makanan', satuan: 'porsi', hargajual: 25000, sisa: 100 },
          { kode: 'KOPI', nama: 'Kopi Susu', kategori: 'Minuman', satuan: 'gelas', hargajual: 18000, sisa: 100 },
          { kode: 'SHOT', nama: 'Extra shot', kategori: 'Tambahan', hargajual: 5000, sisa: 100 },
        ],
      },
    ],
  });
  return { q, pemilik: await masukApi(q, `o${n}@resto.id`, 'pemilik-123'), pelayan: await masukApi(q, `k${n}@resto.id`, 'pelayan-123') };
}

const test = dasar.extend<{}, { resto: Resto }>({
  resto: [
    async ({}, use) => {
      const r = await restoBaru();
      await use(r);
      await stopQiro(r.q);
    },
    { scope: 'worker' },
  ],
});

async function api(q: Qiro, s: Sesi, method: string, path: string, body?: unknown) {
  const r = await fetch(`${q.url}${path}`, {
    method,
    headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': 'uji-api', 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: r.status, body: await r.json() };
}

async function perangkat(browser: Browser, r: Resto, s: Sesi, path = '/meja'): Promise<Page> {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await ctx.newPage();
  await pasangSesi(page, s);
  await bukaHalaman(page, r.q, path);
  return page;
}

const toast = (page: Page) => page.getByTestId('toast-pesan');
/** A sync run now, as the frame's periodic one would, waited out. */
const sinkron = (pg: Page) =>
  pg.evaluate(async () => {
    const k = (window as any).__kovraAkar;
    k.sinkronkanSekarang();
    await k.tungguSyncSelesai();
  });
const jatuhkan = (q: Qiro, path: string) => addFault(q, { method: 'POST', path, mode: 'drop', times: 1 });

/** Screenshots at every width in both themes; a theme switch reloads, so `siapkan` restores what a reload loses. */
async function potretSemua(page: Page, nama: string, siapkan: () => Promise<void> = async () => {}) {
  const awal = page.viewportSize()!;
  for (const tema of TEMA_POTRET) {
    await gantiTema(page, tema);
    await expect(page.getByTestId('splash-boot')).toHaveCount(0, { timeout: 30_000 });
    await siapkan();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      // The screen slides in after every reload and resize settles.
      await page.waitForTimeout(700);
      await potretChromium(page, `meja-${nama}-${lebar}-${tema}`);
    }
  }
  await gantiTema(page, 'light');
  await page.setViewportSize(awal);
  await expect(page.getByTestId('splash-boot')).toHaveCount(0, { timeout: 30_000 });
  await siapkan();
}

async function papan(r: Resto) {
  return (await api(r.q, r.pemilik, 'GET', `${M}/papan`)).body.papan;
}
async function bill(r: Resto, id: string) {
  return (await api(r.q, r.pemilik, 'GET', `${M}/${id}`)).body.bill;
}

async function tambahLewatLayar(page: Page, kode: string, opsi?: string) {
  await page.getByTestId('tambah-item').click();
  await expect(page.getByTestId('layar-pilih-item')).toBeVisible();
  await page.getByTestId(`produk-${kode}`).click();
  if (opsi) {
    await page.getByTestId(`opsi-${opsi}`).click();
    await page.getByTestId('opsi-tambah').click();
  }
  await page.getByTestId('tambah-ke-bill').click();
  await expect(page.getByTestId('sheet-baris')).toHaveCount(0);
  await page.getByTestId('selesai-pilih').click();
  await expect(page.getByTestId('layar-bill')).toBeVisible();
}

test('open, add with options, send, pre-bill and charge; each first answer lost and the press repeated makes one of each', async ({ page, resto: r }) => {
  test.setTimeout(180_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, r.pemilik);
  await bukaHalaman(page, r.q, '/meja');
  await tungguKatalog(page, 3);
  await expect(page.getByTestId('meja-A1')).toBeVisible();
  await expect(page.getByText('0 dari 4 meja terisi')).toBeVisible();
  await potretSemua(page, 'papan', async () => {
    await expect(page.getByTestId('meja-A1')).toBeVisible();
  });

  // "Buka bill": the first answer is lost; the same press again opens one bill.
  await page.getByTestId('meja-A1').click();
  await expect(page.getByText('Buka A1')).toBeVisible();
  await jatuhkan(r.q, `${M}/buka`);
  await page.getByTestId('buka-bill').click();
  await expect(toast(page)).toBeVisible();
  await page.getByTestId('buka-bill').click();
  await expect(page.getByTestId('layar-bill')).toBeVisible();
  const p = await papan(r);
  expect(p.meja.filter((m: any) => m.pesanan).length).toBe(1);
  const id: string = p.meja.find((m: any) => m.kode === 'A1').pesanan.id;

  await tambahLewatLayar(page, 'NASI');
  await page.getByTestId('tambah-item').click();
  const bukaKopi = async () => {
    await page.getByTestId('produk-KOPI').click();
    await page.getByTestId('opsi-shot').click();
    await page.getByTestId('opsi-tambah').click();
    await expect(page.getByTestId('sheet-baris')).toBeVisible();
  };
  await bukaKopi();
  await potretSemua(page, 'tambah-baris', bukaKopi);
  await page.getByTestId('tambah-ke-bill').click();
  await expect(toast(page)).toContainText('Kopi Susu ×1 masuk bill');
  // After the screenshots' reloads the add-line screen has no history: its button still leads to the bill.
  await page.getByTestId('selesai-pilih').click();
  await expect(page.getByTestId('layar-bill')).toBeVisible();
  let b = await bill(r, id);
  expect(b.items.map((i: any) => [i.nama, i.status, !!i.indukItemId])).toEqual([
    ['Nasi Goreng', 'DRAFT', false],
    ['Kopi Susu', 'DRAFT', false],
    ['Extra shot', 'DRAFT', true],
  ]);
  await expect(page.getByTestId('kirim-dapur')).toContainText('Kirim ke dapur (2)');

  // "Kirim ke dapur": the answer is lost, a draft is added meanwhile on another device; the press again sends
  // the first round once, and the later draft goes with the next press.
  await jatuhkan(r.q, `${M}/${id}/kirim`);
  await page.getByTestId('kirim-dapur').click();
  await expect(toast(page)).toBeVisible();
  await api(r.q, r.pelayan, 'POST', `${M}/${id}/item`, { id: 'lain-1', kode: 'NASI', qty: 1 });
  await page.getByTestId('kirim-dapur').click();
  await expect(toast(page)).toContainText('2 item dikirim ke dapur');
  b = await bill(r, id);
  expect(b.ronde.length).toBe(1);
  await expect(page.getByTestId('kirim-dapur')).toContainText('(1)');
  await page.getByTestId('kirim-dapur').click();
  await expect(page.getByTestId('ronde-2')).toBeVisible();
  b = await bill(r, id);
  expect(b.ronde.map((x: any) => x.nomor)).toEqual([1, 2]);
  await potretSemua(page, 'bill', async () => {
    await expect(page.getByTestId('ronde-2')).toBeVisible();
  });

  // Pre-bill: the server's figures; marking succeeds even without a printer.
  await page.getByTestId('pre-bill').click();
  await expect(page.getByTestId('sheet-prebill')).toBeVisible();
  await expect(page.getByTestId('sheet-prebill').getByText('Service 5%')).toBeVisible();
  await expect(page.getByTestId('sheet-prebill').getByText('PBJT 10%')).toBeVisible();
  await page.getByTestId('cetak-pre-bill').click();
  await expect(page.getByText(/Bill ditandai ditagih — pre-bill tidak tercetak/)).toBeVisible();
  expect((await bill(r, id)).pesanan.status).toBe('DITAGIH');
  await page.keyboard.press('Escape');

  // "Tagih": the answer is lost after the charge was recorded; the press again shows the one charge.
  await page.getByTestId('tagih').click();
  await expect(page.getByTestId('layar-tagih')).toBeVisible();
  const pre = (await api(r.q, r.pemilik, 'GET', `${M}/${id}/pre-bill`)).body.tagihan;
  await expect(page.getByTestId('layar-tagih').getByText(`Rincian - ${pre.baris.length} baris`)).toBeVisible();
  const qris = async () => {
    await page.getByTestId('metode-QRIS').click();
    await expect(page.getByText('Dibayar pas · QRIS')).toBeVisible();
  };
  await qris();
  await potretSemua(page, 'tagih', qris);
  await jatuhkan(r.q, `${M}/${id}/tagih`);
  await page.getByTestId('tagih-terbitkan').click();
  await expect(page.getByText(/ketuk Tagih lagi, tagihan tidak akan dobel/)).toBeVisible();
  await expect(page.getByTestId('tagih-terbitkan')).toBeEnabled({ timeout: 10_000 });
  await page.getByTestId('tagih-terbitkan').click();
  const nota = page.getByText(/^M\d{9}$/);
  await expect(nota).toBeVisible();
  const hist = (await api(r.q, r.pemilik, 'GET', '/api/mobile/pos/history')).body.items;
  expect(hist.length).toBe(1);
  expect(hist[0].total).toBe(pre.total);
  await page.getByText('Selesai', { exact: true }).click();
  await expect(page.getByTestId('layar-meja')).toBeVisible();
  await expect(page.getByText('0 dari 4 meja terisi')).toBeVisible();
  await clearFaults(r.q);
});

test('two devices: a stale version reloads with the toast; void, move, merge, take over and cancel', async ({ browser, resto: r }) => {
  test.setTimeout(180_000);
  const a = await perangkat(browser, r, r.pemilik);
  const buka = async (kode: string) => {
    const t = (await papan(r)).meja.find((m: any) => m.kode === kode);
    const o = await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: `b-${kode}-${Date.now()}`, jenis: 'DINE_IN', mejaId: t.id, label: null, pax: 2 });
    return o.body.pesanan.id as string;
  };
  const id = await buka('A2');
  await api(r.q, r.pemilik, 'POST', `${M}/${id}/item`, { id: `x-${Date.now()}`, kode: 'NASI', qty: 2 });
  await a.getByTestId('meja-A2').click();
  await expect(a.getByTestId('layar-bill')).toBeVisible();
  await expect(a.getByText('Nasi Goreng', { exact: true })).toBeVisible();
  // Device B changes the bill; device A, still on the old version, presses +1.
  const b = await perangkat(browser, r, r.pelayan, '/meja');
  await b.getByTestId('meja-A2').click();
  await expect(b.getByTestId('layar-bill')).toBeVisible();
  await b.getByRole('button', { name: 'Tambah Nasi Goreng' }).click();
  await expect(b.getByText('3', { exact: true })).toBeVisible();
  await a.getByRole('button', { name: 'Tambah Nasi Goreng' }).click();
  await expect(toast(a)).toHaveText('Bill sudah berubah di perangkat lain — dimuat ulang.');
  await expect(a.getByText('3', { exact: true })).toBeVisible();
  expect((await bill(r, id)).items[0].qty).toBe(3);

  await a.getByTestId('kirim-dapur').click();
  await expect(a.getByTestId('ronde-1')).toBeVisible();
  // Void (the owner holds the right; the waiter's screen shows no void button).
  await expect(b.getByRole('button', { name: 'Batalkan Nasi Goreng' })).toHaveCount(0);
  await a.getByRole('button', { name: 'Batalkan Nasi Goreng' }).click();
  await a.getByRole('button', { name: 'Stok habis' }).click();
  await a.getByTestId('konfirmasi-alasan').click();
  await expect(toast(a)).toHaveText('Item dibatalkan');
  await expect(a.getByText('Dibatalkan · 1')).toBeVisible();
  await expect(a.getByText('3 × Nasi Goreng — Stok habis')).toBeVisible();

  // Move to a free table.
  await a.getByRole('button', { name: 'Pindah meja' }).click();
  await a.getByTestId('pindah-A3').click();
  await expect(toast(a)).toHaveText('Pindah ke A3');
  expect((await bill(r, id)).pesanan.mejaKode).toBe('A3');

  // Take over, then merge into another bill.
  await a.getByRole('button', { name: 'Ambil alih bill' }).click();
  await a.getByRole('button', { name: 'Ambil alih', exact: true }).click();
  await expect(toast(a)).toHaveText('Bill diambil alih');
  const lain = await buka('T1');
  await api(r.q, r.pemilik, 'POST', `${M}/${lain}/item`, { id: `y-${Date.now()}`, kode: 'KOPI', qty: 1 });
  await a.reload();
  await expect(a.getByTestId('layar-bill')).toBeVisible();
  await a.getByRole('button', { name: 'Gabung ke meja lain' }).click();
  await a.getByTestId('gabung-T1').click();
  await a.getByRole('button', { name: 'Gabung', exact: true }).click();
  await expect(toast(a)).toHaveText('Bill digabung ke T1');
  expect((await bill(r, id)).pesanan.status).toBe('DIGABUNG');
  expect((await bill(r, lain)).items.length).toBe(2);

  // Cancel the merged bill (it has rounds: the owner's cancel right).
  await a.getByRole('button', { name: 'Batalkan bill' }).click();
  await a.getByRole('button', { name: 'Tamu pergi' }).click();
  await a.getByTestId('konfirmasi-alasan').click();
  await expect(toast(a)).toHaveText('Bill dibatalkan');
  expect((await bill(r, lain)).pesanan.status).toBe('BATAL');
  await a.context().close();
  await b.context().close();
});

test('split one of three, charge that part, then the rest', async ({ page, resto: r }) => {
  test.setTimeout(120_000);
  const t = (await papan(r)).meja.find((m: any) => m.kode === 'A1');
  const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: `b-split-${Date.now()}`, jenis: 'DINE_IN', mejaId: t.id, pax: 3 })).body.pesanan.id;
  await api(r.q, r.pemilik, 'POST', `${M}/${id}/item`, { id: `s-${Date.now()}`, kode: 'NASI', qty: 3 });
  const drafts = (await bill(r, id)).items.map((i: any) => i.id);
  await api(r.q, r.pemilik, 'POST', `${M}/${id}/kirim`, { id: `k-s-${Date.now()}`, itemIds: drafts });
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, r.pemilik);
  await bukaHalaman(page, r.q, `/meja-split?id=${id}`);
  await expect(page.getByTestId('layar-pisah')).toBeVisible();
  await page.getByTestId(`pilih-${drafts[0]}`).click();
  await expect(page.getByTestId('sheet-ambil')).toBeVisible();
  await page.getByTestId('sheet-ambil').getByRole('button', { name: 'Kurangi', exact: true }).click();
  await page.getByTestId('sheet-ambil').getByRole('button', { name: 'Kurangi', exact: true }).click();
  await expect(page.getByText('Baris dipecah: 2 tetap di bill, 1 masuk bagian ini.')).toBeVisible();
  await page.getByTestId('pilih-qty').click();
  await expect(page.getByText('Rincian bagian ini · 1 item')).toBeVisible();
  let b = await bill(r, id);
  expect(b.items.map((i: any) => i.qty)).toEqual([2, 1]);
  await expect(page.getByText('2 orang ×')).toBeVisible();
  const satu = b.items[1].id;
  await potretSemua(page, 'pisah', async () => {
    await page.getByTestId(`pilih-${satu}`).click();
    await expect(page.getByText('Rincian bagian ini · 1 item')).toBeVisible();
  });
  await expect(page.getByTestId('tagih-bagian')).toBeEnabled();
  await page.getByTestId('tagih-bagian').click();
  await expect(page.getByText('Tagih sebagian A1')).toBeVisible();
  await page.getByRole('button', { name: 'Uang pas' }).click();
  await page.getByTestId('tagih-terbitkan').click();
  await page.getByText('Selesai', { exact: true }).click();
  await expect(toast(page)).toHaveText('Bagian ini lunas — sisa bill masih terbuka.');
  await expect(page.getByTestId('layar-bill')).toBeVisible();
  await expect(page.getByText('Dibayar', { exact: true })).toBeVisible();
  await page.getByTestId('tagih').click();
  await expect(page.getByText('Tagih A1')).toBeVisible();
  await page.getByRole('button', { name: 'Uang pas' }).click();
  await page.getByTestId('tagih-terbitkan').click();
  await page.getByText('Selesai', { exact: true }).click();
  await expect(page.getByTestId('layar-meja')).toBeVisible();
  b = await bill(r, id);
  expect(b.pesanan.status).toBe('LUNAS');
});

test('rights taken away one by one: the screen hides the action and the server refuses it', async ({ browser, resto: r }) => {
  test.setTimeout(180_000);
  const t = (await papan(r)).meja.find((m: any) => m.kode === 'A2');
  const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: `b-hak-${Date.now()}`, jenis: 'DINE_IN', mejaId: t.id, pax: 2 })).body.pesanan.id;
  await api(r.q, r.pemilik, 'POST', `${M}/${id}/item`, { id: `h-${Date.now()}`, kode: 'NASI', qty: 1 });
  const kasus: { hak: string; tombol: string; coba: () => Promise<{ status: number; body: any }> }[] = [
    { hak: 'pos.meja:add_item', tombol: 'tambah-item', coba: () => api(r.q, r.pelayan, 'POST', `${M}/${id}/item`, { id: `h2-${Date.now()}`, kode: 'NASI', qty: 1 }) },
    { hak: 'pos.meja:send', tombol: 'kirim-dapur', coba: () => api(r.q, r.pelayan, 'POST', `${M}/${id}/kirim`, { id: `k-h-${Date.now()}`, itemIds: [] }) },
    { hak: 'pos.meja:print_bill', tombol: 'pre-bill', coba: async () => api(r.q, r.pelayan, 'POST', `${M}/${id}/pre-bill`, { versi: (await bill(r, id)).pesanan.versi }) },
    {
      hak: 'pos.meja:charge',
      tombol: 'tagih',
      coba: async () =>
        api(r.q, r.pelayan, 'POST', `${M}/${id}/tagih`, { versi: (await bill(r, id)).pesanan.versi, id: `t-h-${Date.now()}`, itemIds: ['x'], paymentMethod: 'TUNAI', paymentAmount: 1 }),
    },
  ];
  for (const k of kasus) {
    await setRights(r.q, { storeId: r.pelayan.storeId, userId: r.pelayan.userId, actions: { [k.hak]: false } });
    const page = await perangkat(browser, r, r.pelayan, `/meja-bill?id=${id}`);
    await expect(page.getByTestId('layar-bill')).toBeVisible();
    await expect(page.getByText('Nasi Goreng', { exact: true })).toBeVisible();
    await expect(page.getByTestId(k.tombol), k.hak).toHaveCount(0);
    const jawab = await k.coba();
    expect(jawab.status, k.hak).toBe(403);
    expect(jawab.body.code, k.hak).toBe('IZIN');
    await page.context().close();
    await setRights(r.q, { storeId: r.pelayan.storeId, userId: r.pelayan.userId, actions: { [k.hak]: true } });
  }
  // Without the right to open, tapping a free table explains instead of opening.
  await setRights(r.q, { storeId: r.pelayan.storeId, userId: r.pelayan.userId, actions: { 'pos.meja:open': false } });
  const page = await perangkat(browser, r, r.pelayan);
  await page.getByTestId('meja-T1').click();
  await expect(toast(page)).toHaveText('Anda tidak berwenang membuka meja.');
  await page.context().close();
});

test('the print hub: stations to choose, paused without a printer, the choice kept across a reload', async ({ page }) => {
  test.setTimeout(120_000);
  const q = await startQiro();
  try {
    await seedQiro(q, {
      users: [{ email: 'hub@resto.id', password: 'pemilik-123', name: 'Pemilik Hub' }],
      stores: [
        {
          name: 'Resto Hub',
          owner: 'hub@resto.id',
          storeType: 'FNB',
          settings: { layananMejaMode: 'MEJA' },
          meja: { area: [{ nama: 'Dalam' }], meja: [{ kode: 'A1', area: 'Dalam' }], stasiun: [{ nama: 'Dapur', bawaan: true }, { nama: 'Bar' }] },
          products: [{ kode: 'NASI', nama: 'Nasi Goreng', kategori: 'Makanan', hargajual: 25000, sisa: 10 }],
        },
      ],
    });
    const s = await masukApi(q, 'hub@resto.id', 'pemilik-123');
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, s);
    await bukaHalaman(page, q, '/meja');
    await page.getByTestId('buka-hub').click();
    await expect(page.getByTestId('layar-hub')).toBeVisible();
    await expect(page.getByText('Dapur · Bawaan')).toBeVisible();
    await expect(page.getByTestId('status-hub')).toHaveText('Mati');
    await page.getByTestId('saklar-hub').click();
    await expect(page.getByTestId('status-hub')).toHaveText('Dijeda');
    await expect(page.getByText('Belum ada printer tersimpan di perangkat ini.')).toBeVisible();
    // From all stations, tapping Bar leaves Dapur alone; the choice survives a reload.
    await page.getByTestId('stasiun-Bar').click();
    await expect(page.getByTestId('stasiun-Dapur')).toHaveAttribute('aria-checked', 'true');
    await page.reload();
    await expect(page.getByTestId('layar-hub')).toBeVisible();
    await expect(page.getByTestId('stasiun-Dapur')).toHaveAttribute('aria-checked', 'true');
    await expect(page.getByTestId('stasiun-Bar')).toHaveAttribute('aria-checked', 'false');
    await potretSemua(page, 'hub', async () => {
      await expect(page.getByTestId('layar-hub')).toBeVisible();
    });
  } finally {
    await stopQiro(q);
  }
});

test('table service switched off with the board and a bill open: both screens say so, and come back with their next poll when it is on again', async ({ browser }) => {
  test.setTimeout(120_000);
  const r = await restoBaru();
  try {
    const p = (await api(r.q, r.pemilik, 'GET', `${M}/papan`)).body.papan;
    const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: 'mati-1', jenis: 'DINE_IN', mejaId: p.meja[0].id, label: null, pax: 2 })).body.pesanan.id;
    const papan = await perangkat(browser, r, r.pelayan);
    await expect(papan.getByTestId('meja-A1')).toBeVisible();
    const layarBill = await perangkat(browser, r, r.pemilik, `/meja-bill?id=${id}`);
    await expect(layarBill.getByTestId('layar-bill')).toBeVisible();
    const mode = async (m: string) =>
      expect((await api(r.q, r.pemilik, 'POST', '/api/mobile/settings/layanan-meja', { intent: 'set-mode', mode: m })).status).toBe(200);
    // The mode reaches a screen two ways: its own poll refused, or the frame's sync bringing the new mode. The
    // first sync after opening (a delta pull) must be over, or it would be the one to learn the switch.
    for (const pg of [papan, layarBill]) await tungguSyncAwal(pg);
    await mode('COUNTER');
    // The next poll of each screen meets the refusal.
    for (const pg of [papan, layarBill]) {
      await expect(pg.getByText('Layanan meja belum aktif')).toBeVisible({ timeout: 15_000 });
      await expect(pg.getByTestId('layar-bill')).toHaveCount(0);
      await expect(pg.getByTestId('meja-A1')).toHaveCount(0);
    }
    await mode('MEJA');
    await expect(papan.getByTestId('meja-A1')).toBeVisible({ timeout: 15_000 });
    await expect(papan.getByText('Layanan meja belum aktif')).toHaveCount(0);

    // Learnt from a sync, the mode off holds both screens at once; they keep polling, so the mode on again
    // reaches them with their next poll, not with the next sync minutes later.
    await mode('COUNTER');
    for (const pg of [papan, layarBill]) {
      await sinkron(pg);
      await expect(pg.getByText('Layanan meja belum aktif')).toBeVisible();
      await expect(pg.getByTestId('layar-bill')).toHaveCount(0);
      await expect(pg.getByTestId('meja-A1')).toHaveCount(0);
    }
    await mode('MEJA');
    await expect(papan.getByTestId('meja-A1')).toBeVisible({ timeout: 15_000 });
    await expect(layarBill.getByTestId('layar-bill')).toBeVisible({ timeout: 15_000 });
    for (const pg of [papan, layarBill]) await expect(pg.getByText('Layanan meja belum aktif')).toHaveCount(0);
    // The profile the last sync brought still says the mode is off; a sync now brings it on, the board stays.
    await sinkron(papan);
    await expect(papan.getByTestId('meja-A1')).toBeVisible();
  } finally {
    await stopQiro(r.q);
  }
});

test('the print hub follows the mode as the board does: off from a sync or a refused claim, back with its own next poll when on again', async ({ browser }) => {
  test.setTimeout(120_000);
  const r = await restoBaru([{ nama: 'Dapur', bawaan: true }]);
  try {
    const hub = await perangkat(browser, r, r.pemilik, '/meja');
    // A printer of its own, so that the hub switched on claims tickets.
    await hub.evaluate(() => {
      localStorage.setItem('paired_printer_mac', 'Dapur-58');
      localStorage.setItem('paired_printer_name', 'Dapur-58');
      (window as any).__kovraAkar.router.navigate('/(app)/meja-hub');
    });
    await expect(hub.getByTestId('layar-hub')).toBeVisible();
    await expect(hub.getByText('Dapur · Bawaan')).toBeVisible();
    await tungguSyncAwal(hub);
    const mode = async (m: string) =>
      expect((await api(r.q, r.pemilik, 'POST', '/api/mobile/settings/layanan-meja', { intent: 'set-mode', mode: m })).status).toBe(200);
    const tidakTersedia = hub.getByText('Hub cetak tidak tersedia');
    await mode('COUNTER');
    await sinkron(hub);
    await expect(tidakTersedia).toBeVisible();
    await expect(hub.getByTestId('layar-hub')).toHaveCount(0);
    // No sync from here: the stored mode stays off, the hub's own poll brings it back.
    await mode('MEJA');
    await expect(hub.getByTestId('layar-hub')).toBeVisible({ timeout: 15_000 });
    await expect(hub.getByText('Dapur · Bawaan')).toBeVisible();
    await expect(tidakTersedia).toHaveCount(0);
    await sinkron(hub);
    await expect(hub.getByTestId('layar-hub')).toBeVisible();

    // Switched on, it claims; the mode switched off meanwhile refuses the next claim, and that hides the hub
    // as a refused poll hides the board, until the mode is on again.
    await hub.getByTestId('saklar-hub').click();
    await expect(hub.getByTestId('status-hub')).toHaveText(/Menunggu tiket|Mencetak/);
    const klaim = (since: number) => requests(r.q, { path: `${M}/cetak/klaim`, since }).then((x) => x.filter((y) => y.status === 200).length);
    const awal = Math.max(0, ...(await requests(r.q, {})).map((x) => x.seq));
    await expect.poll(() => klaim(awal), { timeout: 15_000 }).toBeGreaterThan(0);
    await mode('COUNTER');
    await expect(tidakTersedia).toBeVisible({ timeout: 15_000 });
    await expect(hub.getByTestId('layar-hub')).toHaveCount(0);
    await mode('MEJA');
    await expect(hub.getByTestId('status-hub')).toHaveText(/Menunggu tiket|Mencetak/, { timeout: 15_000 });
  } finally {
    await stopQiro(r.q);
  }
});

test('a board poll answered before the switch but arriving after the sync learnt it does not bring the board back', async ({ browser }) => {
  test.setTimeout(120_000);
  const r = await restoBaru();
  try {
    const papan = await perangkat(browser, r, r.pelayan);
    await expect(papan.getByTestId('meja-A1')).toBeVisible();
    await tungguSyncAwal(papan);
    // The next poll is answered by the server while the mode is on, and its answer held back.
    let dijawab!: () => void;
    const sudahDijawab = new Promise<void>((ok) => (dijawab = ok));
    let lepas!: () => void;
    const dilepas = new Promise<void>((ok) => (lepas = ok));
    await papan.route(
      (u) => u.pathname === `${M}/papan`,
      async (route) => {
        const jawab = await route.fetch();
        dijawab();
        await dilepas;
        await route.fulfill({ response: jawab });
      },
      { times: 1 },
    );
    await sudahDijawab;
    expect((await api(r.q, r.pemilik, 'POST', '/api/mobile/settings/layanan-meja', { intent: 'set-mode', mode: 'COUNTER' })).status).toBe(200);
    await sinkron(papan);
    await expect(papan.getByText('Layanan meja belum aktif')).toBeVisible();
    const tiba = papan.waitForResponse((x) => new URL(x.url()).pathname === `${M}/papan`);
    lepas();
    expect((await tiba).status()).toBe(200);
    // Read at once, not waited for: the next poll, refused, would bring the note back either way.
    await tenang(papan);
    expect(await papan.getByText('Layanan meja belum aktif').count()).toBe(1);
    expect(await papan.getByTestId('meja-A1').count()).toBe(0);
  } finally {
    await stopQiro(r.q);
  }
});

/** Lets the page's pending renders run: a frame, then a task. */
const tenang = (page: Page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));

test('an unchanged poll renders nothing on the board; a change on another device renders only its own tile', async ({ page }) => {
  test.setTimeout(120_000);
  const r = await restoBaru();
  try {
    const p = (await api(r.q, r.pemilik, 'GET', `${M}/papan`)).body.papan;
    const a1 = p.meja.find((m: any) => m.kode === 'A1');
    const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: 'render-1', jenis: 'DINE_IN', mejaId: a1.id, label: null, pax: 2 })).body.pesanan.id;
    await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: 'render-2', jenis: 'TAKEAWAY', mejaId: null, label: 'Bu Sari', pax: null });
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, r.pelayan);
    await bukaHalaman(page, r.q, '/meja');
    await expect(page.getByTestId('meja-A1')).toContainText('2 tamu');
    await expect(page.getByText('Bu Sari')).toBeVisible();
    const poll = async () => {
      const jawab = page.waitForResponse((res) => /\/meja\/papan\?versi=\d+/.test(res.url()));
      await page.evaluate(() => (window as any).__kovraAkar.queryClient.refetchQueries({ queryKey: ['meja-papan'] }));
      const body = await (await jawab).json();
      await tenang(page);
      return body.papan.berubah as boolean;
    };
    await tenang(page);
    await page.evaluate(() => ((window as any).__kovraRender = {}));
    for (let i = 0; i < 3; i++) expect(await poll()).toBe(false);
    expect(await page.evaluate(() => (window as any).__kovraRender)).toEqual({});

    // Another device changes A1's guests: the board renders, and of the tiles only A1's.
    const versi = (await bill(r, id)).pesanan.versi;
    expect((await api(r.q, r.pemilik, 'POST', `${M}/${id}/pax`, { versi, pax: 5, label: null })).status).toBe(200);
    expect(await poll()).toBe(true);
    await expect(page.getByTestId('meja-A1')).toContainText('5 tamu');
    const n = await page.evaluate(() => (window as any).__kovraRender);
    expect(n['papan-meja']).toBeGreaterThanOrEqual(1);
    expect(n['meja-tile']).toBe(1);
    expect(n['kartu-bawa-pulang']).toBeUndefined();
  } finally {
    await stopQiro(r.q);
  }
});

test('"Kirim ke dapur" pressed the moment the previous send ends and enables it sends the next round, each time', async ({ page }) => {
  test.setTimeout(120_000);
  const r = await restoBaru();
  try {
    const a1 = (await papan(r)).meja.find((m: any) => m.kode === 'A1');
    const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: 'tekan-1', jenis: 'DINE_IN', mejaId: a1.id, label: null, pax: 2 })).body.pesanan.id;
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, r.pelayan);
    await bukaHalaman(page, r.q, `/meja-bill?id=${id}`);
    await expect(page.getByTestId('layar-bill')).toBeVisible();
    const muatBill = () => page.evaluate((kunci) => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: kunci }).then(() => true), ['meja-bill', id]);
    for (const [n, kode] of [[1, 'NASI'], [2, 'KOPI'], [3, 'NASI']] as const) {
      await api(r.q, r.pelayan, 'POST', `${M}/${id}/item`, { id: `tekan-a-${n}`, kode, qty: 1 });
      await muatBill();
      await expect(page.getByTestId('kirim-dapur')).toHaveText('Kirim ke dapur (1)');
      await expect(page.getByTestId('kirim-dapur')).toBeEnabled();
      // The answer to this send is held after the server took it (as a slow ticket print holds the screen): a
      // draft comes in meanwhile and shows, and the button stays "Mengirim..." until the answer is let go.
      let lepas!: () => void;
      const tahan = new Promise<void>((ok) => (lepas = ok));
      let diambil!: () => void;
      const sampai = new Promise<void>((ok) => (diambil = ok));
      await page.route(/\/meja\/[^/]+\/kirim$/, async (route) => {
        const res = await route.fetch();
        diambil();
        await tahan;
        await route.fulfill({ response: res });
      }, { times: 1 });
      await page.getByTestId('kirim-dapur').click();
      await sampai;
      await api(r.q, r.pelayan, 'POST', `${M}/${id}/item`, { id: `tekan-b-${n}`, kode, qty: 1 });
      await muatBill();
      await expect(page.getByTestId('kirim-dapur')).toHaveText('Mengirim...');
      // Pressed in the very turn the page first shows the button enabled again, before anything else runs.
      await page.evaluate(() => {
        (window as any).__ditekan = new Promise<boolean>((selesai) => {
          const mo = new MutationObserver(() => {
            const b = document.querySelector<HTMLElement>('[data-testid="kirim-dapur"]');
            if (!b || b.getAttribute('aria-disabled') === 'true' || !(b.textContent ?? '').includes('(1)')) return;
            mo.disconnect();
            b.click();
            selesai(true);
          });
          mo.observe(document.body, { subtree: true, attributes: true, childList: true, characterData: true });
        });
      });
      lepas();
      expect(await page.evaluate(() => (window as any).__ditekan)).toBe(true);
      await expect.poll(async () => (await bill(r, id)).ronde.length, { message: `rounds after press ${n}` }).toBe(2 * n);
      await expect(page.getByTestId(`ronde-${2 * n}`)).toBeVisible();
      await expect(page.getByTestId('kirim-dapur')).toHaveText('Kirim ke dapur');
    }
  } finally {
    await stopQiro(r.q);
  }
});

test('a pre-bill pressed right after a send meets the version the send made: marked, no conflict', async ({ page }) => {
  test.setTimeout(120_000);
  const r = await restoBaru();
  try {
    const a1 = (await papan(r)).meja.find((m: any) => m.kode === 'A1');
    const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: 'pb-1', jenis: 'DINE_IN', mejaId: a1.id, label: null, pax: 2 })).body.pesanan.id;
    await api(r.q, r.pemilik, 'POST', `${M}/${id}/item`, { id: 'pb-a', kode: 'NASI', qty: 1 });
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, r.pemilik);
    await bukaHalaman(page, r.q, `/meja-bill?id=${id}`);
    await expect(page.getByTestId('kirim-dapur')).toHaveText('Kirim ke dapur (1)');
    // The bill's reload after the send is slow, as on a loaded till: the pre-bill must wait for it rather than
    // mark the bill with the version from before the send.
    await page.route(new RegExp(`/meja/${id}$`), async (route) => {
      if (route.request().method() !== 'GET') return route.fallback();
      await new Promise((ok) => setTimeout(ok, 1_500));
      await route.fallback();
    }, { times: 1 });
    await page.getByTestId('kirim-dapur').click();
    await expect.poll(async () => (await bill(r, id)).ronde.length).toBe(1);
    await page.getByTestId('pre-bill').click();
    await expect(page.getByTestId('sheet-prebill')).toBeVisible();
    await page.getByTestId('cetak-pre-bill').click();
    await expect(page.getByText(/Bill ditandai ditagih — pre-bill tidak tercetak/)).toBeVisible();
    await expect(page.getByText('Bill sudah berubah di perangkat lain — dimuat ulang.')).toHaveCount(0);
    expect((await bill(r, id)).pesanan.status).toBe('DITAGIH');
  } finally {
    await stopQiro(r.q);
  }
});

test('a bill of 60 lines draws its top 30 first, then every line in screen order; a line added later shows in its place', async ({ page }) => {
  test.setTimeout(120_000);
  const r = await restoBaru();
  try {
    const a1 = (await papan(r)).meja.find((m: any) => m.kode === 'A1');
    const id = (await api(r.q, r.pelayan, 'POST', `${M}/buka`, { id: 'panjang-1', jenis: 'DINE_IN', mejaId: a1.id, label: null, pax: 4 })).body.pesanan.id;
    for (let i = 0; i < 60; i++) {
      await api(r.q, r.pelayan, 'POST', `${M}/${id}/item`, { id: `panjang-l${i}`, kode: 'NASI', qty: 1 + (i % 3) });
      if (i === 49) {
        const draft = (await bill(r, id)).items.map((x: any) => x.id);
        await api(r.q, r.pelayan, 'POST', `${M}/${id}/kirim`, { id: 'panjang-k1', itemIds: draft });
      }
    }
    const items: any[] = (await bill(r, id)).items;
    // On screen: the ten drafts, then round 1's fifty lines.
    const urutan = [...items.filter((x) => x.status === 'DRAFT'), ...items.filter((x) => x.status !== 'DRAFT')].map((x) => `item-${x.id}`);
    expect(urutan).toHaveLength(60);
    await page.addInitScript(() => {
      const mo = new MutationObserver(() => {
        const n = document.querySelectorAll('[data-testid^="item-"]').length;
        if (!n) return;
        (window as any).__barisPertama = n;
        mo.disconnect();
      });
      mo.observe(document, { subtree: true, childList: true });
    });
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, r.pelayan);
    await bukaHalaman(page, r.q, `/meja-bill?id=${id}`);
    const baris = page.locator('[data-testid^="item-"]');
    await expect(baris).toHaveCount(60);
    expect(await page.evaluate(() => (window as any).__barisPertama)).toBe(30);
    expect(await baris.evaluateAll((els) => els.map((e) => e.getAttribute('data-testid')))).toEqual(urutan);
    await expect(page.getByTestId('kirim-dapur')).toHaveText('Kirim ke dapur (10)');
    await expect(page.getByText('Belum dikirim · 10')).toBeVisible();
    const subtotal = items.reduce((t, x) => t + x.qty * 25000, 0);
    await expect(page.getByText(`Rp${String.fromCharCode(160)}${subtotal.toLocaleString('id-ID')}`, { exact: true })).toBeVisible();

    // Opening a sheet renders the screen again, and none of its lines.
    await page.evaluate(() => ((window as any).__kovraRender = {}));
    await page.getByRole('button', { name: 'Ubah tamu' }).click();
    await expect(page.getByTestId('app-sheet')).toBeVisible();
    const render = await page.evaluate(() => (window as any).__kovraRender);
    expect(render.bill).toBeGreaterThan(0);
    expect(render['bill-baris'] ?? 0).toBe(0);
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('app-sheet')).toHaveCount(0);
    await page.evaluate(() => ((window as any).__kovraRender = undefined));

    // A line added to the bill on screen takes its place among the drafts.
    await api(r.q, r.pelayan, 'POST', `${M}/${id}/item`, { id: 'panjang-l60', kode: 'NASI', qty: 1 });
    await page.evaluate((kunci) => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: kunci }).then(() => true), ['meja-bill', id]);
    await expect(baris).toHaveCount(61);
    await expect(page.getByTestId('kirim-dapur')).toHaveText('Kirim ke dapur (11)');
    const baru = (await bill(r, id)).items.find((x: any) => !items.some((y) => y.id === x.id));
    expect((await baris.evaluateAll((els) => els.map((e) => e.getAttribute('data-testid'))))[10]).toBe(`item-${baru.id}`);
  } finally {
    await stopQiro(r.q);
  }
});

test('offline: the board keeps its last state with its time, every write waits for the server, and it all comes back online', async ({ page }) => {
  test.setTimeout(150_000);
  const r = await restoBaru([{ nama: 'Dapur', bawaan: true }]);
  try {
    const p = (await api(r.q, r.pemilik, 'GET', `${M}/papan`)).body.papan;
    const a1 = p.meja.find((m: any) => m.kode === 'A1');
    const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: 'off-1', jenis: 'DINE_IN', mejaId: a1.id, label: null, pax: 2 })).body.pesanan.id;
    await api(r.q, r.pemilik, 'POST', `${M}/${id}/item`, { id: 'off-l1', kode: 'NASI', qty: 1 });
    const kirim = (await bill(r, id)).items.map((i: any) => i.id);
    await api(r.q, r.pemilik, 'POST', `${M}/${id}/kirim`, { id: 'off-k1', itemIds: kirim });
    await api(r.q, r.pemilik, 'POST', `${M}/${id}/item`, { id: 'off-l2', kode: 'NASI', qty: 2 });
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, r.pemilik);
    await bukaHalaman(page, r.q, '/meja');
    await expect(page.getByTestId('meja-A1')).toContainText('2 tamu');
    const ctx = page.context();
    const pergi = (path: string, params: Record<string, string> = {}) =>
      page.evaluate(([pathname, p]) => (window as any).__kovraAkar.router.navigate({ pathname, params: p }), [path, params] as const);

    // The board: its last state, the time it was last brought up to date, and no new bill.
    await ctx.setOffline(true);
    const jam = await page.evaluate(() => {
      const d = new Date((window as any).__kovraAkar.queryClient.getQueryState(['meja-papan']).dataUpdatedAt);
      return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
    });
    await expect(page.getByText(`Offline — papan terakhir pukul ${jam}. Bill tidak bisa diubah sampai tersambung.`)).toBeVisible();
    await expect(page.getByTestId('meja-A1')).toContainText('Belum dikirim');
    for (const tombol of ['meja-A2', 'bawa-pulang']) {
      await page.getByTestId(tombol).click();
      await expect(toast(page)).toHaveText('Membuka bill butuh koneksi internet.');
      await expect(page.getByTestId('sheet-buka')).toHaveCount(0);
    }

    // The bill, loaded before: shown, every change and the way to charge closed.
    await ctx.setOffline(false);
    await pergi('/(app)/meja-bill', { id });
    await expect(page.getByTestId('ronde-1')).toBeVisible();
    await ctx.setOffline(true);
    await expect(page.getByText('Offline — bill tidak bisa diubah sampai tersambung.')).toBeVisible();
    for (const t of ['kirim-dapur', 'tambah-item', 'pre-bill', 'tagih']) await expect(page.getByTestId(t), t).toBeDisabled();
    for (const nama of ['Ubah tamu', 'Pindah meja', 'Gabung ke meja lain', 'Pisah bill', 'Ambil alih bill', 'Batalkan bill', 'Kurangi Nasi Goreng', 'Hapus Nasi Goreng', 'Batalkan Nasi Goreng']) {
      await expect(page.getByRole('button', { name: nama, exact: true }), nama).toBeDisabled();
    }

    // Split and charge screens reached without a connection say why and charge nothing.
    await pergi('/(app)/meja-split', { id });
    await expect(page.getByText('Offline — pisah bill butuh koneksi ke server.')).toBeVisible();
    await pergi('/(app)/meja-tagih', { id });
    await expect(page.getByTestId('catatan-tagih')).toHaveText('Offline — tagih bill butuh koneksi ke server.');
    await expect(page.getByTestId('tagih-terbitkan')).toBeDisabled();

    // The menu, loaded before the connection went: a tap explains instead of opening the line sheet.
    await ctx.setOffline(false);
    await pergi('/(app)/meja-pilih-item', { id });
    await expect(page.getByTestId('produk-NASI')).toBeVisible();
    await ctx.setOffline(true);
    await page.getByTestId('produk-NASI').click();
    await expect(toast(page)).toHaveText('Menambah item butuh koneksi internet.');
    await expect(page.getByTestId('sheet-baris')).toHaveCount(0);
    // A line sheet opened online cannot add once the connection is gone.
    await ctx.setOffline(false);
    await page.getByTestId('produk-NASI').click();
    await expect(page.getByTestId('sheet-baris')).toBeVisible();
    await ctx.setOffline(true);
    await expect(page.getByTestId('tambah-ke-bill')).toBeDisabled();
    await ctx.setOffline(false);
    await expect(page.getByTestId('tambah-ke-bill')).toBeEnabled();
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('sheet-baris')).toHaveCount(0);
    await ctx.setOffline(true);

    // The hub switched on pauses for the connection first.
    await ctx.setOffline(false);
    await pergi('/(app)/meja-hub');
    await expect(page.getByText('Dapur · Bawaan')).toBeVisible();
    await page.getByTestId('saklar-hub').click();
    await ctx.setOffline(true);
    await expect(page.getByText('Offline — menunggu koneksi.')).toBeVisible();
    await expect(page.getByTestId('status-hub')).toHaveText('Dijeda');
    await page.getByTestId('saklar-hub').click();

    // Online again: the board's note goes and a free table opens.
    await ctx.setOffline(false);
    await pergi('/(app)/meja');
    await expect(page.getByTestId('meja-A1')).toBeVisible();
    await expect(page.getByText(/^Offline — papan terakhir/)).toHaveCount(0);
    await page.getByTestId('meja-A2').click();
    await expect(page.getByTestId('sheet-buka')).toBeVisible();
    // Nothing was written while offline: one bill, its draft still waiting.
    const b = await bill(r, id);
    expect(b.ronde.length).toBe(1);
    expect(b.items.map((i: any) => [i.qty, i.status])).toEqual([[1, 'DIKIRIM'], [2, 'DRAFT']]);
  } finally {
    await stopQiro(r.q);
  }
});

test('a bill cancelled, then Kelola Barang opened before the answer: the user stays there', async ({ page, resto: r }) => {
  const t = (await papan(r)).meja.find((m: any) => !m.pesanan);
  const id = (await api(r.q, r.pemilik, 'POST', `${M}/buka`, { id: `b-telat-${Date.now()}`, jenis: 'DINE_IN', mejaId: t.id, pax: 1 })).body.pesanan.id;
  await api(r.q, r.pemilik, 'POST', `${M}/${id}/item`, { id: `t-${Date.now()}`, kode: 'NASI', qty: 1 });
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, r.pemilik);
  await bukaHalaman(page, r.q, '/meja');
  await page.getByTestId(`meja-${t.kode}`).click();
  await expect(page.getByTestId('layar-bill')).toBeVisible();
  await addFault(r.q, { path: `${M}/${id}/batal`, method: 'POST', mode: 'delay', delayMs: 1500, times: 1 });
  await page.getByRole('button', { name: 'Batalkan bill' }).click();
  await page.getByRole('button', { name: 'Tamu pergi' }).click();
  await page.getByTestId('konfirmasi-alasan').click();
  // Moved on before the answer (the sheet's close stays usable while it waits; the rail too).
  await page.evaluate(() => (window as any).__kovraAkar.router.push('/(app)/products'));
  await expect(page.locator('[data-testid="layar-barang"]:visible')).toHaveCount(1);
  await expect(toast(page)).toHaveText('Bill dibatalkan');
  await page.waitForFunction(() => (window as any).__kovraAkar.queryClient.isFetching() === 0);
  await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  await expect(page).toHaveURL(/\/products$/);
  await expect(page.locator('[data-testid="layar-barang"]:visible')).toHaveCount(1);
  expect((await bill(r, id)).pesanan.status).toBe('BATAL');
});
