// Screenshots of the selling screens for review (Chromium): the cashier empty and with a full cart, its
// sheets, the cart, payment and history, at every review width, light and dark.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

const OPSI = {
  grup: [
    { id: 'gula', nama: 'Level Gula', tipe: 'SATU', wajib: true, items: [{ id: 'gula-normal', nama: 'Normal' }, { id: 'gula-kurang', nama: 'Kurang manis' }] },
    {
      id: 'tambahan',
      nama: 'Tambahan',
      tipe: 'BANYAK',
      maks: 2,
      items: [{ id: 'shot', nama: 'Extra shot', kodeBarang: 'ESP', harga: 5000, hargabeli: 2000 }, { id: 'es', nama: 'Es sedikit' }],
    },
  ],
  tempel: { KOPI: ['gula', 'tambahan'] },
};

const PRODUK = [
  { kode: 'KOPI', nama: 'Kopi Susu Gula Aren', kategori: 'Minuman', satuan: 'gelas', hargajual: 18000, hargabeli: 9000, sisa: 80 },
  { kode: 'ESP', nama: 'Extra Shot Espresso', kategori: 'Tambahan', satuan: 'shot', hargajual: 5000, hargabeli: 2000, sisa: 200 },
  { kode: 'GULA', nama: 'Gula Pasir Curah', kategori: 'Sembako', satuan: 'kg', hargajual: 16000, hargabeli: 14000, sisa: '25.5', skalaQty: 1000 },
  { kode: 'MIE', nama: 'Mi Goreng Instan', kategori: 'Sembako', satuan: 'bungkus', hargajual: 3500, hargabeli: 2800, sisa: 300, units: [{ namaSatuan: 'dus', qtyDasar: 40, hargaJual: 130000 }] },
  { kode: 'ROTI', nama: 'Roti Bakar Cokelat', kategori: 'Makanan', satuan: 'porsi', hargajual: 15000, hargabeli: 7000, sisa: 12 },
  { kode: 'AIR', nama: 'Air Mineral 600 ml', kategori: 'Minuman', satuan: 'botol', hargajual: 4000, hargabeli: 2500, sisa: 0 },
  { kode: 'TEH', nama: 'Teh Melati 350 ml', kategori: 'Minuman', satuan: 'botol', hargajual: 5000, hargabeli: 3500, sisa: 48 },
  { kode: 'SABUN', nama: 'Sabun Mandi 85 g', kategori: 'Kebersihan', satuan: 'pcs', hargajual: 4500, hargabeli: 3200, sisa: 60 },
  { kode: 'KECAP', nama: 'Kecap Manis 275 ml', kategori: 'Sembako', satuan: 'botol', hargajual: 12500, hargabeli: 9800, sisa: 24 },
  { kode: 'BERAS', nama: 'Beras Pandan Wangi Curah', kategori: 'Sembako', satuan: 'kg', hargajual: 15500, hargabeli: 13000, sisa: '120', skalaQty: 1000 },
];

