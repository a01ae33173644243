// The selling screens' looks that a screenshot shows but nobody measures: white labels on filled controls in both
// schemes, the search field's placeholder on a phone, and where the keyboard cursor of the cashier's lists starts.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { TEMA_POTRET } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';
import { kontras, labelBerisi } from '../lib/kontras';

const PRODUK = [
  { kode: 'GULA', nama: 'Gula Pasir Curah', kategori: 'Sembako', satuan: 'kg', hargajual: 16000, hargabeli: 14000, sisa: '25.5', skalaQty: 1000 },
  { kode: 'ROTI', nama: 'Roti Bakar Cokelat', kategori: 'Makanan', satuan: 'porsi', hargajual: 15000, hargabeli: 7000, sisa: 12, prices: [{ kode_tipe: 'GROSIR', harga: 13000 }] },
  { kode: 'TEH', nama: 'Teh Melati 350 ml', kategori: 'Minuman', satuan: 'botol', hargajual: 5000, hargabeli: 3500, sisa: 48 },
];
const PELANGGAN = Array.from({ length: 30 }, (_, i) => ({ kode: `PLG${String(i + 1).padStart(2, '0')}`, nama: `Pelanggan ${i + 1}`, kode_tipe_harga: null }));

async function toko(q: Qiro): Promise<Sesi> {
  const email = `tampilan-${process.pid}-${Date.now()}@uji.id`;
  const r = await seedQiro(q, {
    users: [{ email, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `tampilan-${process.pid}-${Date.now()}`,
        owner: email,
        settings: { layananMejaMode: 'COUNTER', priceTypes: [{ kode: 'UMUM', nama: 'Umum' }, { kode: 'GROSIR', nama: 'Grosir' }] },
        products: PRODUK,
        customers: PELANGGAN,
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Maju Jaya' };
}

async function bukaKasir(page: Page, qiro: Qiro, tema: string, lebar: number) {
  await pasangSesi(page, await toko(qiro), { qiro_theme_mode: tema });
  await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, PRODUK.length);
  await expect(page.locator('[data-testid="layar-kasir"]:visible')).toBeVisible();
  await expect(page.locator('[data-testid^="produk-"]:visible').first()).toBeVisible();
}

// A weighed line (its tile badge reads "1,5"), a take-away order (the chosen chip is filled) and a customer.
const isiKeranjang = (page: Page) =>
  page.evaluate(() => {
    const s = (window as any).__kovraAkar.useCartStore.getState();
    s.clearCart();
    s.addItem({ kode: 'GULA', nama: 'Gula Pasir Curah', harga: 16000, hargabeli: 14000, sisa: 25500, skalaQty: 1000, satuan: 'kg' });
    s.updateQty({ kode: 'GULA' }, 1500);
    s.addItem({ kode: 'ROTI', nama: 'Roti Bakar Cokelat', harga: 15000, hargabeli: 7000, sisa: 12, skalaQty: 1, satuan: 'porsi' });
    s.setJenisOrder('TAKEAWAY');
    s.setCustomer('PLG17', 'Pelanggan 17');
  });

interface Kasus {
  layar: string;
  lebar: number;
  buka: (page: Page, qiro: Qiro, tema: string) => Promise<void>;
  /** White labels that must be on the screen (each one measured against its fill). */
  putih: string[];
  /** Other filled controls, by test id: their label against their own fill. */
  lain?: string[];
  /** Filled controls that carry a white glyph instead of a label, by accessibility label: the fill against white. */
  glif?: string[];
}

const KASUS: Kasus[] = [
  {
    layar: 'cashier with a cart on a phone',
    lebar: 390,
    buka: async (page, qiro, tema) => {
      await bukaKasir(page, qiro, tema, 390);
      await isiKeranjang(page);
      await expect(page.getByTestId('cart-bar')).toBeInViewport();
    },
    // The cart bar, the cashier tab's count, a tile's count.
    putih: ['Keranjang', '3', '1,5'],
    lain: ['cart-bar-jumlah'],
    glif: ['Beranda'],
  },
  {
    layar: 'cashier with its cart panel',
    lebar: 1440,
    buka: async (page, qiro, tema) => {
      await bukaKasir(page, qiro, tema, 1440);
      await isiKeranjang(page);
      await expect(page.getByTestId('panel-keranjang')).toContainText('Bawa pulang');
    },
    // The chosen order type (a chip), the panel's action, a tile's count.
    putih: ['Bawa pulang', 'Lanjut ke Pembayaran', '1,5', '1'],
  },
  {
    layar: 'payment on a phone',
    lebar: 390,
    buka: async (page, qiro, tema) => {
      await bukaKasir(page, qiro, tema, 390);
      await isiKeranjang(page);
      await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/payment'));
      await expect(page.locator('[data-testid="layar-pembayaran"]:visible')).toBeVisible();
      await page.getByRole('radio', { name: /Uang pas/ }).click();
    },
    // The chosen method and quick amount (chips), the pay button.
    putih: ['TUNAI', 'Uang Pas', 'Bayar & Simpan'],
  },
  {
    layar: 'kit gallery',
    lebar: 1280,
    buka: async (page, qiro, tema) => {
      await page.addInitScript((t) => {
        localStorage.setItem('kovra_uji', '1');
        localStorage.setItem('qiro_theme_mode', t);
      }, tema);
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.goto(`${qiro.url}/kasir/__kit?bagian=dasar`);
      await expect(page.locator('[data-testid^="galeri-"]').first()).toBeVisible();
      await page.getByRole('radio', { name: 'Semua' }).scrollIntoViewIfNeeded();
    },
    // The chosen chip, a chip's red count.
    putih: ['Semua', '3'],
  },
  {
    layar: 'sign-in with Google offered',
    lebar: 390,
    buka: async (page, qiro, tema) => {
      await page.addInitScript((t) => {
        localStorage.setItem('qiro_onboarding_done', '1');
        localStorage.setItem('qiro_theme_mode', t);
        (window as any).shellBridge = { invoke: (cmd: string) => (cmd === 'google_tersedia' ? Promise.resolve(true) : Promise.reject('unknown')) };
      }, tema);
      await page.setViewportSize({ width: 390, height: 844 });
      await page.goto(`${qiro.url}/kasir/`);
      await expect(page.getByRole('button', { name: 'Masuk dengan Google' })).toBeVisible();
    },
    putih: ['Masuk dengan Google'],
  },
];

for (const tema of TEMA_POTRET)
  for (const k of KASUS)
    test(`${k.layar}, ${tema}: every white label and glyph stands out from its fill`, async ({ page, qiro }) => {
      await k.buka(page, qiro, tema);
      await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(tema === 'dark');
      await page.waitForTimeout(400);
      const label = await labelBerisi(page, { putihSaja: true });
      for (const t of k.putih) expect(label.map((l) => l.teks), `white label "${t}"`).toContain(t);
      // Every white label on the screen, not only the named ones: the light scheme's brand fill under white
      // text (3.8:1) is the floor.
      for (const l of label) expect(kontras(l.isi, l.warna), `"${l.teks}": ${l.warna} on ${l.isi}`).toBeGreaterThanOrEqual(3.7);
      for (const id of k.lain ?? []) {
        const [l] = await labelBerisi(page, { dalam: `[data-testid="${id}"]` });
        expect(l, id).toBeTruthy();
        expect(kontras(l!.isi, l!.warna), `${id}: ${l!.warna} on ${l!.isi}`).toBeGreaterThanOrEqual(3.7);
      }
      for (const nama of k.glif ?? []) {
        const isi = await page.locator(`[aria-label="${nama}"]:visible`).first().evaluate((el) => getComputedStyle(el).backgroundColor);
        expect(kontras(isi, 'rgb(255, 255, 255)'), `${nama}: white on ${isi}`).toBeGreaterThanOrEqual(3.7);
      }
    });

test('on a phone the search field shows its whole placeholder', async ({ page, qiro }) => {
  await bukaKasir(page, qiro, 'dark', 390);
  const cari = page.locator('[data-testid="cari-kasir"]:visible');
  await expect(cari).toHaveAttribute('placeholder', 'Cari barang atau scan barcode…');
  const muat = () =>
    cari.evaluate((el: HTMLInputElement) => {
      const g = getComputedStyle(el);
      const c = document.createElement('canvas').getContext('2d')!;
      c.font = `${g.fontWeight} ${g.fontSize} ${g.fontFamily}`;
      const ruang = el.clientWidth - parseFloat(g.paddingLeft) - parseFloat(g.paddingRight);
      return { teks: Math.ceil(c.measureText(el.placeholder).width), ruang };
    });
  const m = await muat();
  expect(m.teks, JSON.stringify(m)).toBeLessThanOrEqual(m.ruang);
  // The category button then shows its icon only; a chosen category shows its name.
  await expect(page.getByTestId('tombol-kategori')).toHaveText('');
  await page.getByTestId('tombol-kategori').click();
  await page.getByRole('dialog', { name: 'Pilih Kategori' }).getByText('Sembako', { exact: true }).click();
  await expect(page.getByTestId('tombol-kategori')).toHaveText('Sembako');
  await expect(page.getByTestId('tombol-kategori')).toBeInViewport({ ratio: 1 });
});

test('the customer list opens with its cursor on the chosen customer; Enter keeps that customer', async ({ page, qiro }) => {
  await bukaKasir(page, qiro, 'light', 1280);
  await isiKeranjang(page);
  const panel = page.getByTestId('panel-keranjang');
  const sheet = page.getByTestId('sheet-pelanggan');
  const sorot = sheet.locator('[role="option"][aria-selected="true"]');
  await panel.getByTestId('pilih-pelanggan').click();
  await expect(sorot).toHaveCount(1);
  await expect(sorot).toHaveAttribute('aria-label', /^Pelanggan 17, PLG17/);
  // Far down the list, the row is brought into sight.
  await expect(sheet.getByTestId('pelanggan-PLG17')).toBeInViewport();
  await page.keyboard.press('Enter');
  await expect(sheet).toHaveCount(0);
  expect(await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().customerId)).toBe('PLG17');
  // A search starts the cursor over at the first row; without a chosen customer it stands on "Pelanggan Umum".
  await panel.getByTestId('pilih-pelanggan').click();
  await page.keyboard.type('PLG05');
  await expect(sheet.getByTestId('pelanggan-PLG17')).toHaveCount(0);
  await expect(sorot).toHaveAttribute('aria-label', /^Pelanggan Umum/);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(sheet).toHaveCount(0);
  expect(await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().customerId)).toBe('PLG05');
  await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().setCustomer(null, null));
  await panel.getByTestId('pilih-pelanggan').click();
  await expect(sheet.getByTestId('pelanggan-PLG01')).toBeVisible();
  await expect(sorot).toHaveAttribute('aria-label', /^Pelanggan Umum/);
});

