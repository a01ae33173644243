// The stock count, the overview, expiring lots, the ABC analysis and the shopping list in Chromium against the
// stand-in: a count keeps a sale made while counting, the overview pages to its end, lots and grades read as the
// server computed them, the shopping list never sends a quantity below 1.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { requests, seedQiro, type Qiro } from '../lib/qiro';
import { pindahSaatMenunggu } from '../lib/kembali';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

interface Toko extends Sesi {
  h: Record<string, string>;
}

async function toko(q: Qiro, isi: { products?: unknown[]; lots?: unknown[]; suppliers?: unknown[] } = {}): Promise<Toko> {
  const tag = `pantau-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Pantau', slug: tag, owner: `${tag}@uji.id`, products: isi.products ?? [], lots: isi.lots ?? [], suppliers: isi.suppliers ?? [] }],
  });
  const s = { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Pantau' };
  return { ...s, h: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' } };
}

async function api(q: Qiro, t: Toko, method: string, path: string, body?: unknown, extra: Record<string, string> = {}) {
  const r = await fetch(`${q.url}${path}`, { method, headers: { ...t.h, ...extra }, body: body === undefined ? undefined : JSON.stringify(body) });
  const j = await r.json().catch(() => null);
  if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${JSON.stringify(j)}`);
  return j;
}

/** Counter sales from a claimed device, `hariLalu` days back: lines of [kode, jumlah, harga]. */
async function jual(q: Qiro, t: Toko, key: string, lines: [string, number, number][], hariLalu = 0) {
  const dev = { 'x-device-id': `dev-${t.storeId}`, 'x-device-secret': 'rahasia-uji-1' };
  await api(q, t, 'POST', '/api/mobile/pos/device/claim', { deviceId: `dev-${t.storeId}` }, dev);
  await api(q, t, 'POST', '/api/mobile/pos/checkout', {
    nota: `T${key}`, transactionId: `${t.storeId}-${key}`, jenisOrder: 'DINE_IN', paymentMethod: 'TUNAI', paymentAmount: 100_000_000,
    discountPercent: 0, taxPercent: 0, discountNominal: 0, taxNominal: 0,
    createdAt: new Date(Date.now() - hariLalu * 86_400_000).toISOString(),
    items: lines.map(([kode, jumlah, harga]) => ({ kode, nama: kode, harga, jumlah, diskon_persen: 0, diskon_harga: 0, harga_asli: harga })),
  }, dev);
}

async function buka(page: Page, qiro: Qiro, t: Toko, n: number, extra: Record<string, string> = {}) {
  await pasangSesi(page, t, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  if (n) await tungguKatalog(page, n);
}

/** This store's logged requests to one path. */
const permintaan = async (q: Qiro, t: Toko, path: string, method = 'GET') =>
  (await requests(q, { path, method })).filter((r) => r.headers['x-store-id'] === t.storeId);

const stokDi = async (q: Qiro, t: Toko) =>
  Object.fromEntries(((await api(q, t, 'GET', '/api/mobile/admin/stock?page=1')).items as any[]).map((p) => [p.kode, p.sisa]));

test('a 3-line count sets the stand-in stock and keeps a sale made while counting', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const t = await toko(qiro, {
    products: [
      { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, sisa: 10 },
      { kode: 'B1', nama: 'Beras Pandan', hargajual: 12000, sisa: 5 },
      { kode: 'G1', nama: 'Gula Curah', hargajual: 16000, sisa: '2.5', skalaQty: 1000 },
    ],
  });
  await buka(page, qiro, t, 3);
  await ke(page, '/(app)/stock-adjustment-form');
  await expect(tampak(page, 'form-penyesuaian')).toBeVisible();
  await expect(tampak(page, 'simpan-penyesuaian')).toBeDisabled();
  for (const [cari, nama] of [['apel', 'Apel Fuji'], ['beras', 'Beras Pandan'], ['gula', 'Gula Curah']]) {
    await tampak(page, 'cari-barang-stok').fill(cari);
    await page.getByRole('button', { name: `Tambah ${nama}` }).click();
  }
  // Each line starts at the recorded stock.
  await expect(tampak(page, 'qty-A1')).toHaveValue('10');
  await expect(tampak(page, 'qty-G1')).toHaveValue('2,5');
  await tampak(page, 'qty-A1').fill('8');
  await tampak(page, 'qty-G1').fill('0');
  await tampak(page, 'qty-B1').fill('');
  await expect(tampak(page, 'simpan-penyesuaian')).toBeDisabled();
  await tampak(page, 'qty-B1').fill('5');
  await tampak(page, 'isian-keterangan-opname').fill('opname rak A');
  await expect(tampak(page, 'simpan-penyesuaian')).toHaveText(/Simpan Penyesuaian \(3 barang\)/);
  await tampak(page, 'simpan-penyesuaian').click();
  await expect(page.getByText('3 barang (2 berubah) akan ditetapkan ke stok fisik yang Anda isi dan dicatat di kartu stok. Tidak bisa dibatalkan dari HP.')).toBeVisible();
  // Two apples sold at the counter while the count was being filled in.
  await jual(qiro, t, 'S1', [['A1', 2, 5000]]);
  await page.getByRole('button', { name: 'Ya, simpan' }).click();
  await expect(page.getByText(/^Penyesuaian PS\d+ disimpan$/)).toBeVisible();
  expect(await stokDi(qiro, t)).toEqual({ A1: 6, B1: 5, G1: 0 });
  const [kirim] = await permintaan(qiro, t, '/api/mobile/stock/adjustment', 'POST');
  expect(kirim.body).toEqual({
    keterangan: 'opname rak A',
    items: [
      { kode: 'A1', sesudah: 8, sebelum: 10, catatan: null },
      { kode: 'B1', sesudah: 5, sebelum: 5, catatan: null },
      { kode: 'G1', sesudah: '0', sebelum: '2.5', catatan: null },
    ],
  });

  await ke(page, '/(app)/stock-adjustment');
  const daftar = tampak(page, 'daftar-penyesuaian');
  await expect(daftar.getByText('opname rak A')).toBeVisible();
  await expect(daftar.getByText('3 barang', { exact: true })).toBeVisible();
  await daftar.getByText('opname rak A').click();
  await expect(daftar.getByText('A1 · tercatat 8 → fisik 6')).toBeVisible();
  await expect(daftar.getByText('−2 pcs')).toBeVisible();
  await expect(daftar.getByText('G1 · tercatat 2,5 → fisik 0')).toBeVisible();
});