async function toko(q: Qiro): Promise<Sesi> {
  const email = `potret-${process.pid}-${Date.now()}@uji.id`;
  const r = await seedQiro(q, {
    users: [{ email, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `potret-${process.pid}-${Date.now()}`,
        owner: email,
        settings: { opsi: OPSI, pajakppn: 11, layananMejaMode: 'COUNTER', qris: { url: '/resources/image?src=tidak-ada', label: 'QRIS Toko' } },
        products: PRODUK,
        customers: [{ kode: 'PLG1', nama: 'Bu Ani Lestari', kode_tipe_harga: null }],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Maju Jaya' };
}

const reda = (page: Page) => page.waitForTimeout(1_200);
const akar = (page: Page, js: string) => page.evaluate(js);
// Screens of the tab navigator stay mounted out of sight: only the one shown counts.
const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);

async function isiKeranjang(page: Page) {
  await akar(
    page,
    `(() => { const s = window.__kovraAkar.useCartStore.getState(); s.clearCart();
      s.addItem({ kode: 'KOPI', nama: 'Kopi Susu Gula Aren', harga: 18000, hargabeli: 9000, sisa: 80, skalaQty: 1, satuan: 'gelas',
        opsi: [{ itemId: 'gula-kurang', grupId: 'gula', grupNama: 'Level Gula', nama: 'Kurang manis', qty: 1, kodeBarang: null, namaBarang: null, harga: 0, hargabeli: 0 },
               { itemId: 'shot', grupId: 'tambahan', grupNama: 'Tambahan', nama: 'Extra shot', qty: 1, kodeBarang: 'ESP', namaBarang: 'Extra Shot Espresso', harga: 5000, hargabeli: 2000 }] });
      s.addItem({ kode: 'GULA', nama: 'Gula Pasir Curah', harga: 16000, hargabeli: 14000, sisa: 25500, skalaQty: 1000, satuan: 'kg' });
      s.updateQty({ kode: 'GULA' }, 1500);
      s.addItem({ kode: 'MIE', nama: 'Mi Goreng Instan', harga: 130000, hargabeli: 112000, sisa: 7, skalaQty: 1, satuan: 'dus', unitName: 'dus', unitQtyDasar: 40 });
      s.addItem({ kode: 'ROTI', nama: 'Roti Bakar Cokelat', harga: 15000, hargabeli: 7000, sisa: 12, skalaQty: 1, satuan: 'porsi' });
      s.addItem({ kode: 'ROTI', nama: 'Roti Bakar Cokelat', harga: 15000, hargabeli: 7000, sisa: 12, skalaQty: 1, satuan: 'porsi' });
      s.setCustomer('PLG1', 'Bu Ani Lestari'); s.setJenisOrder('TAKEAWAY'); s.setMejaLabel('Bu Ani'); s.setGlobalDiskon(5, 0); s.setPajak(11);
    })()`,
  );
}

const sebentar = (page: Page) => page.waitForTimeout(400);
/** The scroll offsets inside a screen: none when it shows its top. */
const digulir = (page: Page, id: string) =>
  page.evaluate((id) => {
    const akar = document.querySelector(`[data-testid="${id}"]`);
    return akar ? [...akar.querySelectorAll<HTMLElement>('*')].map((e) => e.scrollTop).filter((t) => t > 0) : ['no screen'];
  }, id);

for (const tema of TEMA_POTRET)
  test(`selling screens at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(240_000);
    const sesi = await toko(qiro);
    await pasangSesi(page, sesi, { qiro_theme_mode: tema });
    await page.setViewportSize({ width: 1280, height: 860 });
    await bukaHalaman(page, qiro, '/kasir');
    await tungguKatalog(page, PRODUK.length);
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      const nama = (layar: string) => `jual-${layar}-${lebar}-${tema}`;
      await akar(page, `window.__kovraAkar.useCartStore.getState().clearCart(); window.__kovraAkar.router.navigate('/(app)/kasir')`);
      await expect(page.getByTestId('layar-kasir')).toBeVisible();
      await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible();
      await reda(page);
      await potretChromium(page, nama('kasir-kosong'));

      await isiKeranjang(page);
      await sebentar(page);
      await potretChromium(page, nama('kasir-isi'));

      await tampak(page, 'produk-KOPI').click();
      await expect(page.getByTestId('sheet-opsi')).toBeVisible();
      await tampak(page, 'opsi-gula-normal').click();
      await sebentar(page);
      await potretChromium(page, nama('sheet-opsi'));
      await page.getByRole('button', { name: 'Tutup Kopi Susu Gula Aren' }).click();

      await tampak(page, 'produk-MIE').click();
      await expect(page.getByTestId('sheet-satuan')).toBeVisible();
      await sebentar(page);
      await potretChromium(page, nama('sheet-satuan'));
      await page.getByRole('button', { name: 'Tutup Pilih Satuan' }).click();

      if (lebar < 840) {
        await tampak(page, 'cart-bar').click();
        await expect(page.getByTestId('layar-keranjang')).toBeVisible();
        await reda(page);
        await potretChromium(page, nama('keranjang'));
      }
      const keranjang = page.getByTestId(lebar < 840 ? 'layar-keranjang' : 'panel-keranjang');
      await keranjang.getByTestId('pilih-pelanggan').click();
      await expect(page.getByTestId('sheet-pelanggan')).toBeVisible();
      await sebentar(page);
      await potretChromium(page, nama('sheet-pelanggan'));
      await page.getByRole('button', { name: 'Tutup Pilih Pelanggan' }).click();

      await keranjang.getByTestId('lanjut-bayar').click();
      await expect(page.getByTestId('layar-pembayaran')).toBeVisible();
      // A press while the screen still slides in misses its chip, and Playwright's retry scrolls the screen to
      // find it: the shot would then show the screen scrolled, which no cashier sees.
      await reda(page);
      await page.getByRole('radio', { name: /Uang pas/ }).click();
      await reda(page);
      expect(await digulir(page, 'layar-pembayaran'), 'the payment screen stays at its top').toEqual([]);
      await potretChromium(page, nama('pembayaran'));
      await tampak(page, 'bayar-simpan').click();
      await expect(page.getByTestId('dialog-sukses')).toBeVisible();
      await sebentar(page);
      await potretChromium(page, nama('sukses'));
      await tampak(page, 'sukses-selesai').click();

      await akar(page, `window.__kovraAkar.router.navigate('/(app)/history')`);
      await expect(page.getByTestId('layar-riwayat')).toBeVisible();
      await reda(page);
      await potretChromium(page, nama('riwayat'));
    }
  });