// The other lists of the selling screens: opened and answered with Enter at once, they keep what was chosen.
const PILIHAN: { daftar: string; sheet: string; pilih: (page: Page) => Promise<void>; buka: (page: Page) => Promise<void>; tunggu: string; tetap: (page: Page) => Promise<void> }[] = [
  {
    daftar: 'category list',
    sheet: 'sheet-kategori',
    pilih: async (page) => {
      await page.getByTestId('tombol-kategori').click();
      await page.getByRole('dialog', { name: 'Pilih Kategori' }).getByText('Makanan', { exact: true }).click();
      await expect(page.getByTestId('tombol-kategori')).toHaveText('Makanan');
    },
    buka: (page) => page.getByTestId('tombol-kategori').click(),
    tunggu: 'Minuman',
    tetap: async (page) => {
      await expect(page.getByTestId('tombol-kategori')).toHaveText('Makanan');
      const tile = page.locator('[data-testid^="produk-"]:visible');
      await expect(tile).toHaveCount(1);
      // A word typed then is searched within the kept category.
      await page.getByTestId('cari-kasir').fill('melati');
      await expect(tile).toHaveCount(0);
      await page.getByTestId('cari-kasir').fill('roti');
      await expect(tile).toHaveAttribute('data-testid', 'produk-ROTI');
    },
  },
  {
    daftar: 'price types of a cart line',
    sheet: 'sheet-tipe-harga',
    pilih: async (page) => {
      await page.evaluate(() => {
        const s = (window as any).__kovraAkar.useCartStore.getState();
        s.clearCart();
        s.addItem({ kode: 'ROTI', nama: 'Roti Bakar Cokelat', harga: 15000, hargabeli: 7000, sisa: 12, skalaQty: 1, satuan: 'porsi' });
      });
      await page.getByRole('button', { name: 'Tipe harga Roti Bakar Cokelat: Umum' }).click();
      await page.getByRole('option', { name: /^Grosir/ }).click();
      await expect(page.getByRole('button', { name: 'Tipe harga Roti Bakar Cokelat: Grosir' })).toBeVisible();
    },
    buka: (page) => page.getByRole('button', { name: 'Tipe harga Roti Bakar Cokelat: Grosir' }).click(),
    tunggu: 'Grosir, 13000',
    tetap: async (page) => {
      const l = await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().items[0]);
      expect([l.priceType, l.harga, l.hargaAsli]).toEqual(['GROSIR', 13000, 15000]);
    },
  },
];
for (const k of PILIHAN)
  test(`the ${k.daftar} opens with its cursor on the current choice; Enter keeps it`, async ({ page, qiro }) => {
    await bukaKasir(page, qiro, 'light', 1280);
    await k.pilih(page);
    const sheet = page.getByTestId(k.sheet);
    await expect(sheet).toHaveCount(0);
    await k.buka(page);
    await expect(sheet.getByRole('option', { name: k.tunggu, exact: true })).toBeVisible();
    await page.keyboard.press('Enter');
    await expect(sheet).toHaveCount(0);
    await k.tetap(page);
  });
