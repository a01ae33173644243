// Services in Chromium on the demo store: a cart of a general service, phone credit (the operator following
// the prefix until a chip is tapped, duplicate warnings), a transfer and a withdrawal, recorded once however
// often it is tapped, reaching the stand-in once, also when recorded offline; preset management with and
// without its right, refused by the stand-in too.
import { test as dasar, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { bukaHalaman, masukApi, pasangSesi, type Sesi } from '../lib/jual';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { temaAwal } from '../lib/tema';

const test = dasar.extend<{}, { demo: { q: Qiro; pemilik: Sesi } }>({
  demo: [
    async ({}, use) => {
      const q = await startQiro({ seedDemo: true });
      const pemilik = await masukApi(q, q.demo!.email, q.demo!.password);
      await use({ q, pemilik });
      await stopQiro(q);
    },
    { scope: 'worker' },
  ],
});

const toast = (page: Page) => page.getByTestId('toast-pesan');
const rp = (n: string) => `Rp ${n}`.replace(' ', '\u00a0');

async function layananTercatat(q: Qiro, storeId: string): Promise<any[]> {
  const r = await fetch(`${q.url}/api/_test/sales?kind=LAYANAN`);
  return ((await r.json()).sales as any[]).filter((s) => s.storeId === storeId);
}

const semuaLayanan = (page: Page): Promise<any[]> => page.evaluate(() => (window as any).__kovraAkar.db.getAllService({}));
const keranjangLayanan = (page: Page): Promise<any[]> => page.evaluate(() => (window as any).__kovraAkar.useServiceCartStore.getState().items);

async function bukaLayanan(page: Page, q: Qiro, s: Sesi, tema?: 'light' | 'dark') {
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, s);
  // After the session: its script empties the local storage on the first document.
  if (tema) await temaAwal(page, tema);
  await bukaHalaman(page, q, '/layanan');
  await expect(page.getByTestId('layar-layanan')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Fotokopi A4', exact: true })).toBeVisible({ timeout: 30_000 });
}

async function isiCampuran(page: Page) {
  await page.getByRole('button', { name: 'Fotokopi A4', exact: true }).click();
  await expect(toast(page)).toHaveText('"Fotokopi A4" masuk keranjang layanan');

  // Credit: the operator follows the prefix while typing, until a chip is tapped by hand.
  await page.getByRole('button', { name: 'Pulsa 10.000', exact: true }).click();
  const sheet = page.getByTestId('isi-pulsa');
  await expect(sheet).toBeVisible();
  await sheet.getByTestId('nomor-pulsa').fill('+62 857 1234 5678');
  await expect(sheet.getByTestId('nomor-pulsa')).toHaveValue('085712345678');
  await expect(sheet.getByTestId('provider-INDOSAT')).toHaveAttribute('aria-checked', 'true');
  await expect(sheet.getByTestId('harga-pulsa')).toHaveValue('11.500');
  await expect(sheet.getByTestId('margin-pulsa')).toHaveText('Margin 1.200 · harga dari tabel provider');
  await sheet.getByTestId('nomor-pulsa').fill('081234567890');
  await expect(sheet.getByTestId('provider-TELKOMSEL')).toHaveAttribute('aria-checked', 'true');
  await expect(sheet.getByTestId('harga-pulsa')).toHaveValue('12.000');
  await sheet.getByTestId('provider-XL').click();
  await sheet.getByTestId('nomor-pulsa').fill('085712345678');
  await expect(sheet.getByTestId('provider-XL')).toHaveAttribute('aria-checked', 'true');
  await sheet.getByTestId('provider-INDOSAT').click();
  await sheet.getByTestId('tambah-pulsa-lagi').click();
  await expect(toast(page)).toHaveText('Pulsa Indosat 10.000 → 085712345678 masuk keranjang');
  // The same number and nominal again: warned before it is added twice.
  await sheet.getByTestId('nomor-pulsa').fill('085712345678');
  await expect(sheet.getByTestId('peringatan-ganda')).toHaveText('085712345678 · 10.000 sudah ada di keranjang.');
  await sheet.getByRole('button', { name: 'Tutup Isi Pulsa' }).click();

  await page.getByRole('button', { name: 'Transfer Antar Bank', exact: true }).click();
  await page.getByLabel('Nominal Pokok Transfer Antar Bank').fill('200000');
  await page.getByRole('button', { name: 'Tarik Tunai', exact: true }).click();
  await page.getByLabel('Nominal Pokok Tarik Tunai').fill('500000');
  await expect.poll(async () => (await keranjangLayanan(page)).map((l) => [l.jenis, l.nominalPokok, l.fee, l.hargajual])).toEqual([
    ['JASA', 0, 0, 500],
    ['PULSA', 10000, 0, 11500],
    ['TRANSFER', 200000, 6500, 0],
    ['TARIK', 500000, 5000, 0],
  ]);
  await expect(page.getByTestId('cart-total')).toHaveText(rp('218.500'));
}

test('a service cart of a general service, credit, a transfer and a withdrawal: recorded once and sent once', async ({ page, demo }) => {
  test.setTimeout(120_000);
  const { q, pemilik } = demo;
  await bukaLayanan(page, q, pemilik);
  const sebelum = (await layananTercatat(q, pemilik.storeId)).length;
  await isiCampuran(page);

  // Tapped twice in a row: one queued row.
  const catat = page.getByTestId('catat-layanan');
  await catat.dblclick();
  await expect(page.getByTestId('layar-detail-layanan')).toBeVisible({ timeout: 20_000 });
  const rows = await semuaLayanan(page);
  expect(rows).toHaveLength(1);
  await expect.poll(async () => (await semuaLayanan(page))[0]?.server_nota, { timeout: 20_000 }).toMatch(/^LY\d{6}$/);
  await expect.poll(async () => (await layananTercatat(q, pemilik.storeId)).length - sebelum, { timeout: 20_000 }).toBe(1);
  const [jual] = (await layananTercatat(q, pemilik.storeId)).slice(-1);
  expect(jual.total).toBe(218500);
  expect(jual.nota).toMatch(/^LY\d{6}$/);
  expect((await semuaLayanan(page))[0].server_nota).toBe(jual.nota);
  expect(jual.payload.items.map((i: any) => [i.jenis, i.tujuan, i.provider])).toEqual([
    ['JASA', null, null],
    ['PULSA', '085712345678', 'INDOSAT'],
    ['TRANSFER', null, null],
    ['TARIK', null, null],
  ]);
  expect(await keranjangLayanan(page)).toEqual([]);
});

test('the loyalty offer for services: applied in the service cart and recorded as a loyalty discount', async ({ page, demo }) => {
  test.setTimeout(120_000);
  const { q, pemilik } = demo;
  const aturan = (rule: object) =>
    fetch(`${q.url}/api/mobile/loyalitas`, {
      method: 'PUT',
      headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId, 'content-type': 'application/json' },
      body: JSON.stringify(rule),
    });
  const semula = { aktif: true, ambangTransaksi: 3, ambangNominal: '0', diskonPersen: 5, berlakuBarang: true, berlakuJasa: false };
  expect((await aturan({ ...semula, ambangTransaksi: 0, diskonPersen: 10, berlakuJasa: true })).status).toBe(200);
  try {
    await bukaLayanan(page, q, pemilik);
    const sebelum = (await layananTercatat(q, pemilik.storeId)).length;
    await page.getByRole('button', { name: 'Laminating KTP', exact: true }).click();
    await expect(page.getByTestId('tawaran-loyalitas-layanan')).toHaveCount(0);
    await page.evaluate(() => (window as any).__kovraAkar.useServiceCartStore.getState().setPelanggan('PLG00001', 'Bu Ani Lestari'));
    const tawaran = page.getByTestId('tawaran-loyalitas-layanan');
    await expect(tawaran).toContainText('Pelanggan setia — tawarkan diskon 10%');
    await expect(tawaran).toContainText('bulan ini.');
    await page.getByTestId('terapkan-loyalitas-layanan').click();
    await expect(page.getByTestId('terapkan-loyalitas-layanan')).toHaveText('Diterapkan');
    await expect(page.getByTestId('cart-total')).toHaveText(rp('4.500'));
    await page.getByTestId('catat-layanan').click();
    await expect(page.getByTestId('layar-detail-layanan')).toBeVisible({ timeout: 20_000 });
    await expect.poll(async () => (await layananTercatat(q, pemilik.storeId)).length - sebelum, { timeout: 20_000 }).toBe(1);
    const [jual] = (await layananTercatat(q, pemilik.storeId)).slice(-1);
    expect([jual.total, jual.payload.diskonPersen, jual.payload.diskonSumber, jual.payload.pelangganKode]).toEqual([4500, 10, 'LOYALITAS', 'PLG00001']);
  } finally {
    await aturan(semula);
  }
});