test('a 60-item overview pages to its end in three requests; the low view has its own screen', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const products = Array.from({ length: 60 }, (_, i) => {
    const n = String(i + 1).padStart(2, '0');
    return { kode: `P${n}`, nama: `Barang ${n}`, kategori: 'Umum', hargajual: 1000, sisa: i + 1, stokmin: i < 3 ? 10 : 0 };
  });
  const t = await toko(qiro, { products });
  await buka(page, qiro, t, 60);
  await ke(page, '/(app)/stock-admin');
  const daftar = tampak(page, 'daftar-stok');
  await expect(daftar.getByText('Barang 01')).toBeVisible();
  await expect(tampak(page, 'layar-stok').getByText('Produk', { exact: true })).toBeVisible();
  // Low rows carry the warning before their stock; "min" under it.
  await expect(daftar.getByText('min 10').first()).toBeVisible();
  for (let i = 0; i < 12 && !(await daftar.getByText('Barang 60').isVisible()); i++) {
    await daftar.hover();
    await page.mouse.wheel(0, 20_000);
    await page.waitForTimeout(250);
  }
  await expect(daftar.getByText('Barang 60')).toBeVisible();
  await page.waitForTimeout(500);
  const halaman = (await permintaan(qiro, t, '/api/mobile/admin/stock')).map((r) => r.query.page);
  expect(halaman).toEqual(['1', '2', '3']);

  await ke(page, '/(app)/stock-admin?view=low');
  await expect(tampak(page, 'layar-stok-rendah').getByText('Barang di bawah stok minimum')).toBeVisible();
  await expect(tampak(page, 'layar-stok-rendah').getByText('Barang 03')).toBeVisible();
  await expect(tampak(page, 'layar-stok-rendah').getByText('Barang 04')).toHaveCount(0);
});

