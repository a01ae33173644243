// Screen registry and access checks as the user meets them: home tiles, the rail and the module screens
// follow the rights, and every registered route typed into the address bar is refused (no screen, no data
// request) without the right, as the server refuses the read behind it.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { clearRequests, requests, setRights, type Qiro } from '../lib/qiro';
import {
  buka,
  hakPersis,
  idDenganAwalan,
  keRute,
  segarkanHak,
  tungguHakAwal,
  simpanSesi,
  tokoBaru,
  type TokoUji,
} from './bingkai';

// The read each back-office screen makes (the server's list or report behind it).
const BACAAN: Record<string, string> = {
  products: '/api/mobile/products?page=1',
  'product-kategori': '/api/mobile/product-refs/kategori',
  'product-merek': '/api/mobile/product-refs/merek',
  'preset-barang': '/api/mobile/opsi-menu',
  variasi: '/api/mobile/variasi',
  stock: '/api/mobile/admin/stock',
  'stock-low': '/api/mobile/admin/stock?view=low',
  expenses: '/api/mobile/admin/expenses',
  'expense-types': '/api/mobile/expense-types',
  assets: '/api/mobile/aset',
  customers: '/api/mobile/customers',
  'customer-loyalty': '/api/mobile/loyalitas',
  purchases: '/api/mobile/purchases',
  'stock-in': '/api/mobile/stock/moves?arah=masuk',
  'stock-out': '/api/mobile/stock/moves?arah=keluar',
  'stock-adjustment': '/api/mobile/stock/adjustment',
  'purchase-create': '/api/mobile/purchases/__baru__',
  debts: '/api/mobile/purchases/debts',
  suppliers: '/api/mobile/suppliers',
  'stock-mutasi': '/api/mobile/reports/mutasi',
  'stock-valuasi': '/api/mobile/reports/valuasi',
  'stock-surat-jalan': '/api/mobile/reports/surat-jalan',
  'stock-retur': '/api/mobile/reports/retur',
  'stock-expiring': '/api/mobile/stock/expiring',
  'users-admin': '/api/mobile/users',
  reports: '/api/mobile/admin/reports',
  'report-purchases': '/api/mobile/reports/purchases',
  'report-debts': '/api/mobile/reports/debts',
  'report-pos': '/api/mobile/reports/pos',
  'report-sales-invoice': '/api/mobile/reports/sales-invoice',
  'report-receivables': '/api/mobile/reports/receivables',
  'report-operational': '/api/mobile/reports/operational',
  invoices: '/api/mobile/invoices/list',
  'invoice-create': '/api/mobile/invoices',
  komisi: '/api/mobile/komisi',
  'price-history': '/api/mobile/price-history',
  'report-attendance': '/api/mobile/reports/attendance',
  'report-layanan': '/api/mobile/reports/layanan',
  'report-sesi-talent': '/api/mobile/reports/sesi-talent',
  'report-performa-talent': '/api/mobile/reports/performa-talent',
  'report-fee-talent': '/api/mobile/reports/fee-talent',
  'report-meja': '/api/mobile/reports/meja',
  tasks: '/api/mobile/tasks',
  shopping: '/api/mobile/shopping',
  'store-analysis': '/api/mobile/analysis',
  abc: '/api/mobile/analysis/abc',
};
// Settings screens outside the registry that only some users may open.
const BACAAN_PENGATURAN: Record<string, string> = {
  '/(app)/roles': '/api/mobile/settings/roles',
  '/(app)/settings-backup': '/api/mobile/settings/backup',
};

interface Entri {
  key: string;
  route: string;
  gates?: string[];
  cloudMenu?: string;
}

/** The screen registry as the page holds it. */
async function registri(page: Page): Promise<Entri[]> {
  return page.evaluate(() => (window as any).__kovraAkar.registri);
}

/** Levels 0, no actions, and every submenu of the registry switched off (attendance and talent orders too). */
async function tanpaHak(qiro: Qiro, toko: TokoUji, daftar: Entri[]) {
  const mati = [...new Set(daftar.flatMap((e) => (e.cloudMenu ? [e.cloudMenu] : [])).concat(['reports.attendance', 'pos.layanan_order']))];
  await hakPersis(qiro, toko, { submenus: Object.fromEntries(mati.map((k) => [k, false])) });
}