test('the loyalty offer to a cashier without the discount right: shown, not applied, the sale recorded at full price', async ({ page }) => {
  test.setTimeout(90_000);
  const q = await startQiro({});
  try {
    await seedQiro(q, {
      users: [
        { email: 'o@setia.id', password: 'pemilik-123', name: 'Pemilik' },
        { email: 'k@setia.id', password: 'kasir-1234', name: 'Kasir' },
      ],
      stores: [
        {
          name: 'Toko Setia',
          owner: 'o@setia.id',
          members: [{ email: 'k@setia.id', role: 'KASIR' }],
          customers: [{ kode: 'PLG00001', nama: 'Bu Ani Lestari', kode_tipe_harga: null }],
          layananPreset: [{ id: 'lam', jenis: 'JASA', nama: 'Laminating KTP', modal: 1000, hargajual: 5000 }],
        },
      ],
    });
    const pemilik = await masukApi(q, 'o@setia.id', 'pemilik-123');
    const kasir = await masukApi(q, 'k@setia.id', 'kasir-1234');
    const r = await fetch(`${q.url}/api/mobile/loyalitas`, {
      method: 'PUT',
      headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId, 'content-type': 'application/json' },
      body: JSON.stringify({ aktif: true, ambangTransaksi: 0, ambangNominal: '0', diskonPersen: 10, berlakuBarang: false, berlakuJasa: true }),
    });
    expect(r.status).toBe(200);
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, kasir);
    await bukaHalaman(page, q, '/layanan');
    await page.getByRole('button', { name: 'Laminating KTP', exact: true }).click({ timeout: 30_000 });
    await page.evaluate(() => (window as any).__kovraAkar.useServiceCartStore.getState().setPelanggan('PLG00001', 'Bu Ani Lestari'));
    const tawaran = page.getByTestId('tawaran-loyalitas-layanan');
    await expect(tawaran).toContainText('Pelanggan setia — tawarkan diskon 10%');
    await expect(tawaran).toContainText('Minta pemilik menerapkan diskon');
    await expect(page.getByTestId('terapkan-loyalitas-layanan')).toHaveCount(0);
    await expect(page.getByTestId('cart-total')).toHaveText(rp('5.000'));
    await potretChromium(page, 'layanan-setia-tanpa-hak-1280-light');
    await page.getByTestId('catat-layanan').click();
    await expect(page.getByTestId('layar-detail-layanan')).toBeVisible({ timeout: 20_000 });
    await expect.poll(async () => (await layananTercatat(q, kasir.storeId)).length, { timeout: 20_000 }).toBe(1);
    const [jual] = await layananTercatat(q, kasir.storeId);
    expect([jual.total, jual.payload.diskonPersen ?? 0, jual.payload.diskonSumber ?? null]).toEqual([5000, 0, null]);
  } finally {
    await stopQiro(q);
  }
});