test('expiring lots: past ones read "Lewat <n> hari", today "Hari ini", 8 days in the warning tone', async ({ page, qiro }) => {
  const t = await toko(qiro, {
    suppliers: [{ kode: 'SUP1', nama: 'CV Segar' }],
    products: [
      { kode: 'Y1', nama: 'Yogurt Plain', hargabeli: 4000, sisa: 30 },
      { kode: 'R1', nama: 'Roti Tawar', hargabeli: 1000, sisa: 30 },
    ],
    lots: [
      { kode: 'Y1', batch: 'Y-LAMA', expiredInDays: -5, qty: 2, supplier: 'SUP1', nota: 'PB0001' },
      { kode: 'Y1', batch: 'Y-KINI', expiredInDays: 0, qty: 3 },
      { kode: 'R1', batch: 'R-8', expiredInDays: 8, qty: 4 },
      { kode: 'R1', batch: 'R-40', expiredInDays: 40, qty: 6 },
    ],
  });
  await buka(page, qiro, t, 2);
  await ke(page, '/(app)/stock-expiring');
  const layar = tampak(page, 'layar-kedaluwarsa');
  await expect(layar.getByText('Jatuh ED dalam 30 hari')).toBeVisible();
  await expect(layar.getByText('Lewat 5 hari')).toBeVisible();
  await expect(layar.getByText('Hari ini')).toBeVisible();
  await expect(layar.getByText('8 hari', { exact: true })).toBeVisible();
  await expect(layar.getByText('Y1 · lot Y-LAMA')).toBeVisible();
  await expect(layar.getByText('R-40')).toHaveCount(0);
  await layar.getByText('Y1 · lot Y-LAMA').click();
  await expect(layar.getByText(/^Nilai Rp\s?8\.000 · CV Segar · nota PB0001$/)).toBeVisible();
});

test('ABC chips count each grade; a chosen grade shows its cards and only its rows', async ({ page, qiro }) => {
  const t = await toko(qiro, {
    products: [
      { kode: 'A1', nama: 'Kopi Bubuk', hargajual: 100, sisa: 100 },
      { kode: 'B1', nama: 'Teh Celup', hargajual: 100, sisa: 100 },
      { kode: 'C1', nama: 'Susu Kental', hargajual: 10, sisa: 100 },
      { kode: 'C2', nama: 'Gula Aren', hargajual: 10, sisa: 100 },
      { kode: 'M1', nama: 'Sabun Batang', hargabeli: 2500, sisa: 4 },
    ],
  });
  await jual(qiro, t, 'S1', [['A1', 7, 100], ['B1', 2, 100]], 1);
  await jual(qiro, t, 'S2', [['C1', 6, 10], ['C2', 4, 10]], 30);
  await buka(page, qiro, t, 5);
  await ke(page, '/(app)/abc');
  const layar = tampak(page, 'layar-abc');
  await expect(layar.getByText('Omzet 90 hari terakhir')).toBeVisible();
  for (const [g, n] of [['A', 1], ['B', 1], ['C', 2], ['MATI', 1]] as const) await expect(tampak(page, `chip-abc-${g}`)).toHaveText(`${g} · ${n}`);
  await expect(tampak(page, 'daftar-abc').getByText('Kopi Bubuk')).toBeVisible();
  await expect(tampak(page, 'daftar-abc').getByText(/70,0%$/)).toBeVisible();
  await tampak(page, 'chip-abc-MATI').click();
  await expect(tampak(page, 'daftar-abc').getByText('Sabun Batang')).toBeVisible();
  await expect(tampak(page, 'daftar-abc').getByText('Kopi Bubuk')).toHaveCount(0);
  await expect(layar.getByText('Modal terikat')).toBeVisible();
  await expect(layar.getByText(/Rp\s?10\.000/)).toBeVisible();
});