async function ambil(qiro: Qiro, path: string, a: { token: string }, storeId: string) {
  const r = await fetch(`${qiro.url}${path}`, { headers: { authorization: `Bearer ${a.token}`, 'x-store-id': storeId } });
  return { status: r.status, body: await r.json().catch(() => null) };
}

async function diRute(page: Page, route: string): Promise<'ditolak' | 'terbuka'> {
  await keRute(page, route);
  const [jalur] = route.replace('/(app)', '').split('?');
  // A screen not in this build keeps its group in the address ("/(app)/kasir").
  await expect
    .poll(() => page.evaluate(() => decodeURIComponent(location.pathname).replace(/^\/kasir/, '').replace(/^\/\([a-z]+\)/, '')))
    .toBe(jalur);
  // The refusal, or any screen of the pages (a built one, or the not-found screen for one not built yet).
  const ditolak = page.locator('[data-testid="akses-ditolak"]:visible');
  const layar = page.locator('[data-testid^="layar-"]:visible');
  await expect(ditolak.or(layar).first()).toBeVisible();
  return (await ditolak.count()) > 0 ? 'ditolak' : 'terbuka';
}

test('every registered route: refused without the right (no screen, no read), open with it; the server agrees', async ({ page, qiro }) => {
  test.setTimeout(180_000);
  const toko = await tokoBaru(qiro, { stafRole: 'ADMIN', settings: { layananMejaMode: 'MEJA' } });
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  const daftar = await registri(page);
  expect(daftar).toHaveLength(60);
  await tungguHakAwal(page, qiro, toko.storeId);
  await tanpaHak(qiro, toko, daftar);
  await segarkanHak(page);

  const rute = [...new Set(daftar.map((e) => e.route))];
  await clearRequests(qiro);
  for (const r of rute) {
    const bebas = daftar.filter((e) => e.route === r).every((e) => !e.gates && !e.cloudMenu);
    expect.soft(await diRute(page, r), r).toBe(bebas ? 'terbuka' : 'ditolak');
  }
  for (const r of Object.keys(BACAAN_PENGATURAN)) expect.soft(await diRute(page, r), r).toBe('ditolak');
  // Nothing behind a refused route was asked of the server.
  const dibaca = (await requests(qiro)).map((x) => x.path);
  for (const p of [...Object.values(BACAAN), ...Object.values(BACAAN_PENGATURAN)]) expect.soft(dibaca, p).not.toContain(p.split('?')[0]);

  // The same reads asked directly are refused by the server, and answered for the owner.
  for (const [kunci, p] of Object.entries({ ...BACAAN, ...BACAAN_PENGATURAN })) {
    const tolak = await ambil(qiro, p, toko.staf, toko.storeId);
    expect.soft(tolak.status, `${kunci} ${p}`).toBe(403);
    expect.soft(String(tolak.body?.message), p).toMatch(/^Anda tidak punya izin /);
    expect.soft((await ambil(qiro, p, toko.pemilik, toko.storeId)).status, `${p} (pemilik)`).toBe(200);
  }

  // The owner of a table-service store opens every registered route except the CS inbox, which needs the
  // inbox to be active.
  await page.evaluate(() => (window as any).__kovraAkar.useAuthStore.getState().signOut());
  await page.context().clearCookies();
  const halaman = await page.context().newPage();
  await simpanSesi(halaman, qiro, toko, toko.pemilik);
  await buka(halaman, qiro, '/');
  await expect(halaman.getByTestId('layar-beranda')).toBeVisible();
  // The table mode arrives with the first catalogue pull.
  await expect(halaman.getByTestId('ubin-meja')).toBeVisible({ timeout: 20_000 });
  for (const r of [...rute, ...Object.keys(BACAAN_PENGATURAN)]) {
    expect.soft(await diRute(halaman, r), r).toBe(r === '/(app)/cs-inbox' ? 'ditolak' : 'terbuka');
  }
});