test('a service sale recorded offline is sent once when the device is back online', async ({ page, demo }) => {
  test.setTimeout(90_000);
  const { q, pemilik } = demo;
  await bukaLayanan(page, q, pemilik);
  const sebelum = (await layananTercatat(q, pemilik.storeId)).length;
  await page.getByRole('button', { name: 'Laminating KTP', exact: true }).click();
  await page.context().setOffline(true);
  await page.getByTestId('catat-layanan').click();
  await expect(toast(page)).toHaveText('Transaksi layanan tercatat (offline — akan disinkronkan nanti)');
  await page.waitForTimeout(1_000);
  expect((await layananTercatat(q, pemilik.storeId)).length).toBe(sebelum);
  await page.context().setOffline(false);
  await expect.poll(async () => (await layananTercatat(q, pemilik.storeId)).length - sebelum, { timeout: 45_000 }).toBe(1);
  await page.waitForTimeout(1_500);
  expect((await layananTercatat(q, pemilik.storeId)).length - sebelum).toBe(1);
});

test('recording refuses a deducted withdrawal whose fee exceeds its principal', async ({ page, demo }) => {
  const { q, pemilik } = demo;
  await bukaLayanan(page, q, pemilik);
  await page.getByRole('button', { name: 'Tarik Tunai', exact: true }).click();
  await page.getByLabel('Nominal Pokok Tarik Tunai').fill('3000');
  await page.getByTestId('catat-layanan').click();
  await expect(toast(page)).toHaveText('"Tarik Tunai": fee melebihi nominal pokok');
  expect(await keranjangLayanan(page)).toHaveLength(1);
});

test('a long catalogue draws its further rows as it scrolls: the last tile is reached and opens', async ({ page, demo }) => {
  const { q } = demo;
  await seedQiro(q, {
    users: [{ email: 'o@gulir.id', password: 'pemilik-123', name: 'Pemilik Gulir' }],
    stores: [
      {
        name: 'Toko Gulir',
        owner: 'o@gulir.id',
        layananPreset: Array.from({ length: 150 }, (_, i) => ({ id: `g${i}`, jenis: 'JASA', nama: `Jasa Gulir ${String(i).padStart(3, '0')}`, modal: 100, hargajual: 1000 + i })),
      },
    ],
  });
  const s = await masukApi(q, 'o@gulir.id', 'pemilik-123');
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, s);
  await bukaHalaman(page, q, '/layanan');
  await expect(page.getByTestId('kartu-layanan-g0')).toBeVisible({ timeout: 30_000 });
  // Only the rows near the view are drawn.
  await expect(page.getByTestId('kartu-layanan-g149')).toHaveCount(0);
  await page.getByTestId('kartu-layanan-g0').hover();
  const akhir = page.getByTestId('kartu-layanan-g149');
  await expect
    .poll(async () => {
      if (await akhir.isVisible()) return true;
      await page.mouse.wheel(0, 700);
      return false;
    }, { timeout: 30_000 })
    .toBe(true);
  await akhir.click();
  await expect(toast(page)).toHaveText('"Jasa Gulir 149" masuk keranjang layanan');
  // The row before it is drawn too, not left blank behind the jump.
  await expect(page.getByTestId('kartu-layanan-g148')).toBeVisible();
});