test('shopping list: an empty quantity and "−" at 1 both send 1; bought and open again', async ({ page, qiro }) => {
  const t = await toko(qiro);
  await buka(page, qiro, t, 0);
  await ke(page, '/(app)/shopping-list');
  await expect(tampak(page, 'layar-belanja').getByText('Daftar belanja kosong')).toBeVisible();
  await page.getByRole('button', { name: 'Tambah barang' }).click();
  await tampak(page, 'belanja-nama').fill('Kabel NYA 1,5mm');
  await tampak(page, 'belanja-qty').fill('');
  await page.getByRole('button', { name: 'Tambah', exact: true }).click();
  await expect(page.getByText('Ditambahkan ke daftar belanja')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(tampak(page, 'layar-belanja').getByText('Kabel NYA 1,5mm × 1')).toBeVisible();
  await expect(tampak(page, 'ringkas-belanja')).toHaveText('Perlu dibeli (1)');
  await page.getByRole('button', { name: 'Kurangi qty' }).click();
  await expect.poll(async () => (await permintaan(qiro, t, '/api/mobile/shopping', 'POST')).length).toBe(2);
  const kirim = (await permintaan(qiro, t, '/api/mobile/shopping', 'POST')).map((r) => r.body);
  expect(kirim[0]).toEqual({ intent: 'tambah', nama: 'Kabel NYA 1,5mm', qty: 1 });
  expect(kirim[1]).toMatchObject({ intent: 'qty', qty: 1 });
  await page.getByRole('button', { name: 'Tambah qty' }).click();
  await expect(tampak(page, 'layar-belanja').getByText('Kabel NYA 1,5mm × 2')).toBeVisible();
  await page.getByRole('button', { name: 'Sudah dibeli', exact: true }).click();
  await expect(tampak(page, 'ringkas-belanja')).toHaveText('Perlu dibeli (0)');
  await tampak(page, 'toggle-dibeli').click();
  await expect(tampak(page, 'ringkas-belanja')).toHaveText('Perlu dibeli (0) · Sudah dibeli (1)');
  await expect(tampak(page, 'layar-belanja').getByText('Dibeli', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Buka lagi' }).click();
  await expect(tampak(page, 'ringkas-belanja')).toHaveText('Perlu dibeli (1) · Sudah dibeli (0)');
});

for (const tema of TEMA_POTRET)
  test(`stock watch screens at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(180_000);
    const t = await toko(qiro, {
      suppliers: [{ kode: 'SUP1', nama: 'CV Segar' }],
      products: [
        { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 10, stokmin: 12, kategori: 'Buah' },
        { kode: 'G1', nama: 'Gula Curah', hargajual: 16000, hargabeli: 14000, sisa: '2.5', skalaQty: 1000, kategori: 'Sembako' },
        { kode: 'S1', nama: 'Sabun Batang', hargajual: 4000, hargabeli: 2500, sisa: 4, kategori: 'Kebersihan' },
      ],
      lots: [
        { kode: 'A1', batch: 'A-LAMA', expiredInDays: -2, qty: 2, supplier: 'SUP1', nota: 'PB0001' },
        { kode: 'A1', batch: 'A-8', expiredInDays: 8, qty: 3 },
      ],
    });
    await jual(qiro, t, 'P1', [['A1', 3, 5000], ['G1', 1, 16000]], 2);
    await api(qiro, t, 'POST', '/api/mobile/stock/adjustment', {
      keterangan: 'opname rak A',
      items: [{ kode: 'A1', sesudah: 6, sebelum: 7, catatan: null }, { kode: 'S1', sesudah: 5, sebelum: 4, catatan: null }],
    });
    for (const nama of ['Kabel NYA 1,5mm', 'Lem tembak']) await api(qiro, t, 'POST', '/api/mobile/shopping', { intent: 'tambah', nama, qty: 2 });
    await buka(page, qiro, t, 3, { qiro_theme_mode: tema });
    const layar: [string, string, string][] = [
      ['/(app)/stock-adjustment', 'layar-penyesuaian', 'penyesuaian-daftar'],
      ['/(app)/stock-admin', 'layar-stok', 'stok-ringkas'],
      ['/(app)/stock-admin?view=low', 'layar-stok-rendah', 'stok-rendah'],
      ['/(app)/stock-expiring', 'layar-kedaluwarsa', 'stok-kedaluwarsa'],
      ['/(app)/abc', 'layar-abc', 'analisis-abc'],
      ['/(app)/shopping-list', 'layar-belanja', 'daftar-belanja'],
    ];
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      for (const [rute, id, nama] of layar) {
        await ke(page, rute);
        await expect(tampak(page, id)).toBeVisible();
        await expect(tampak(page, id).getByText(/Apel Fuji|opname rak A|Kabel NYA/).first()).toBeVisible();
        await page.waitForTimeout(300);
        await potretChromium(page, `${nama}-${lebar}-${tema}`);
      }
      await ke(page, '/(app)/stock-adjustment-form');
      await tampak(page, 'cari-barang-stok').fill('gula');
      await page.getByRole('button', { name: 'Tambah Gula Curah' }).click();
      await tampak(page, 'qty-G1').fill('2');
      await page.waitForTimeout(300);
      await potretChromium(page, `penyesuaian-form-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Hapus Gula Curah' }).first().click();
    }
  });

test('a count saved, then Kelola Barang opened before the answer: the user stays there', async ({ page, qiro }) => {
  const t = await toko(qiro, { products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, sisa: 10 }] });
  await buka(page, qiro, t, 1);
  await ke(page, '/(app)/stock-adjustment-form');
  await tampak(page, 'cari-barang-stok').fill('apel');
  await page.getByRole('button', { name: 'Tambah Apel Fuji' }).click();
  await tampak(page, 'qty-A1').fill('7');
  await tampak(page, 'simpan-penyesuaian').click();
  await pindahSaatMenunggu(page, qiro, '/api/mobile/stock/adjustment', () => page.getByRole('button', { name: 'Ya, simpan' }).click(), /^Penyesuaian PS\d+ disimpan$/);
});
