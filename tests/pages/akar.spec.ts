// The page root: the redirect rules between the route groups, the boot splash's diagnosis, the unknown route
// and the render boundaries.
import { test, expect } from './fixtures';
import { buka, dariToko, grup, jalur, jalurTanpaGrup, selesaiMasuk, simpanSesi, tokoBaru, type OpsiMasuk } from './bingkai';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { requests } from '../lib/qiro';

/** A display paired with a store of its own through a one-time code. */
async function tokenLayar(q: { url: string }): Promise<string> {
  const toko = await tokoBaru(q as any);
  const kirim = async (path: string, body: unknown) =>
    (await fetch(`${q.url}${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) })).json();
  const { kode } = await kirim('/api/_test/signage/code', { storeId: toko.storeId });
  return (await kirim('/api/signage/pair', { kode, deviceLabel: 'Uji' })).token;
}

type Kasus = {
  nama: string;
  siapkan: (q: any) => Promise<{ siapa: 'pemilik' | 'staf' | null; opsi?: OpsiMasuk; staf?: 'KASIR' | 'SALES'; settings?: Record<string, unknown> }>;
  buka?: string;
  harap: (page: any) => Promise<void>;
};

const KASUS: Kasus[] = [
  {
    nama: 'a fresh profile goes to the intro before anything, even with device tokens',
    siapkan: async () => ({ siapa: null, opsi: { onboarding: false, layarToken: 'layar-1', terminalToken: 'term-1' } }),
    harap: async (page) => expect.poll(() => jalur(page)).toBe('/onboarding'),
  },
  {
    nama: 'onboarding done and signed out: the sign-in screen',
    siapkan: async () => ({ siapa: null }),
    buka: '/module?m=stock',
    harap: async (page) => {
      await expect.poll(() => jalur(page)).toBe('/login');
      await expect(page.getByTestId('layar-login')).toBeVisible();
    },
  },
  {
    nama: 'a display token, also beside a terminal token and a session: the store display',
    // A token the server knows: the display's first poll with an unknown one would end the mode at once.
    siapkan: async (q) => ({ siapa: 'pemilik', opsi: { layarToken: await tokenLayar(q), terminalToken: 'term-1' } }),
    harap: async (page) => expect.poll(() => grup(page)).toBe('(layar)'),
  },
  {
    nama: 'a terminal token: the attendance kiosk',
    siapkan: async () => ({ siapa: 'pemilik', opsi: { terminalToken: 'term-1' } }),
    harap: async (page) => expect.poll(() => grup(page)).toBe('(absensi)'),
  },
  {
    nama: 'signed in without a store: store selection',
    siapkan: async () => ({ siapa: 'pemilik', opsi: { tanpaToko: true } }),
    buka: '/products',
    harap: async (page) => expect.poll(() => jalurTanpaGrup(page)).toBe('/store-select'),
  },
  {
    nama: 'field sales switched off for the account: the notice',
    siapkan: async () => ({ siapa: 'staf', staf: 'SALES', settings: { jualSalesLapangan: false } }),
    harap: async (page) => {
      await expect.poll(() => jalur(page)).toBe('/sales-dimatikan');
      await expect(page.getByText('Layanan Sales dimatikan', { exact: true })).toBeVisible();
      await expect(page.getByText('Toko Maju Jaya')).toBeVisible();
    },
  },
  {
    nama: 'signed in with a store on the sign-in path: the cashier home',
    siapkan: async () => ({ siapa: 'pemilik' }),
    buka: '/login',
    harap: async (page) => {
      await expect(page.getByTestId('layar-beranda')).toBeVisible();
      expect(jalur(page)).toBe('/');
    },
  },
  {
    nama: 'a deep link stays where it points',
    siapkan: async () => ({ siapa: 'pemilik' }),
    buka: '/module?m=stock',
    harap: async (page) => {
      await expect(page.getByTestId('layar-modul')).toBeVisible();
      await expect(page.getByText('Stok', { exact: true }).first()).toBeVisible();
      expect(jalur(page)).toBe('/module');
    },
  },
];

for (const k of KASUS) {
  test(`redirect: ${k.nama}`, async ({ page, qiro, consoleErrors }) => {
    const s = await k.siapkan(qiro);
    const toko = await tokoBaru(qiro, { stafRole: s.staf, settings: s.settings });
    const anggota = s.siapa === 'pemilik' ? toko.pemilik : s.siapa === 'staf' ? toko.staf : null;
    await simpanSesi(page, qiro, anggota ? toko : null, anggota, s.opsi);
    await buka(page, qiro, k.buka ?? '/');
    await k.harap(page);
    expect(consoleErrors).toEqual([]);
  });
}

test("a salesman's device is given no cashier seat: its claim is answered without one, and nothing fails", async ({ page, qiro, consoleErrors }) => {
  const toko = await tokoBaru(qiro, { stafRole: 'SALES' });
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await expect.poll(() => grup(page)).toBe('(sales)');
  // A fresh device's restore wipes and synchronises at once, and the synchronisation keeps the seat.
  const klaim = async () =>
    (await requests(qiro, { path: '/api/mobile/pos/device/claim' })).filter((r) => r.headers['x-store-id'] === toko.storeId && r.status !== null);
  await expect.poll(async () => (await klaim()).map((r) => r.status), { timeout: 20_000 }).toEqual([200]);
  await expect.poll(() => dariToko(page, 'useSyncStore', 'kursi')).toBe('TIDAK_ADA');
  const kursi = await (await fetch(`${qiro.url}/api/_test/seats`)).json();
  expect(kursi.seats.filter((x: { storeId: string }) => x.storeId === toko.storeId)).toEqual([]);
  expect(consoleErrors).toEqual([]);
});

test('redirect: a SALES mode the capabilities no longer offer falls back to the cashier frame', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro);
  // The account's mode says SALES while SALES is no longer among its modes.
  await page.route('**/api/mobile/me/capabilities', (r) =>
    r.fulfill({ json: { mode: 'SALES', availableModes: ['KASIR'], isSalesman: false, salesDimatikan: false } }),
  );
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  expect(await dariToko(page, 'useModeStore', 'activeMode')).toBe('KASIR');
  expect(await grup(page)).not.toBe('(sales)');
});

test('redirect: switching field sales back on leaves the notice once "Cek lagi" finds it', async ({ page, qiro }) => {
  const toko = await tokoBaru(qiro, { stafRole: 'SALES', settings: { jualSalesLapangan: false } });
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/');
  await expect(page.getByTestId('layar-sales-dimatikan')).toBeVisible();
  await fetch(`${qiro.url}/api/_test/store-settings`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId: toko.storeId, unset: ['jualSalesLapangan'] }),
  });
  await page.getByRole('button', { name: 'Cek lagi' }).click();
  await expect.poll(() => grup(page)).toBe('(sales)');
});

test('boot: the splash names the pending gates from 8 s and offers a reload from 20 s, which opens the page', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  // The font files are held back until the test lets them through.
  let lepas!: () => void;
  const tahan = new Promise<void>((r) => (lepas = r));
  await page.route(/\.(ttf|otf|woff2?)(\?.*)?$/, async (r) => {
    await tahan;
    await r.continue();
  });
  // The page counts seconds from the splash's first render, which it marks. The times are read on the page's own
  // clock: the test sees the splash some time after it is drawn, more so on a busy machine.
  await page.addInitScript(() => {
    const w = window as unknown as { __diagnosisMuncul?: number };
    new MutationObserver(() => {
      if (w.__diagnosisMuncul === undefined && document.querySelector('[data-testid="diagnosis-boot"]')) w.__diagnosisMuncul = performance.now();
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(`${qiro.url}/kasir/`);
  await expect(page.getByTestId('splash-boot')).toBeVisible({ timeout: 30_000 });
  const sejakSplash = () =>
    page.evaluate(() => {
      const dipasang = performance.getEntriesByName('kovra:splash-dipasang')[0]?.startTime ?? NaN;
      const muncul = (window as unknown as { __diagnosisMuncul?: number }).__diagnosisMuncul;
      return { kini: performance.now() - dipasang, diagnosis: muncul === undefined ? null : muncul - dipasang };
    });
  const kotak = page.getByTestId('diagnosis-boot');
  await page.waitForTimeout(Math.max(0, 6_800 - (await sejakSplash()).kini));
  await expect(kotak).toHaveCount(0);
  await expect(kotak).toBeVisible({ timeout: 4_000 });
  expect((await sejakSplash()).diagnosis).toBeGreaterThanOrEqual(7_800);
  await expect(kotak).toHaveText('Boot belum selesaiMasih menunggu: huruf');
  await expect(page.getByRole('button', { name: 'Muat ulang' })).toHaveCount(0);
  await page.waitForTimeout(Math.max(0, 18_800 - (await sejakSplash()).kini));
  await expect(page.getByRole('button', { name: 'Muat ulang' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Muat ulang' })).toBeVisible({ timeout: 8_000 });

  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => document.documentElement.classList.toggle('dark', t === 'dark'), tema);
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await potretChromium(page, `splash-diagnosis-${lebar}-${tema}`, { hurufDitahan: true });
    }
  }

  // The held fonts have timed out by now; "Muat ulang" reloads the page, which then gets them.
  lepas();
  await page.getByRole('button', { name: 'Muat ulang' }).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId('splash-boot')).toHaveCount(0);
});

test('unknown route and index.html', async ({ page, qiro, consoleErrors }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/index.html');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  expect(jalur(page)).toBe('/');
  await expect(page.getByTestId('layar-tidak-ditemukan')).toHaveCount(0);

  await buka(page, qiro, '/tidak/ada/di/sini');
  await expect(page.getByText('Halaman tidak ditemukan')).toBeVisible();
  await expect(page.getByText('Alamat ini tidak dikenal aplikasi. Kembali ke beranda untuk melanjutkan.')).toBeVisible();
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => (window as any).__kovraAkar && localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(page.getByText('Halaman tidak ditemukan')).toBeVisible();
    await selesaiMasuk(page);
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await potretChromium(page, `tidak-ditemukan-${lebar}-${tema}`);
    }
  }
  await page.getByRole('button', { name: 'Ke beranda' }).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  expect(consoleErrors).toEqual([]);
});

test('render errors: a screen of the frame keeps the frame; one outside it takes the window', async ({ page, qiro, consoleErrors }) => {
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/__uji-pagar');
  const panel = page.getByTestId('pagar-layar');
  await expect(panel).toBeVisible();
  await expect(panel).toContainText('Layar ini gagal ditampilkan');
  await expect(panel).toContainText('Uji galat render: nilai tidak terbaca');
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(page.getByTestId('pagar-layar')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await expect(page.getByTestId(lebar >= 600 ? 'sidebar' : 'bar-bawah')).toBeVisible();
      await potretChromium(page, `galat-layar-${lebar}-${tema}`);
    }
  }
  expect(consoleErrors.some((e) => e.includes('[render] galat tak tertangkap di __uji-pagar:'))).toBe(true);
  await page.getByRole('button', { name: 'Ke Beranda' }).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();

  await buka(page, qiro, '/__uji-galat');
  await expect(page.getByTestId('galat-render')).toBeVisible();
  await expect(page.getByText('Terjadi kesalahan tampilan')).toBeVisible();
  for (const lebar of LEBAR_POTRET) {
    await page.setViewportSize({ width: lebar, height: 900 });
    for (const tema of TEMA_POTRET) await potretChromium(page, `galat-render-${lebar}-${tema}`);
  }
  expect(consoleErrors.some((e) => e.startsWith('[render] galat tak tertangkap:'))).toBe(true);
  await page.getByRole('button', { name: 'Kembali ke Beranda' }).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
});