test('a search widened back to the whole catalogue shows the rows in view first, the rows past the view in the next frame', async ({ page, demo }) => {
  const { q } = demo;
  await seedQiro(q, {
    users: [{ email: 'o@bertahap.id', password: 'pemilik-123', name: 'Pemilik Bertahap' }],
    stores: [
      {
        name: 'Toko Bertahap',
        owner: 'o@bertahap.id',
        layananPreset: Array.from({ length: 150 }, (_, i) => ({ id: `t${i}`, jenis: 'JASA', nama: `Jasa Tahap ${String(i).padStart(3, '0')}`, modal: 100, hargajual: 1000 + i })),
      },
    ],
  });
  const s = await masukApi(q, 'o@bertahap.id', 'pemilik-123');
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, s);
  await bukaHalaman(page, q, '/layanan');
  await expect(page.getByTestId('kartu-layanan-t0')).toBeVisible({ timeout: 30_000 });
  // The tiles drawn, and those of them wholly below the view.
  const hitung = () =>
    page.evaluate(() => {
      const k = [...document.querySelectorAll('[data-testid^="kartu-layanan-"]')];
      return { semua: k.length, bawah: k.filter((e) => e.getBoundingClientRect().top >= innerHeight).length };
    });
  // Settled, the list draws a little past the view.
  await expect.poll(async () => (await hitung()).bawah).toBeGreaterThan(0);
  const awal = await hitung();
  await page.getByTestId('cari-layanan').fill('Jasa Tahap 149');
  await expect(page.locator('[data-testid^="kartu-layanan-"]')).toHaveCount(1);
  const tahap = await page.evaluate(async () => {
    const hitung = () => {
      const k = [...document.querySelectorAll('[data-testid^="kartu-layanan-"]')];
      return { semua: k.length, bawah: k.filter((e) => e.getBoundingClientRect().top >= innerHeight).length };
    };
    const el = document.querySelector('[data-testid="cari-layanan"]') as HTMLInputElement;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(el, '');
    el.dispatchEvent(new Event('input', { bubbles: true }));
    // The keystroke's own commit, before any frame is drawn.
    const pertama = hitung();
    const bingkai = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    await bingkai();
    await bingkai();
    return { pertama, sesudah: hitung() };
  });
  expect(tahap.pertama.semua).toBeGreaterThan(1);
  expect(tahap.pertama.bawah).toBe(0);
  expect(tahap.sesudah).toEqual(awal);
  // The rows past the view are there to scroll into.
  await page.getByTestId('kartu-layanan-t0').hover();
  await page.mouse.wheel(0, 400);
  await expect(page.getByTestId(`kartu-layanan-t${awal.semua - 1}`)).toBeVisible();
});

test('a scheduled tile\'s two buttons keep the small button\'s padding around their labels at every width', async ({ page, demo }) => {
  const { q, pemilik } = demo;
  await bukaLayanan(page, q, pemilik);
  const tombol = page.locator('[data-testid^="jadwal-"], [data-testid^="keranjang-"]').filter({ visible: true });
  for (const lebar of LEBAR_POTRET) {
    await page.setViewportSize({ width: lebar, height: 900 });
    await expect(tombol.first()).toBeVisible();
    // The label's glyphs (a range over its text, not its box) against the button's edges.
    const ukur = () =>
      tombol.evaluateAll((els) =>
        els.map((b) => {
          const simpul = document.createTreeWalker(b, NodeFilter.SHOW_TEXT).nextNode()!;
          const r = document.createRange();
          r.selectNodeContents(simpul);
          const teks = r.getBoundingClientRect();
          const kotak = b.getBoundingClientRect();
          return {
            label: b.getAttribute('aria-label'),
            kiri: Math.round(teks.left - kotak.left),
            kanan: Math.round(kotak.right - teks.right),
            baris: new Set(Array.from(r.getClientRects(), (x) => Math.round(x.top))).size,
          };
        }),
      );
    await expect.poll(async () => (await ukur()).length).toBeGreaterThanOrEqual(4);
    for (const u of await ukur()) {
      expect(u.kiri, `${u.label} at ${lebar} px`).toBeGreaterThanOrEqual(12);
      expect(u.kanan, `${u.label} at ${lebar} px`).toBeGreaterThanOrEqual(12);
      expect(u.baris, `${u.label} at ${lebar} px`).toBe(1);
    }
  }
});

