// The frame's keys in Chromium against the stand-in: the shortcut help, the command palette with its four
// sources, screen keys muted under the palette, F2 and Alt+digits, push-to-talk; screenshots of palette and help.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, keranjang, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

const PRODUK = [
  { kode: 'INS01', nama: 'INSTAMI', kategori: 'Sembako', satuan: 'bungkus', hargajual: 3500, hargabeli: 2800, sisa: 12 },
  { kode: 'KOPI', nama: 'Kopi Susu Gula Aren', kategori: 'Minuman', satuan: 'gelas', hargajual: 18000, hargabeli: 9000, sisa: 80 },
  { kode: 'TEH', nama: 'Teh Melati 350 ml', kategori: 'Minuman', satuan: 'botol', hargajual: 5000, hargabeli: 3500, sisa: 48 },
  { kode: 'GULA', nama: 'Gula Pasir Curah', kategori: 'Sembako', satuan: 'kg', hargajual: 16000, hargabeli: 14000, sisa: '25.5', skalaQty: 1000 },
];

let nomor = 0;
async function toko(q: Qiro, settings: Record<string, unknown> = {}): Promise<Sesi> {
  nomor++;
  const email = `pintasan-${process.pid}-${nomor}-${Date.now()}@uji.id`;
  const r = await seedQiro(q, {
    users: [{ email, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Maju Jaya', slug: `pintasan-${process.pid}-${nomor}-${Date.now()}`, owner: email, settings: { layananMejaMode: 'COUNTER', ...settings }, products: PRODUK }],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Maju Jaya' };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const palet = (page: Page) => page.getByRole('dialog', { name: 'Palet perintah' });
const barisPalet = (page: Page) => palet(page).locator('[data-testid^="palet-baris-"]');

async function buka(page: Page, q: Qiro, s: Sesi, path = '/', lebar = 1280) {
  await page.setViewportSize({ width: lebar, height: 860 });
  await pasangSesi(page, s);
  await bukaHalaman(page, q, path);
  // The frame's first screen, then its catalogue: the local data is claimed for the store before the pull.
  await expect(page.locator('[data-testid^="layar-"]:visible').first()).toBeVisible();
  await tungguKatalog(page, PRODUK.length);
  // The first pulls of a fresh device can empty and refill the table: wait until it holds still.
  let tetap = 0;
  while (tetap < 3) {
    await page.waitForTimeout(200);
    tetap = (await page.evaluate(() => (window as any).__kovraAkar.db.getProductCount())) >= PRODUK.length ? tetap + 1 : 0;
  }
}

async function keRute(page: Page, rute: string) {
  await page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);
}

test('"?" in a field types; F1 opens the shortcut help, which Escape, F1 and "?" close', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await buka(page, qiro, s, '/kasir');
  const cari = page.getByTestId('cari-kasir');
  await expect(cari).toBeFocused();
  await page.keyboard.type('a?b');
  await expect(cari).toHaveValue('a?b');
  await expect(page.getByRole('dialog', { name: 'Pintasan keyboard' })).toHaveCount(0);
  await page.keyboard.press('F1');
  const bantuan = page.getByRole('dialog', { name: 'Pintasan keyboard' });
  await expect(bantuan).toBeVisible();
  await expect(bantuan).toContainText('Esc tutup');
  await expect(bantuan).toContainText('Batalkan perintah suara — tidak ada yang dikirim');
  await expect(bantuan.getByText('Ctrl+Spasi', { exact: true })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(bantuan).toHaveCount(0);
  // "?" away from a field opens it; "?" closes it again.
  await page.locator('body').click({ position: { x: 5, y: 400 } });
  await page.keyboard.press('Shift+?');
  await expect(bantuan).toBeVisible();
  await page.keyboard.press('Shift+?');
  await expect(bantuan).toHaveCount(0);
});

test('Ctrl+K: 12 rows with "Beranda" first, again changes nothing, Escape closes; F9 and F8 behind it do nothing', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const s = await toko(qiro);
  await buka(page, qiro, s, '/kasir');
  await page.keyboard.press('Control+k');
  await expect(palet(page)).toBeVisible();
  await expect(page.getByTestId('palet-cari')).toBeFocused();
  await expect(barisPalet(page)).toHaveCount(12);
  await expect(barisPalet(page).first().getByTestId('palet-label')).toHaveText('Beranda');
  await expect(page.getByTestId('palet-cari')).toHaveAttribute('placeholder', 'Cari menu, aksi, barang, layanan…');
  await page.keyboard.press('Control+k');
  await expect(palet(page)).toHaveCount(1);
  await expect(barisPalet(page)).toHaveCount(12);
  await expect(page.getByTestId('palet-cari')).toBeFocused();
  // Arrows move a wrapping highlight.
  await page.keyboard.press('ArrowUp');
  await expect(barisPalet(page).nth(11)).toHaveAttribute('aria-selected', 'true');
  await page.keyboard.press('ArrowDown');
  await expect(barisPalet(page).nth(0)).toHaveAttribute('aria-selected', 'true');
  await page.keyboard.press('Escape');
  await expect(palet(page)).toHaveCount(0);

  // A full cart: F8 under the palette leaves the last line.
  await tampak(page, 'produk-KOPI').click();
  await tampak(page, 'produk-TEH').click();
  await expect.poll(async () => (await keranjang(page)).length).toBe(2);
  await page.keyboard.press('Control+k');
  await expect(palet(page)).toBeVisible();
  await page.keyboard.press('F8');
  await page.keyboard.press('F4');
  await page.waitForTimeout(300);
  expect((await keranjang(page)).map((l) => l.kode)).toEqual(['KOPI', 'TEH']);
  await expect(tampak(page, 'layar-kasir')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(palet(page)).toHaveCount(0);
  // Without the palette F8 does delete the last line: the key itself works.
  await page.keyboard.press('F8');
  await expect.poll(async () => (await keranjang(page)).map((l) => l.kode)).toEqual(['KOPI']);

  // On payment: F9 under the palette pays nothing; without it, it pays.
  await page.keyboard.press('F4');
  await expect(tampak(page, 'layar-pembayaran')).toBeVisible();
  await page.getByLabel('Jumlah bayar').press('Enter');
  await page.keyboard.press('Control+k');
  await expect(palet(page)).toBeVisible();
  await page.keyboard.press('F9');
  await page.keyboard.press('Control+s');
  await page.waitForTimeout(500);
  // The payment screen builds its success dialog ahead, hidden: none may show, and no sale is stored.
  await expect(page.getByTestId('dialog-sukses')).toBeHidden();
  await expect(page.getByRole('dialog', { name: 'Transaksi Berhasil' })).toHaveCount(0);
  expect(await page.evaluate(() => (window as any).__kovraAkar.db.getAllTransactions({}))).toHaveLength(0);
  await page.keyboard.press('Escape');
  await expect(palet(page)).toHaveCount(0);
  await page.keyboard.press('F9');
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
});

test('"in" finds the product in the local catalogue; Enter opens the cashier on it and Enter there adds it; a menu opens by Enter', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await buka(page, qiro, s, '/');
  await expect(tampak(page, 'layar-beranda')).toBeVisible();
  await page.keyboard.press('Control+k');
  await expect(page.getByTestId('palet-cari')).toBeFocused();
  await page.keyboard.type('in');
  const barang = barisPalet(page).filter({ hasText: 'INSTAMI' });
  await expect(barang).toHaveCount(1);
  await expect(barang.getByTestId('palet-petunjuk')).toHaveText('INS01 · stok 12');
  await expect(barang).toContainText('Barang');
  // Commands first: the product row is the first "Barang" row; walk to it by keys.
  const semua = await barisPalet(page).allTextContents();
  const i = semua.findIndex((t) => t.includes('INSTAMI'));
  for (let n = 0; n < i; n++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(palet(page)).toHaveCount(0);
  // The cashier takes the code as its search text (with the focus); Enter there adds the product.
  await expect(tampak(page, 'layar-kasir')).toBeVisible();
  await expect(page.getByTestId('cari-kasir')).toHaveValue('INS01');
  await expect(page.getByTestId('cari-kasir')).toBeFocused();
  await page.keyboard.press('Enter');
  await expect.poll(async () => (await keranjang(page)).map((l) => [l.kode, l.qty])).toEqual([['INS01', 1]]);

  // A command: "kas" ranks Kasir first; Enter opens it.
  await keRute(page, '/(app)/');
  await expect(tampak(page, 'layar-beranda')).toBeVisible();
  await page.keyboard.press('Control+k');
  await page.keyboard.type('riwa');
  await expect(barisPalet(page).first().getByTestId('palet-label')).toHaveText('Riwayat');
  await page.keyboard.press('Enter');
  await expect(tampak(page, 'layar-riwayat')).toBeVisible();
  await page.keyboard.press('Control+k');
  await page.keyboard.type('zzzz');
  await expect(palet(page).getByTestId('palet-kosong')).toHaveText('Tidak ada yang cocok');
});

test('services and tables: rows from their endpoints (answers mocked), parts the board lacks left out', async ({ page, qiro }) => {
  // The services and table-service routes belong to other parts of the stand-in: their answers are given here.
  await page.route('**/api/mobile/layanan/produk', (r) =>
    r.fulfill({ json: { produk: [{ id: 1, jenis: 'JASA', nama: 'Servis AC', hargajual: 150000, perluJadwal: true }, { id: 2, jenis: 'PULSA', nama: 'Pulsa 10rb' }] } }),
  );
  await page.route('**/api/mobile/pos/meja/papan**', (r) =>
    r.fulfill({
      json: {
        papan: {
          berubah: true,
          versi: 3,
          area: [],
          meja: [
            { id: 'm1', kode: 'A1', areaId: null, pesanan: { id: 'o1', kode: 'B001', subtotal: 45000 } },
            { id: 'm2', kode: 'A2', areaId: null, pesanan: null },
          ],
          tanpaMeja: [{ id: 'o7', kode: 'B007', label: 'Pak Budi' }],
        },
      },
    }),
  );
  const s = await toko(qiro, { layananMejaMode: 'MEJA' });
  await buka(page, qiro, s, '/');
  await page.keyboard.press('Control+k');
  await expect(page.getByTestId('palet-cari')).toHaveAttribute('placeholder', 'Cari menu, aksi, barang, layanan, meja…');
  await page.keyboard.type('a');
  await expect(barisPalet(page).filter({ hasText: 'Meja A1' }).getByTestId('palet-petunjuk')).toHaveText('B001 · Rp 45.000');
  await expect(barisPalet(page).filter({ hasText: 'Meja A2' }).getByTestId('palet-petunjuk')).toHaveText('Kosong');
  await page.keyboard.type('c');
  await expect(barisPalet(page).filter({ hasText: 'Servis AC' }).getByTestId('palet-petunjuk')).toHaveText('Jasa · Rp 150.000 · berjadwal');
  await page.getByTestId('palet-cari').fill('b00');
  await expect(barisPalet(page).filter({ hasText: 'Pak Budi (B007)' }).getByTestId('palet-petunjuk')).toHaveText('Tanpa meja');
  for (const t of await barisPalet(page).allTextContents()) expect(t).not.toMatch(/undefined|NaN/);
});

test('F2 opens the cashier; Alt+3 opens the third module of this user\'s rail', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await buka(page, qiro, s, '/');
  await expect(tampak(page, 'layar-beranda')).toBeVisible();
  await page.keyboard.press('F2');
  await expect(tampak(page, 'layar-kasir')).toBeVisible();
  const rail = await page.locator('[data-testid^="rail-"]:visible').evaluateAll((els) => els.map((e) => e.getAttribute('data-testid')!.slice(5)).filter((k) => k !== 'pengaturan'));
  expect(rail.length).toBeGreaterThanOrEqual(3);
  await page.keyboard.press('Alt+3');
  await expect.poll(() => page.evaluate(() => new URLSearchParams(location.search).get('m'))).toBe(rail[2]);
  await expect.poll(() => page.evaluate(() => location.pathname)).toBe('/kasir/module');
});

test('push-to-talk: held 300 ms one trigger, 500 ms two; a tap then a Space typed in a field 2 s later stays one', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await buka(page, qiro, s, '/kasir');
  await page.evaluate(() => {
    const w = window as any;
    w.__panggilSuara = 0;
    let dengar = false;
    w.__kovraAkar.daftarPemicuSuara({
      picu: () => {
        w.__panggilSuara++;
        dengar = !dengar;
      },
      batal: () => {
        dengar = false;
      },
      mendengar: () => dengar,
    });
  });
  const panggilan = () => page.evaluate(() => (window as any).__panggilSuara as number);
  const reset = () => page.evaluate(() => ((window as any).__panggilSuara = 0));
  const cari = page.getByTestId('cari-kasir');
  await page.keyboard.down('Control');
  await page.keyboard.down(' ');
  await page.waitForTimeout(300);
  await page.keyboard.up(' ');
  await page.keyboard.up('Control');
  expect(await panggilan()).toBe(1);
  // The second press of a tap sends: reset and start over from "not listening".
  await page.keyboard.press('Control+ ');
  await reset();

  await page.keyboard.down('Control');
  await page.keyboard.down(' ');
  await page.waitForTimeout(500);
  await page.keyboard.up(' ');
  await page.keyboard.up('Control');
  expect(await panggilan()).toBe(2);
  await reset();

  await page.keyboard.press('Control+ ');
  await page.waitForTimeout(2_000);
  await cari.fill('');
  await cari.focus();
  await page.keyboard.type('teh manis');
  expect(await panggilan()).toBe(1);
  await expect(cari).toHaveValue('teh manis');
});

for (const tema of TEMA_POTRET)
  test(`palette and shortcut help at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(180_000);
    await page.route('**/api/mobile/layanan/produk', (r) => r.fulfill({ json: { produk: [{ id: 1, jenis: 'JASA', nama: 'Cuci Karpet', hargajual: 35000 }] } }));
    await page.route('**/api/mobile/pos/meja/papan**', (r) =>
      r.fulfill({ json: { papan: { meja: [{ id: 'm1', kode: 'KA1', pesanan: { id: 'o1', kode: 'B011', subtotal: 27000 } }], tanpaMeja: [] } } }),
    );
    const s = await toko(qiro, { layananMejaMode: 'MEJA' });
    await pasangSesi(page, s, { qiro_theme_mode: tema });
    await page.setViewportSize({ width: 1280, height: 860 });
    await bukaHalaman(page, qiro, '/');
    await tungguKatalog(page, PRODUK.length);
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      const nama = (x: string) => `pintasan-${x}-${lebar}-${tema}`;
      await page.keyboard.press('Control+k');
      await expect(palet(page)).toBeVisible();
      await page.waitForTimeout(400);
      await potretChromium(page, nama('palet-kosong'));
      // "ka" reaches every source: menus (Kasir, Kategori), the service, the table and a product (Kopi …).
      await page.keyboard.type('ka');
      await expect(barisPalet(page).filter({ hasText: 'Meja KA1' })).toHaveCount(1);
      await expect(barisPalet(page).filter({ hasText: 'Cuci Karpet' })).toHaveCount(1);
      await expect(barisPalet(page).filter({ hasText: 'Kopi Susu Gula Aren' })).toHaveCount(1);
      await page.waitForTimeout(300);
      await potretChromium(page, nama('palet-sumber'));
      await page.keyboard.press('Escape');
      await expect(palet(page)).toHaveCount(0);
      await page.keyboard.press('F1');
      await expect(page.getByRole('dialog', { name: 'Pintasan keyboard' })).toBeVisible();
      await page.waitForTimeout(400);
      await potretChromium(page, nama('bantuan'));
      await page.keyboard.press('Escape');
      await expect(page.getByRole('dialog', { name: 'Pintasan keyboard' })).toHaveCount(0);
    }
  });