test('typed addresses of guarded screens, loaded afresh, show the refusal', async ({ page, qiro, consoleErrors }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await tanpaHak(qiro, toko, await registri(page));
  for (const p of ['/users', '/roles', '/settings-backup', '/products', '/report-view?kind=pos', '/user-form']) {
    await clearRequests(qiro);
    await buka(page, qiro, p);
    await expect(page.getByTestId('akses-ditolak'), p).toBeVisible();
    await expect(page.getByText('Anda tidak punya izin membuka halaman ini', { exact: true })).toBeVisible();
    const dibaca = (await requests(qiro)).map((x) => x.path);
    expect(dibaca.filter((x) => !/^\/(api\/(auth|store|mobile\/(admin\/meta|me\/capabilities|pos\/(sync|device)))|kasir)/.test(x)), p).toEqual([]);
  }
  await page.getByRole('button', { name: 'Ke Beranda' }).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  // A member without cashier rights is given no seat rather than refused one: nothing fails on the way.
  expect(consoleErrors).toEqual([]);
});

type Setelan = {
  nama: string;
  hak: { levels?: Record<string, number>; submenus?: Record<string, boolean>; actions?: Record<string, boolean> };
  ubin: { ada?: string[]; tidak?: string[]; persis?: string[] };
  rail: string[];
  modul?: Record<string, string[]>;
};


const SETELAN: Setelan[] = [
  {
    nama: 'all levels 0, nothing switched off: history, attendance, talent orders and the printer only',
    hak: {},
    ubin: { persis: ['attendance', 'talent-orders', 'asisten', 'back-office', 'history'] },
    rail: ['pos'],
    modul: { pos: ['history'], products: [] },
  },
  {
    nama: 'tools for an admin: tasks and shopping, but not the owner-only analyses',
    hak: { levels: { TOOLS: 5 } },
    ubin: { ada: ['tasks', 'shopping'], tidak: ['store-analysis', 'abc'] },
    rail: ['pos', 'tools'],
    modul: { tools: ['tasks', 'shopping'] },
  },
  {
    nama: 'home leaves out the entries without a home tile that the module screen still lists',
    hak: { levels: { INVENTORY: 1 } },
    ubin: { ada: ['stock', 'stock-valuasi', 'stock-surat-jalan', 'stock-retur', 'stock-expiring'], tidak: ['stock-in', 'stock-out', 'stock-adjustment', 'stock-low', 'stock-mutasi'] },
    rail: ['pos', 'stock'],
    modul: {
      stock: ['stock', 'stock-low', 'stock-in', 'stock-out', 'stock-adjustment', 'stock-mutasi', 'stock-valuasi', 'stock-surat-jalan', 'stock-retur', 'stock-expiring'],
    },
  },
  {
    nama: 'an admin action gate: product import only with the create action',
    hak: { levels: { PRODUCTS: 3 } },
    ubin: { ada: ['products', 'product-kategori', 'product-merek'], tidak: ['product-impor'] },
    rail: ['products', 'pos'],
    modul: { products: ['products', 'product-kategori', 'product-merek'] },
  },
  {
    nama: 'the same with the create action',
    hak: { levels: { PRODUCTS: 3 }, actions: { 'products.list:create': true } },
    ubin: { ada: ['product-impor'], tidak: ['variasi', 'preset-barang'] },
    rail: ['products', 'pos'],
    modul: { products: ['products', 'product-kategori', 'product-merek', 'product-impor', 'variasi'] },
  },
  {
    nama: 'user management and loyalty cost are on neither home nor rail',
    hak: { levels: { USER_MANAGEMENT: 5, CUSTOMERS: 1 } },
    ubin: { ada: ['customers'], tidak: ['users-admin', 'customer-loyalty', 'printer'] },
    rail: ['pos', 'customers'],
    modul: { customers: ['customers'], users: [] },
  },
];