test('presets: managed with the right, read-only and refused by the stand-in without it', async ({ page }) => {
  test.setTimeout(90_000);
  const q = await startQiro({});
  try {
    await seedQiro(q, {
      users: [
        { email: 'o@preset.id', password: 'pemilik-123', name: 'Pemilik' },
        { email: 'k@preset.id', password: 'kasir-1234', name: 'Kasir' },
      ],
      stores: [
        {
          name: 'Toko Preset',
          owner: 'o@preset.id',
          members: [{ email: 'k@preset.id', role: 'KASIR', rights: { levels: { POS: 1 } } }],
          layananPreset: [{ jenis: 'JASA', nama: 'Cuci Motor', hargajual: 20000 }],
        },
      ],
    });
    const kasir = await masukApi(q, 'k@preset.id', 'kasir-1234');
    await page.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page, kasir);
    await bukaHalaman(page, q, '/layanan');
    await expect(page.getByRole('button', { name: 'Cuci Motor', exact: true })).toBeVisible({ timeout: 30_000 });
    await expect(page.getByTestId('buka-preset')).toHaveCount(0);
    // Typed into the address bar, the guard holds the route to the same right.
    await page.goto(`${q.url}/kasir/layanan-preset`);
    await expect(page.getByTestId('layar-preset-layanan')).toHaveCount(0, { timeout: 15_000 });
    // A page that skipped the check meets the stand-in's refusal.
    const r = await fetch(`${q.url}/api/mobile/layanan/produk`, {
      method: 'POST',
      headers: { authorization: `Bearer ${kasir.token}`, 'x-store-id': kasir.storeId, 'content-type': 'application/json' },
      body: JSON.stringify({ op: 'create', jenis: 'JASA', nama: 'Gelap', hargajual: 1000 }),
    });
    expect(r.status).toBe(403);
    expect((await r.json()).message).toBe('Anda tidak punya izin mengelola preset layanan.');

    const pemilik = await masukApi(q, 'o@preset.id', 'pemilik-123');
    const page2 = await page.context().browser()!.newPage();
    await page2.setViewportSize({ width: 1280, height: 900 });
    await pasangSesi(page2, pemilik);
    await bukaHalaman(page2, q, '/layanan-preset');
    await expect(page2.getByTestId('layar-preset-layanan')).toBeVisible();
    await page2.getByTestId('tambah-preset').click();
    await page2.getByTestId('preset-jenis-TRANSFER').click();
    await page2.getByTestId('preset-nama').fill('Transfer BRI');
    await page2.getByTestId('preset-fee').fill('5000');
    await page2.getByRole('button', { name: 'Simpan' }).click();
    await expect(page2.getByTestId('toast-pesan')).toHaveText('Preset ditambahkan.');
    await expect(page2.getByText('Transfer BRI', { exact: true })).toBeVisible();
    // The kind is fixed once saved.
    await page2.getByRole('button', { name: 'Ubah' }).last().click();
    await page2.getByTestId('preset-jenis-JASA').click();
    await expect(page2.getByTestId('preset-galat')).toHaveText('Jenis preset tidak bisa diubah.');
    await page2.close();
  } finally {
    await stopQiro(q);
  }
});

