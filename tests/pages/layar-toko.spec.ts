// The store display in Chromium: pairing with a one-time code, the first playlist shown only once its images
// are in the disk cache, a missing image keeping the old slides, 403 showing its message, the hidden exit with a
// wrong password (still paired) and the right one, a revocation sending the device to sign-in, and a 429 holding
// the next poll for its Retry-After (60 s without one), and the fade bringing each slide in to full opacity.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { addFault, clearFaults, requests, resetQiro, type Qiro } from '../lib/qiro';
import { potretChromium } from '../lib/shots';
import { buka, jalur, simpanSesi, tokoBaru, type TokoUji } from './bingkai';

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

async function kontrol(qiro: Qiro, path: string, body: unknown) {
  const r = await fetch(`${qiro.url}/api/_test/signage/${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  expect(r.status, path).toBe(200);
  return r.json();
}

async function pasang(page: Page, qiro: Qiro, toko: TokoUji) {
  const { kode } = await kontrol(qiro, 'code', { storeId: toko.storeId });
  await simpanSesi(page, qiro, null, null);
  await buka(page, qiro, '/layar-pair');
  await expect(page.getByTestId('layar-pasang-layar')).toBeVisible();
  const kirim = page.getByTestId('pasang-layar-kirim');
  await page.getByTestId('pasang-layar-kode').fill('12a3');
  await expect(page.getByTestId('pasang-layar-kode')).toHaveValue('123');
  await expect(kirim).toBeDisabled();
  await page.getByTestId('pasang-layar-kode').fill(kode);
  await kirim.click();
  await expect(page.getByTestId('layar-toko')).toBeVisible({ timeout: 20_000 });
}

test('pairing, images before the first playlist, a missing image keeps the old slides, 403 shows its message', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro, { settings: { layarToko: { intervalPollMs: 5000 } } });
  const img = await kontrol(qiro, 'image', { storeId: toko.storeId, lebar: 640, tinggi: 360 });
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 'g1', jenis: 'GAMBAR', gambar: img.path, judul: 'Promo Akhir Tahun', durasiDetik: 30 }] });
  // The image answers slowly: the slide must not show before it is in the cache.
  await addFault(qiro, { path: '/resources/image*', mode: 'delay', delayMs: 1500, times: 1 });
  await pasang(page, qiro, toko);
  await expect(page.getByTestId('slide-g1')).toBeVisible({ timeout: 20_000 });
  await expect(page.getByTestId('gambar-slide')).toBeVisible();
  await expect(page.getByText('Promo Akhir Tahun')).toBeVisible();
  const imgReq = (await requests(qiro, { path: '/resources/image' }))[0]!;
  expect(imgReq).toBeTruthy();
  await page.setViewportSize({ width: 1280, height: 720 });
  await potretChromium(page, 'layar-gambar-1280x720');

  // A new playlist whose image fails: the old slide stays.
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 't2', jenis: 'TEKS', judul: 'Baru', durasiDetik: 5 }, { id: 'g2', jenis: 'GAMBAR', gambar: '/uploads/hilang.png' }] });
  const sebelum = (await requests(qiro, { path: '/api/signage/playlist' })).length;
  await expect.poll(async () => (await requests(qiro, { path: '/api/signage/playlist' })).filter((r) => r.status === 200).length, { timeout: 20_000 }).toBeGreaterThan(1);
  expect((await requests(qiro, { path: '/api/signage/playlist' })).length).toBeGreaterThan(sebelum);
  await expect
    .poll(async () => (await requests(qiro, { path: '/resources/image' })).some((r) => JSON.stringify(r.query).includes('hilang') && r.status === 404), { timeout: 20_000 })
    .toBe(true);
  await expect(page.getByTestId('slide-g1')).toBeVisible();
  await expect(page.getByTestId('slide-t2')).toHaveCount(0);

  // 403: the message alone; a later 200 brings the slides back.
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 't3', jenis: 'TEKS', judul: 'Selamat datang', isi: 'Diskon 10% hari ini', durasiDetik: 20 }] });
  await addFault(qiro, { path: '/api/signage/playlist', mode: 'status', status: 403, message: 'Paket toko tidak mencakup Layar Toko.', code: 'PLAN' });
  await expect(page.getByTestId('layar-tolak')).toHaveText('Paket toko tidak mencakup Layar Toko.', { timeout: 20_000 });
  await clearFaults(qiro);
  await expect(page.getByTestId('slide-t3')).toBeVisible({ timeout: 20_000 });
  await potretChromium(page, 'layar-teks-1280x720');
  await page.setViewportSize({ width: 1080, height: 1920 });
  await potretChromium(page, 'layar-teks-1080x1920');
});

test('the hidden exit: a wrong password keeps the pairing, the right one leaves; a revocation sends the device to sign-in', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro, { settings: { layarToko: { intervalPollMs: 5000 } } });
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 't1', jenis: 'TEKS', judul: 'Halo', durasiDetik: 20 }] });
  await pasang(page, qiro, toko);
  await expect(page.getByTestId('slide-t1')).toBeVisible({ timeout: 20_000 });

  const pintu = page.getByTestId('layar-pintu-keluar');
  const kotak = (await pintu.boundingBox())!;
  await page.mouse.move(kotak.x + 40, kotak.y + 40);
  await page.mouse.down();
  await expect(page.getByText('Keluar dari Layar Toko', { exact: true }).first()).toBeVisible({ timeout: 5_000 });
  await page.mouse.up();
  const keluar = page.getByRole('button', { name: 'Keluar', exact: true });
  await expect(keluar).toBeDisabled();
  await page.getByRole('textbox', { name: 'Email / username' }).fill(toko.pemilik.email);
  await page.getByRole('textbox', { name: 'Password' }).fill('salah-sekali');
  await keluar.click();
  await expect(page.getByTestId('layar-keluar-galat')).toHaveText('Email/username atau password salah.');
  expect(await page.evaluate(() => (window as any).__kovraAkar.useLayarStore.getState().token)).toBeTruthy();
  await page.getByRole('textbox', { name: 'Password' }).fill('sandi-uji-123');
  await keluar.click();
  await expect.poll(() => jalur(page), { timeout: 20_000 }).toBe('/login');

  // Paired again, then revoked by the back office: the next poll leaves for sign-in.
  await pasang(page, qiro, toko);
  await kontrol(qiro, 'revoke', { storeId: toko.storeId });
  await expect.poll(() => jalur(page), { timeout: 20_000 }).toBe('/login');
  expect(await page.evaluate(() => (window as any).__kovraAkar.useLayarStore.getState().dicabut)).toBe(true);
});

test('with a fixed clock: dark before opening and lit at 09:00 WIB; a stalled poll is given up and the next one recovers; "offline" after 7 days without contact', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const jam = { sen: ['09:00', '17:00'], sel: ['00:00', '23:59'], rab: null, kam: null, jum: null, sab: null, min: null };
  const toko = await tokoBaru(qiro, { settings: { jamBuka: jam, layarToko: { intervalPollMs: 5000, jamTayang: 'JAM_BUKA', transisi: 'NONE' } } });
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 't1', jenis: 'TEKS', judul: 'Buka', durasiDetik: 20 }] });
  // Monday 08:59 at UTC+7.
  await page.clock.install({ time: new Date('2026-12-14T01:59:00Z') });
  await pasang(page, qiro, toko);
  await expect(page.getByTestId('layar-gelap')).toBeVisible({ timeout: 20_000 });
  await expect(page.getByTestId('layar-gelap')).toHaveAttribute('aria-label', 'Di luar jam buka');
  await page.clock.fastForward('01:00');
  await expect(page.getByTestId('slide-t1')).toBeVisible({ timeout: 10_000 });

  // A poll held open: given up after 30 s, the next poll brings the new slides.
  await addFault(qiro, { path: '/api/signage/playlist', mode: 'delay', delayMs: 60_000, times: 1 });
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 't2', jenis: 'TEKS', judul: 'Baru', durasiDetik: 20 }] });
  await expect.poll(async () => (await requests(qiro, { path: '/api/signage/playlist' })).some((r) => r.status === null), { timeout: 20_000 }).toBe(true);
  await page.clock.fastForward('00:31');
  await page.clock.fastForward('00:06');
  await expect(page.getByTestId('slide-t2')).toBeVisible({ timeout: 15_000 });

  // No contact for more than 7 days: the slides stay, "offline" shows.
  await addFault(qiro, { path: '/api/signage/playlist', mode: 'cut' });
  await expect(page.getByTestId('layar-offline')).toHaveCount(0);
  await page.clock.fastForward(7 * 24 * 3_600_000 + 60_000);
  await page.clock.fastForward('00:31');
  await expect(page.getByTestId('layar-offline')).toHaveText('offline', { timeout: 10_000 });
  await expect(page.getByTestId('slide-t2')).toBeVisible();
  await clearFaults(qiro);
});

test('every slide kind with its texts and prices at 1280×720, 1920×1080 and 1080×1920; slides out of their window leave "Belum ada slide yang tayang"', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro, { produk: 4, settings: { layarToko: { intervalPollMs: 5000, transisi: 'NONE' } } });
  const img = await kontrol(qiro, 'image', { storeId: toko.storeId, lebar: 1600, tinggi: 900 });
  const foto = await kontrol(qiro, 'image', { storeId: toko.storeId, lebar: 960, tinggi: 960, warna: '#f59e0b', warna2: '#7c2d12' });
  const r = await fetch(`${qiro.url}/api/mobile/products`, { headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId } });
  const produk = (await r.json()).products as { kode: string; nama: string; hargajual: number }[];
  const rp = (n: number) => new RegExp(`Rp\\s?${n.toLocaleString('id-ID').replace(/\./g, '\\.')}`);
  const kasus = [
    { slide: { id: 'gambar', jenis: 'GAMBAR', gambar: img.path, judul: 'Promo' }, teks: ['Promo'] },
    { slide: { id: 'teks', jenis: 'TEKS', judul: 'Selamat datang', isi: 'Buka setiap hari' }, teks: ['Selamat datang', 'Buka setiap hari'] },
    { slide: { id: 'poster', jenis: 'POSTER', gambar: foto.path, label: 'hemat', judul: 'Harga spesial', latar: 'BIRU', latarTemplate: 'kota', produk: [produk[0]!.kode] }, teks: ['HEMAT', 'Harga spesial'], harga: produk[0]!.hargajual },
    { slide: { id: 'produk', jenis: 'PRODUK', catatan: 'Stok terbatas', produk: [produk[1]!.kode] }, teks: [produk[1]!.nama, 'Stok terbatas'], harga: produk[1]!.hargajual },
    { slide: { id: 'harga', jenis: 'HARGA', judul: 'Daftar harga', kolom: 2, produk: produk.map((p) => p.kode) }, teks: ['Daftar harga', ...produk.map((p) => p.nama)] },
  ];
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [kasus[0]!.slide] });
  await pasang(page, qiro, toko);
  for (const k of kasus) {
    await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [k.slide] });
    await page.setViewportSize({ width: 1280, height: 720 });
    const s = page.getByTestId(`slide-${k.slide.id}`);
    await expect(s).toBeVisible({ timeout: 20_000 });
    for (const t of k.teks) await expect(s.getByText(t, { exact: true }).first()).toBeVisible();
    if (k.harga) await expect(s.getByText(rp(k.harga)).first()).toBeVisible();
    // Pictures come from the cache: the poster's product photo and the picture slide's image are drawn.
    if (k.slide.id === 'poster') await expect(s.getByTestId('foto-poster')).toBeVisible();
    if (k.slide.id === 'gambar') await expect(s.getByTestId('gambar-slide')).toBeVisible();
    for (const [w, h] of [[1280, 720], [1920, 1080], [1080, 1920]] as const) {
      await page.setViewportSize({ width: w, height: h });
      await page.waitForTimeout(300);
      for (const t of k.teks) await expect(s.getByText(t, { exact: true }).first(), `${t} at ${w}x${h}`).toBeVisible();
      await potretChromium(page, `layar-${k.slide.id}-${w}x${h}`);
    }
  }
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 'lewat', jenis: 'TEKS', judul: 'Lewat', akhirTayang: '2020-01-01T00:00:00Z' }] });
  await expect(page.getByText('Belum ada slide yang tayang')).toBeVisible({ timeout: 20_000 });
});

test('a 304 refreshes the last contact, a 500 does not', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const toko = await tokoBaru(qiro, { settings: { layarToko: { intervalPollMs: 5000 } } });
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 't1', jenis: 'TEKS', judul: 'Halo' }] });
  await pasang(page, qiro, toko);
  await expect(page.getByTestId('slide-t1')).toBeVisible({ timeout: 20_000 });
  const kontak = () => page.evaluate(() => (window as any).__kovraAkar.useLayarStore.getState().tersimpan?.kontakTerakhir as number);
  const jumlah = async (status: number) => (await requests(qiro, { path: '/api/signage/playlist' })).filter((r) => r.status === status).length;
  const awal = await kontak();
  await expect.poll(() => jumlah(304), { timeout: 20_000 }).toBeGreaterThan(0);
  await expect.poll(kontak).toBeGreaterThan(awal);
  await addFault(qiro, { path: '/api/signage/playlist', mode: 'status', status: 500, message: 'Rusak.' });
  // Polls run one at a time: once a 500 is logged, every earlier answer has reached the page.
  await expect.poll(() => jumlah(500), { timeout: 20_000 }).toBeGreaterThan(0);
  const sebelum = await kontak();
  // The next 500 has reached the page once the poll after it is on its way.
  await expect.poll(() => jumlah(500), { timeout: 20_000 }).toBeGreaterThan(1);
  const n = (await requests(qiro, { path: '/api/signage/playlist' })).length;
  await expect.poll(async () => (await requests(qiro, { path: '/api/signage/playlist' })).length, { timeout: 20_000 }).toBeGreaterThan(n);
  expect(await kontak()).toBe(sebelum);
  await expect(page.getByTestId('slide-t1')).toBeVisible();
  await clearFaults(qiro);
});

test('a 429 holds the next poll for its Retry-After, or 60 s without one, and the slides stay', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const toko = await tokoBaru(qiro, { settings: { layarToko: { intervalPollMs: 5000, transisi: 'NONE' } } });
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 't1', jenis: 'TEKS', judul: 'Halo', durasiDetik: 20 }] });
  await page.clock.install({ time: new Date('2026-12-15T03:00:00Z') });
  // Over the fake clock: the page counts the polls it starts and notes every wait of 5 s or more it sets.
  await page.addInitScript(() => {
    const w = window as any;
    const asli = window.fetch.bind(window);
    const jam = window.setTimeout.bind(window);
    w.__poll = 0;
    w.__jeda = [];
    window.fetch = (...a: Parameters<typeof fetch>) => {
      if (String(a[0] instanceof Request ? a[0].url : a[0]).includes('/api/signage/playlist')) w.__poll++;
      return asli(...a);
    };
    w.setTimeout = (f: () => void, ms?: number, ...rest: unknown[]) => {
      if ((ms ?? 0) >= 5000) w.__jeda.push(ms);
      return jam(f, ms, ...rest);
    };
  });
  await pasang(page, qiro, toko);
  await expect(page.getByTestId('slide-t1')).toBeVisible({ timeout: 20_000 });
  const poll = () => page.evaluate(() => (window as any).__poll as number);
  const jeda = () => page.evaluate(() => (window as any).__jeda as number[]);
  // Retry-After in seconds; -1: the answer carries none.
  for (const [retryAfter, tungguS] of [[120, 120], [-1, 60]] as const) {
    const sudah = (await jeda()).length;
    await addFault(qiro, { path: '/api/signage/playlist', mode: 'status', status: 429, message: 'Terlalu banyak permintaan.', retryAfter, times: 1 });
    await page.clock.fastForward('00:06');
    // The poll loop's next wait after the 429 is the server's, not the 5 s period.
    await expect.poll(async () => (await jeda()).slice(sudah), { timeout: 10_000 }).toContain(tungguS * 1000);
    const n = await poll();
    await page.clock.fastForward((tungguS - 5) * 1000);
    expect(await poll(), `no poll within ${tungguS} s after a 429 with Retry-After ${retryAfter}`).toBe(n);
    await expect(page.getByTestId('slide-t1')).toBeVisible();
    await expect(page.getByTestId('layar-tolak')).toHaveCount(0);
    await page.clock.fastForward(6_000);
    await expect.poll(poll, { timeout: 10_000 }).toBe(n + 1);
  }
});

test('with the fade each new slide comes in from transparent to fully shown; without it the slide changes at once', async ({ page, qiro }) => {
  test.setTimeout(60_000);
  const toko = await tokoBaru(qiro, { settings: { layarToko: { intervalPollMs: 5000, transisi: 'FADE' } } });
  await kontrol(qiro, 'slides', { storeId: toko.storeId, slides: [{ id: 'a', jenis: 'TEKS', judul: 'Satu', durasiDetik: 1 }, { id: 'b', jenis: 'TEKS', judul: 'Dua', durasiDetik: 1 }] });
  await pasang(page, qiro, toko);
  const pudar = page.getByTestId('layar-pudar');
  const opasitas = () => pudar.evaluate((e) => Number(getComputedStyle(e).opacity));
  // Each change starts below full opacity and ends at it.
  for (const id of ['b', 'a']) {
    await expect(page.getByTestId(`slide-${id}`)).toBeVisible({ timeout: 10_000 });
    await expect.poll(opasitas, { timeout: 5_000, intervals: [50] }).toBe(1);
    await expect.poll(opasitas, { timeout: 5_000, intervals: [50] }).toBeLessThan(1);
  }
  await fetch(`${qiro.url}/api/_test/store-settings`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ storeId: toko.storeId, set: { layarToko: { intervalPollMs: 5000, transisi: 'NONE' } } }) });
  await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useLayarStore.getState().tersimpan?.muatan.playlist.transisi), { timeout: 15_000 }).toBe('NONE');
  await expect(pudar).toHaveCSS('transition-duration', '0s');
  // Slides still change every second, each at full opacity from its first frame.
  const tampil = await page.evaluate(() => new Promise<number[]>((res) => {
    const e = document.querySelector('[data-testid="layar-pudar"]')!;
    const out: number[] = [];
    const t0 = performance.now();
    const f = () => { out.push(Number(getComputedStyle(e).opacity)); if (performance.now() - t0 < 2500) requestAnimationFrame(f); else res(out); };
    requestAnimationFrame(f);
  }));
  expect(Math.min(...tampil)).toBe(1);
});