test('rights setups shape the home tiles, the rail and the module screens', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro, { stafRole: 'ADMIN' });
  await hakPersis(qiro, toko, {});
  await simpanSesi(page, qiro, toko, toko.staf);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await tungguHakAwal(page, qiro, toko.storeId);

  for (const s of SETELAN) {
    await test.step(s.nama, async () => {
      await hakPersis(qiro, toko, s.hak);
      await keRute(page, '/(app)/');
      await segarkanHak(page);
      await expect(page.getByTestId('layar-beranda')).toBeVisible();
      await expect.poll(() => idDenganAwalan(page, 'rail-')).toEqual([...s.rail, 'asisten', 'pengaturan']);
      const ubin = (await idDenganAwalan(page, 'ubin-')).filter((x) => !['penjualan', 'transaksi'].includes(x));
      if (s.ubin.persis) expect(ubin).toEqual(s.ubin.persis);
      for (const k of s.ubin.ada ?? []) expect(ubin, k).toContain(k);
      for (const k of s.ubin.tidak ?? []) expect(ubin, k).not.toContain(k);
      for (const [m, baris] of Object.entries(s.modul ?? {})) {
        await keRute(page, `/(app)/module?m=${m}`);
        await expect(page.getByTestId('layar-modul')).toBeVisible();
        await expect.poll(() => idDenganAwalan(page, 'baris-'), m).toEqual(baris);
        if (!baris.length) await expect(page.getByText('Tidak ada halaman', { exact: true })).toBeVisible();
        else await expect(page.getByText(`${baris.length} halaman`)).toBeVisible();
      }
    });
  }
});

test('rights not known yet (no answer, nothing saved): the cashier screens still open, the back office does not', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await page.route('**/api/mobile/admin/meta*', (r) => r.fulfill({ status: 503, json: { message: 'Tidak tersedia' } }));
  await simpanSesi(page, qiro, toko, toko.staf);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  const ubin = (await idDenganAwalan(page, 'ubin-')).filter((x) => !['penjualan', 'transaksi'].includes(x));
  expect(ubin).toEqual(['attendance', 'talent-orders', 'asisten', 'back-office', 'kasir', 'layanan', 'kas', 'history']);
  expect(await idDenganAwalan(page, 'rail-')).toEqual(['pos', 'asisten', 'pengaturan']);
  await keRute(page, '/(app)/products');
  await expect(page.getByTestId('akses-ditolak')).toBeVisible();
  await expect(page.getByText('Izin akses belum dimuat')).toBeVisible();
});

test('a table report without table service: the report shows, the table screen does not', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro, { settings: { layananMejaMode: 'COUNTER' } });
  await hakPersis(qiro, toko, { levels: { REPORTS: 1, POS: 1 } });
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await expect(page.getByTestId('ubin-report-meja')).toBeVisible({ timeout: 20_000 });
  await expect(page.getByTestId('ubin-meja')).toHaveCount(0);
  await expect(page.getByTestId('ubin-kasir')).toBeVisible();
});

test('the owner without the cashier submenu loses the cashier and nothing else, on home, rail and bar', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  await setRights(qiro, { storeId: toko.storeId, email: toko.pemilik.email, submenus: { 'pos.new': false } });
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  // The rights of a first sign-in on this device arrive from the server after the home is shown.
  await expect(page.getByTestId('ubin-products')).toBeVisible();
  const ubin = await idDenganAwalan(page, 'ubin-');
  expect(ubin).not.toContain('kasir');
  for (const k of ['layanan', 'kas', 'history', 'products', 'store-analysis', 'abc']) expect(ubin, k).toContain(k);
  expect(await idDenganAwalan(page, 'rail-')).toEqual(['products', 'pos', 'purchases', 'sales', 'customers', 'expenses', 'tools', 'stock', 'reports', 'asisten', 'pengaturan']);
  await keRute(page, '/(app)/module?m=pos');
  await expect.poll(() => idDenganAwalan(page, 'baris-')).toEqual(['layanan', 'layanan-preset', 'kas', 'history', 'order-manage']);
  await page.setViewportSize({ width: 599, height: 900 });
  await expect.poll(() => idDenganAwalan(page, 'tab-')).toEqual(['attendance', 'layanan', 'index', 'history', 'settings']);
});