for (const tema of TEMA_POTRET)
  test(`service screens at every width, ${tema}`, async ({ page, demo }) => {
    test.setTimeout(180_000);
    const { q, pemilik } = demo;
    await bukaLayanan(page, q, pemilik, tema);
    await page.getByRole('button', { name: 'Fotokopi A4', exact: true }).click();
    await page.getByRole('button', { name: 'Tarik Tunai', exact: true }).click();
    for (const lebar of LEBAR_POTRET) {
      const nama = (x: string) => `layanan-${x}-${lebar}-${tema}`;
      await page.setViewportSize({ width: lebar, height: 900 });
      // The screen slides in again when the layout changes; the shot waits for it to settle.
      await page.waitForTimeout(1_500);
      await potretChromium(page, nama('katalog'));
      await page.getByRole('button', { name: 'Pulsa 10.000', exact: true }).click();
      await page.getByTestId('nomor-pulsa').fill('081234567890');
      await page.waitForTimeout(800);
      await potretChromium(page, nama('isi-pulsa'));
      await page.getByRole('button', { name: 'Tutup Isi Pulsa' }).click();
      if (lebar < 900) {
        await page.getByTestId('bar-keranjang-layanan').click();
        await expect(page.getByTestId('layar-keranjang-layanan')).toBeVisible();
        await page.waitForTimeout(1_200);
        await potretChromium(page, nama('keranjang'));
        await page.goBack();
        await expect(page.getByTestId('layar-layanan')).toBeVisible();
      }
    }
    await page.goto(`${q.url}/kasir/layanan-preset`);
    await expect(page.getByTestId('layar-preset-layanan')).toBeVisible({ timeout: 30_000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await page.waitForTimeout(1_500);
      await potretChromium(page, `layanan-preset-${lebar}-${tema}`);
    }
    await page.getByTestId('tambah-preset').click();
    await page.waitForTimeout(800);
    await potretChromium(page, `layanan-preset-form-1440-${tema}`);
    // A few orders of its own to show (other tests on this demo store finish and cancel theirs), under names
    // no other test looks for.
    const h = { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId, 'x-device-id': 'uji-potret', 'content-type': 'application/json' };
    const { talents } = await (await fetch(`${q.url}/api/mobile/layanan/order/manage?only=talents`, { headers: h })).json();
    for (const [i, pelanggan] of ['Bu Wati', 'Pak Dedi', 'Bu Lina'].entries())
      await fetch(`${q.url}/api/mobile/layanan/order`, {
        method: 'POST',
        headers: h,
        body: JSON.stringify({
          action: 'create-order',
          clientId: `potret-${tema}-${i}`,
          order: { produkId: null, namaLayanan: 'Servis AC', jadwal: new Date(Date.now() + (i + 1) * 86_400_000).toISOString(), pelanggan, alamat: `Jl. Melati ${i + 1}`, talentId: talents[i % talents.length].id },
        }),
      });
    await page.goto(`${q.url}/kasir/order-manage`);
    await expect(page.locator('[data-testid^="order-ORD"]').first()).toBeVisible({ timeout: 30_000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await page.waitForTimeout(1_500);
      await potretChromium(page, `layanan-order-list-${lebar}-${tema}`);
    }
    await page.goto(`${q.url}/kasir/layanan`);
    await page.getByRole('button', { name: 'Servis AC', exact: true }).click({ timeout: 30_000 });
    await expect(page.getByTestId('jadwal-order')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await page.waitForTimeout(1_200);
      await potretChromium(page, `layanan-jadwal-${lebar}-${tema}`);
    }
  });

async function orderToko(q: Qiro, s: Sesi): Promise<any[]> {
  const r = await fetch(`${q.url}/api/mobile/layanan/order/manage?status=SEMUA`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } });
  return (await r.json()).orders;
}

test('a scheduled service: the dialog checks, postpaid creates the order at once, prepaid when the sale is recorded', async ({ page, demo }) => {
  test.setTimeout(120_000);
  const { q, pemilik } = demo;
  await bukaLayanan(page, q, pemilik);
  const sebelum = (await orderToko(q, pemilik)).length;
  const kartu = page.getByRole('button', { name: 'Servis AC', exact: true });
  await kartu.click();
  const dialog = page.getByTestId('jadwal-order');
  await expect(dialog).toBeVisible();
  await dialog.getByTestId('jadwal-jam').fill('930');
  await dialog.getByTestId('jadwal-kirim').click();
  await expect(toast(page)).toHaveText('Jam harus berformat HH:MM.');
  await dialog.getByTestId('jadwal-jam').fill('9:30');
  await dialog.getByTestId('jadwal-kirim').click();
  await expect(toast(page)).toHaveText('Talent wajib dipilih untuk order berjadwal.');
  await dialog.getByTestId('talent-Rina').click();
  await dialog.getByTestId('jadwal-koordinat').fill('91, 10');
  await dialog.getByTestId('jadwal-kirim').click();
  await expect(toast(page)).toHaveText('Koordinat tidak terbaca. Tempel "lat, lng" / tautan Google Maps, pakai GPS, atau kosongkan.');
  await dialog.getByTestId('jadwal-koordinat').fill('https://maps.google.com/?q=-7.02%2C107.86');
  await dialog.getByTestId('jadwal-pelanggan').fill('Bu Sari');
  await dialog.getByTestId('jadwal-kirim').click();
  await expect(toast(page)).toHaveText(/^Order ORD\d{5} dibuat\.$/);
  await expect.poll(async () => (await orderToko(q, pemilik)).length - sebelum).toBe(1);
  const baru = (await orderToko(q, pemilik)).find((o) => o.pelanggan === 'Bu Sari');
  expect([baru.status, baru.latitude, baru.longitude, new Date(baru.jadwal).getHours(), new Date(baru.jadwal).getMinutes()]).toEqual(['DITUGASKAN', -7.02, 107.86, 9, 30]);

  // Prepaid: into the cart, the order made when the sale reaches the stand-in.
  const id = (await kartu.getAttribute('data-testid'))!.replace('kartu-layanan-', '');
  await page.getByTestId(`jadwal-${id}`).click();
  await dialog.getByTestId('talent-Dodi').click();
  await dialog.getByTestId('jadwal-pelanggan').fill('Pak Joko');
  await dialog.getByTestId('penagihan-PREPAID').click();
  await dialog.getByTestId('jadwal-kirim').click();
  await expect(toast(page)).toHaveText('"Servis AC" masuk keranjang — order dibuat saat checkout');
  expect((await keranjangLayanan(page)).map((l) => [l.nama, l.order?.pelanggan])).toEqual([['Servis AC', 'Pak Joko']]);
  await page.getByTestId('catat-layanan').click();
  await expect(page.getByTestId('layar-detail-layanan')).toBeVisible({ timeout: 20_000 });
  await expect.poll(async () => (await orderToko(q, pemilik)).find((o) => o.pelanggan === 'Pak Joko')?.sudahDitagih, { timeout: 20_000 }).toBe(true);
});

test('order management: assign another talent, charge at the counter (once), cancel', async ({ page, demo }) => {
  test.setTimeout(120_000);
  const { q, pemilik } = demo;
  const talents = (await (await fetch(`${q.url}/api/mobile/layanan/order/manage?only=talents`, { headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId } })).json()).talents;
  const rina = talents.find((t: any) => t.nama === 'Rina').id;
  const buat = async (pelanggan: string) => {
    const r = await fetch(`${q.url}/api/mobile/layanan/order`, {
      method: 'POST',
      headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId, 'x-device-id': 'uji-kelola', 'content-type': 'application/json' },
      body: JSON.stringify({ action: 'create-order', order: { namaLayanan: 'Servis AC', produkId: null, jadwal: '2026-12-18T02:00:00.000Z', pelanggan, talentId: rina } }),
    });
    expect(r.status).toBe(200);
    return (await r.json()).order;
  };
  const a = await buat('Bu Tagih');
  const b = await buat('Bu Batal');
  await page.setViewportSize({ width: 1280, height: 900 });
  await pasangSesi(page, pemilik);
  await bukaHalaman(page, q, '/order-manage');
  await expect(page.getByTestId(`order-${a.kode}`)).toBeVisible({ timeout: 30_000 });
  await page.getByTestId(`tugaskan-${a.kode}`).click();
  await page.getByTestId('pilih-Dodi').click();
  await expect(toast(page)).toHaveText('Talent ditugaskan.');
  await expect(page.getByTestId(`order-${a.kode}`)).toContainText('Dodi');
  // Without a preset price the line goes to the cart to be priced there.
  await page.getByTestId(`tagih-${a.kode}`).click();
  await expect(toast(page)).toHaveText(`${a.kode} masuk keranjang — isi harganya di keranjang`);
  await expect(page.getByTestId('layar-keranjang-layanan')).toBeVisible();
  expect((await keranjangLayanan(page)).map((l) => [l.key, l.order?.existingOrderId])).toEqual([[`tagih-${a.id}`, a.id]]);
  await page.goBack();
  await page.getByTestId(`tagih-${a.kode}`).click();
  await expect(toast(page)).toHaveText('Order ini sudah ada di keranjang.');
  await page.getByTestId(`batal-${b.kode}`).click();
  await page.getByRole('button', { name: 'Ya, batalkan' }).click();
  await expect(toast(page)).toHaveText('Order dibatalkan.');
  await expect.poll(async () => (await orderToko(q, pemilik)).find((o) => o.id === b.id)?.status).toBe('BATAL');
});

test('a talent checks in with the device position (denied, out of radius, at the address), adds an extra item, checks out and takes the payment', async ({ browser }) => {
  test.setTimeout(120_000);
  const q = await startQiro({});
  try {
    const seed = await seedQiro(q, {
      users: [
        { email: 'o@talent.id', password: 'pemilik-123', name: 'Pemilik' },
        { email: 'rina@talent.id', password: 'talent-123', name: 'Rina' },
      ],
      stores: [
        {
          name: 'Toko Talent',
          owner: 'o@talent.id',
          settings: { lokasiMode: 'ENFORCE', radiusM: 100 },
          members: [{ email: 'rina@talent.id', role: 'KASIR' }],
          layananPreset: [
            { id: 'ac', jenis: 'JASA', nama: 'Servis AC', hargajual: 150000, perluJadwal: true },
            { id: 'freon', jenis: 'JASA', nama: 'Isi Freon', hargajual: 50000 },
          ],
        },
      ],
    });
    void seed;
    const pemilik = await masukApi(q, 'o@talent.id', 'pemilik-123');
    const rina = await masukApi(q, 'rina@talent.id', 'talent-123');
    const r = await fetch(`${q.url}/api/mobile/layanan/order`, {
      method: 'POST',
      headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId, 'x-device-id': 'uji-o', 'content-type': 'application/json' },
      body: JSON.stringify({ action: 'create-order', order: { produkId: 'ac', namaLayanan: 'Servis AC', jadwal: new Date().toISOString(), talentId: rina.userId, latitude: -7.0212, longitude: 107.8601 } }),
    });
    const order = (await r.json()).order;

    const buka = async (izin: boolean, lat: number) => {
      const ctx = await browser.newContext({ permissions: izin ? ['geolocation'] : [], geolocation: { latitude: lat, longitude: 107.8601 } });
      const page = await ctx.newPage();
      await page.setViewportSize({ width: 1280, height: 900 });
      await pasangSesi(page, rina);
      await bukaHalaman(page, q, '/talent-orders');
      await expect(page.getByTestId(`order-saya-${order.kode}`)).toBeVisible({ timeout: 30_000 });
      await expect(page.getByText('Verifikasi lokasi aktif')).toBeVisible();
      return { ctx, page };
    };
    // Denied: an order with a map point needs the position.
    const tolak = await buka(false, -7.0212);
    await tolak.page.getByTestId(`checkin-${order.kode}`).click();
    await expect(toast(tolak.page)).toHaveText('Izin lokasi diperlukan untuk order ini');
    await tolak.ctx.close();
    // Granted but a kilometre away.
    const jauh = await buka(true, -7.0112);
    await jauh.page.getByTestId(`checkin-${order.kode}`).click();
    await expect(toast(jauh.page)).toHaveText('Lokasi Anda 1112 m dari alamat order (batas 100 m).');
    await jauh.ctx.close();
    // At the address.
    const dekat = await buka(true, -7.0213);
    await dekat.page.getByTestId(`checkin-${order.kode}`).click();
    await expect(toast(dekat.page)).toHaveText('Check-in tercatat.');
    await expect(dekat.page.getByTestId('sedang-mengerjakan')).toHaveText('Sedang mengerjakan · 0j 0m');
    // An extra item while the job runs: chosen from the catalogue (the scheduled service is not offered), at
    // least 1, charged with the order.
    const p = dekat.page;
    await p.getByTestId(`tambah-item-${order.kode}`).click();
    const dialog = p.getByTestId('item-order');
    await expect(dialog.getByText('Harga mengikuti katalog. Item ini ikut ditagihkan bersama order.')).toBeVisible();
    await expect(dialog.getByTestId('item-preset-ac')).toHaveCount(0);
    await dialog.getByTestId('item-kirim').click();
    await expect(toast(p)).toHaveText('Pilih layanan dari katalog.');
    await dialog.getByTestId('item-preset-freon').click();
    await dialog.getByTestId('item-qty').fill('0');
    await dialog.getByTestId('item-kirim').click();
    await expect(toast(p)).toHaveText('Jumlah minimal 1.');
    await dialog.getByTestId('item-qty').fill('2');
    await dialog.getByTestId('item-alasan').fill('Freon habis');
    await p.waitForTimeout(600);
    await potretChromium(p, 'layanan-item-order-1280-light');
    await dialog.getByTestId('item-kirim').click();
    await expect(toast(p)).toHaveText('Item ditambahkan.');
    await expect(dialog).toHaveCount(0);
    await expect(p.getByTestId(`order-saya-${order.kode}`)).toContainText('Isi Freon × 2 · 50.000');
    await p.getByTestId(`checkout-${order.kode}`).click();
    await expect(p.getByTestId('layar-selesai-order')).toBeVisible({ timeout: 20_000 });
    await expect(p.getByTestId('terima-pembayaran')).toHaveText('Terima Pembayaran 250.000');
    await p.getByTestId('terima-pembayaran').click();
    await expect(p.getByTestId('pembayaran-tercatat')).toContainText('via TUNAI');
    const sales = (await (await fetch(`${q.url}/api/_test/sales?kind=LAYANAN`)).json()).sales;
    expect(sales.map((s: any) => s.total)).toEqual([250000]);
    // In the history: paid, with its work period, and the payment opens the sale's detail.
    await p.getByRole('button', { name: 'Kembali ke Order Saya' }).click();
    await p.getByTestId('tab-riwayat').click();
    await expect(p.getByTestId(`riwayat-bayar-${order.kode}`)).toHaveText('Dibayar TUNAI · 250.000 · ketuk untuk detail struk');
    await expect(p.getByTestId(`riwayat-sesi-${order.kode}`)).toHaveText(/^\d{2}[.:]\d{2} – \d{2}[.:]\d{2} · 0 menit$/);
    await p.getByTestId(`riwayat-bayar-${order.kode}`).click();
    await expect(p.getByTestId('layar-detail-layanan')).toBeVisible({ timeout: 20_000 });
    await expect(p.getByTestId('layar-detail-layanan')).toContainText('2 layanan');
    await expect(p.getByTestId('layar-detail-layanan')).toContainText('Isi Freon');
    await dekat.ctx.close();
  } finally {
    await stopQiro(q);
  }
});
