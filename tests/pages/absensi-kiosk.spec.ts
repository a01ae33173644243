// The attendance kiosk in Chromium: a device paired with the owner's one-time code clocks staff in and out with
// their code and PIN, photo and position as the store asks, and leaves kiosk mode when revoked or exited.
import { chromium, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { addFault, clearFaults } from '../lib/qiro';
import { aturToko, catatanAbsen, jamWib, terminalBaru, tokoAbsen, type TokoAbsen } from '../lib/absensi';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { temaAwal } from '../lib/tema';

const PIN = '120845';

async function perangkatKiosk(context: BrowserContext, qiroUrl: string, kode: string): Promise<Page> {
  const page = await context.newPage();
  await page.addInitScript(() => {
    localStorage.setItem('kovra_uji', '1');
    localStorage.setItem('qiro_onboarding_done', '1');
  });
  await page.goto(`${qiroUrl}/kasir/terminal-pair`);
  await page.getByTestId('pasang-kode').fill(kode);
  await page.getByTestId('pasang-kirim').click();
  await expect(page.getByTestId('kiosk-siaga')).toBeVisible({ timeout: 30_000 });
  return page;
}

async function ketikKode(page: Page, kode: string) {
  await page.getByTestId('kiosk-mulai').click();
  await page.getByTestId('kiosk-isian-kode').fill(kode);
  await page.getByTestId('kiosk-lanjut').click();
  await expect(page.getByTestId('kiosk-pin')).toBeVisible();
}

async function ketikPin(page: Page, pin: string) {
  for (const d of pin) await page.getByRole('button', { name: `Angka ${d}`, exact: true }).click();
}

test('a paired device punches at the sixth digit and is idle again six seconds after the result', async ({ browser, qiro }) => {
  const t = await tokoAbsen(qiro, { pin: PIN });
  const kode = await terminalBaru(t);
  const context = await browser.newContext({ timezoneId: 'Asia/Jakarta', viewport: { width: 1280, height: 900 } });
  try {
    const page = await perangkatKiosk(context, qiro.url, kode);
    await expect(page.getByTestId('kiosk-kepala')).toContainText('Terminal absensi · Tablet depan');
    await page.clock.install();
    await ketikKode(page, t.member.username.toUpperCase());
    await expect(page.getByTestId('kiosk-nama')).toHaveText(t.member.name);
    await expect(page.getByTestId('kiosk-arah')).toHaveText('Absen MASUK');
    await ketikPin(page, PIN.slice(0, 5));
    await expect(page.getByLabel('PIN terisi 5 dari 6 digit')).toBeVisible();
    await page.getByRole('button', { name: 'Angka 5', exact: true }).click();
    await expect(page.getByTestId('kiosk-hasil')).toBeVisible();
    const [row] = await catatanAbsen(qiro, t.storeId);
    await expect(page.getByTestId('kiosk-hasil-jam')).toHaveText(`MASUK ${jamWib(row.check_in_ms)}`);
    await expect(page.getByTestId('kiosk-hasil-salam')).toHaveText(`Selamat bekerja, ${t.member.name}`);
    await page.clock.fastForward(5_500);
    await expect(page.getByTestId('kiosk-hasil')).toBeVisible();
    await page.clock.fastForward(700);
    await expect(page.getByTestId('kiosk-siaga')).toBeVisible();
    expect(row.source).toBe('TERMINAL');
    expect(row.latitude).toBeNull();
  } finally {
    await context.close();
  }
});

async function kameraPalsu(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream'],
  });
}

test('with photos on the countdown runs, a wrong PIN keeps the photo and qiro receives a JPEG', async ({ qiro }) => {
  test.setTimeout(120_000);
  const t = await tokoAbsen(qiro, { pin: PIN, fotoWajib: true });
  const kode = await terminalBaru(t);
  const b = await kameraPalsu();
  try {
    const context = await b.newContext({ timezoneId: 'Asia/Jakarta', viewport: { width: 1280, height: 1000 } });
    await context.grantPermissions(['camera'], { origin: qiro.url });
    const page = await perangkatKiosk(context, qiro.url, kode);
    await expect(page.getByTestId('kiosk-siaga')).toContainText('Foto wajah diambil sebagai bukti kehadiran dan disimpan 90 hari.');
    await ketikKode(page, t.member.email);
    await ketikPin(page, '120846');
    await expect(page.getByTestId('kiosk-foto')).toBeVisible();
    await expect(page.getByTestId('kiosk-hitung')).toHaveText('3', { timeout: 20_000 });
    await expect(page.getByTestId('kiosk-hitung')).toHaveText('1', { timeout: 5_000 });
    await expect(page.getByTestId('kiosk-galat-pin')).toHaveText('PIN salah. Sisa 4 percobaan.', { timeout: 20_000 });
    const kiriman: { ukuran: number; tipe: string }[] = [];
    page.on('request', (r) => {
      if (r.url().endsWith('/api/mobile/kiosk/punch')) kiriman.push({ ukuran: r.postDataBuffer()?.length ?? 0, tipe: r.headers()['content-type'] ?? '' });
    });
    // The photo taken before is sent again: no camera stage this time.
    await ketikPin(page, PIN);
    await expect(page.getByTestId('kiosk-hasil')).toBeVisible({ timeout: 20_000 });
    expect(kiriman).toHaveLength(1);
    expect(kiriman[0].tipe).toContain('multipart/form-data');
    const [row] = await catatanAbsen(qiro, t.storeId);
    expect(row.photo_file_jpeg).toBe(true);
    expect(row.photo_file_size).toBeGreaterThan(1000);
    expect(row.photo_file_size).toBeLessThan(2 * 1024 * 1024);
  } finally {
    await b.close();
  }
});

test('a camera grant that lands after the photo stage opened starts the countdown there', async ({ qiro }) => {
  test.setTimeout(120_000);
  const t = await tokoAbsen(qiro, { pin: PIN, fotoWajib: true });
  const kode = await terminalBaru(t);
  const b = await kameraPalsu();
  try {
    const context = await b.newContext({ timezoneId: 'Asia/Jakarta', viewport: { width: 1280, height: 1000 } });
    await context.grantPermissions(['camera'], { origin: qiro.url });
    // The screen's own camera request stays unanswered (a question box not yet answered) until the test lets it
    // go; the permission reads "prompt" until then, "granted" after, as a browser reports it.
    await context.addInitScript(() => {
      const w = window as any;
      let diberikan = false;
      let lepas: () => void = () => {};
      const gerbang = new Promise<void>((r) => (lepas = r));
      w.__lepasKamera = () => lepas();
      const asli = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
      navigator.mediaDevices.getUserMedia = async (c?: MediaStreamConstraints) => {
        if (!diberikan) {
          await gerbang;
          diberikan = true;
        }
        return asli(c);
      };
      const tanya = navigator.permissions.query.bind(navigator.permissions);
      navigator.permissions.query = async (d: any) => {
        const r = await tanya(d);
        if (d?.name !== 'camera' || diberikan) return r;
        return { state: 'prompt', name: 'camera', onchange: null, addEventListener() {}, removeEventListener() {}, dispatchEvent: () => false } as any;
      };
    });
    const page = await perangkatKiosk(context, qiro.url, kode);
    await ketikKode(page, t.member.email);
    await ketikPin(page, '120846');
    await expect(page.getByTestId('kiosk-foto-izin')).toBeVisible();
    await page.evaluate(() => (window as any).__lepasKamera());
    await expect(page.getByTestId('kiosk-hitung')).toHaveText('3', { timeout: 20_000 });
    await expect(page.getByTestId('kiosk-galat-pin')).toHaveText('PIN salah. Sisa 4 percobaan.', { timeout: 20_000 });
  } finally {
    await b.close();
  }
});

test('an ENFORCE terminal away from the store is refused "Di luar lokasi toko"', async ({ browser, qiro }) => {
  const t = await tokoAbsen(qiro, { pin: PIN });
  await t.pemilik('/api/mobile/settings/shifts', { intent: 'save_geofence', latitude: -6.2, longitude: 106.8, radiusM: 100 });
  const kode = await terminalBaru(t, 'Tablet gudang', 'ENFORCE');
  const context = await browser.newContext({ timezoneId: 'Asia/Jakarta', geolocation: { latitude: -6.21, longitude: 106.8 }, permissions: ['geolocation'] });
  try {
    const page = await perangkatKiosk(context, qiro.url, kode);
    await ketikKode(page, t.member.username);
    await ketikPin(page, PIN);
    await expect(page.getByTestId('kiosk-galat-judul')).toHaveText('Di luar lokasi toko');
    await expect(page.getByTestId('kiosk-galat-pesan')).toContainText('di luar radius toko');
    await page.getByTestId('kiosk-kembali').click();
    await context.setGeolocation({ latitude: -6.2003, longitude: 106.8 });
    await ketikKode(page, t.member.username);
    await ketikPin(page, PIN);
    await expect(page.getByTestId('kiosk-hasil')).toBeVisible();
    const [row] = await catatanAbsen(qiro, t.storeId);
    expect(row.distance_m).toBeGreaterThan(20);
    expect(row.distance_m).toBeLessThan(50);
  } finally {
    await context.close();
  }
});

test('a held-open punch ends in the failure stage after its time limit, and a server clock ahead is shown', async ({ browser, qiro }) => {
  const t = await tokoAbsen(qiro, { pin: PIN });
  const kode = await terminalBaru(t);
  const context = await browser.newContext({ timezoneId: 'Asia/Jakarta' });
  try {
    const page = await context.newPage();
    // The device clock runs five minutes behind the server's.
    await page.clock.install({ time: Date.now() - 5 * 60_000 });
    await page.addInitScript(() => {
      localStorage.setItem('kovra_uji', '1');
      localStorage.setItem('qiro_onboarding_done', '1');
    });
    await page.goto(`${qiro.url}/kasir/terminal-pair`);
    await page.getByTestId('pasang-kode').fill(kode);
    await page.getByTestId('pasang-kirim').click();
    await expect(page.getByTestId('kiosk-siaga')).toBeVisible({ timeout: 30_000 });
    // The clock redraws every 10 s; the device's own time would read five minutes earlier.
    await page.clock.fastForward(10_000);
    await expect(page.getByTestId('kiosk-jam')).toHaveText(new RegExp(`^(${jamWib(Date.now())}|${jamWib(Date.now() + 12_000)})$`));
    await addFault(qiro, { method: 'POST', path: '/api/mobile/kiosk/punch', mode: 'delay', delayMs: 90_000 });
    await ketikKode(page, t.member.username);
    await ketikPin(page, PIN);
    await expect(page.getByTestId('kiosk-kirim')).toContainText(`Mencatat absensi ${t.member.name}…`);
    // Idle checks never end the sending stage.
    await page.clock.fastForward(24_000);
    await expect(page.getByTestId('kiosk-kirim')).toBeVisible();
    await page.clock.fastForward(2_000);
    await expect(page.getByTestId('kiosk-galat-judul')).toHaveText('Tidak ada koneksi');
    await expect(page.getByTestId('kiosk-galat-pesan')).toHaveText('Terminal tidak tersambung ke server. Periksa Wi-Fi/kuota lalu coba lagi.');
  } finally {
    await clearFaults(qiro);
    await context.close();
  }
});

test('a revoked terminal shows its notice, and the exit takes an owner password', async ({ browser, qiro }) => {
  const t = await tokoAbsen(qiro, { pin: PIN });
  const kode = await terminalBaru(t);
  const context = await browser.newContext();
  try {
    const page = await perangkatKiosk(context, qiro.url, kode);
    // The exit dialog: a long press on the header, a wrong then the right password.
    const kepala = page.getByTestId('kiosk-kepala');
    const kotak = (await kepala.boundingBox())!;
    await page.mouse.move(kotak.x + 40, kotak.y + 20);
    await page.mouse.down();
    await page.waitForTimeout(3_300);
    await page.mouse.up();
    await expect(page.getByTestId('kiosk-dialog-keluar')).toBeVisible();
    await page.getByTestId('keluar-nama').fill(t.owner.email);
    await page.getByTestId('keluar-sandi').fill('salah-sekali');
    await page.getByTestId('keluar-kirim').click();
    await expect(page.getByTestId('keluar-galat')).toHaveText('Email/username atau password salah.');
    await page.getByTestId('keluar-sandi').fill(t.owner.password);
    await page.getByTestId('keluar-kirim').click();
    await expect(page.getByTestId('masuk-email')).toBeVisible({ timeout: 20_000 });

    // Paired again, then revoked by the owner: the next request shows the notice.
    const kode2 = (await t.pemilik('/api/mobile/settings/attendance-terminals', { intent: 'terminal-create', label: 'Tablet dua', locationMode: 'OFF' })).kode;
    const page2 = await perangkatKiosk(context, qiro.url, kode2);
    const list = await t.pemilik('/api/mobile/settings/attendance-terminals');
    const id = list.terminals.find((x: any) => x.label === 'Tablet dua').id;
    await t.pemilik('/api/mobile/settings/attendance-terminals', { intent: 'terminal-revoke', id });
    await page2.getByTestId('kiosk-mulai').click();
    await page2.getByTestId('kiosk-isian-kode').fill(t.member.username);
    await page2.getByTestId('kiosk-lanjut').click();
    await expect(page2.getByTestId('kiosk-dicabut')).toContainText('Terminal ini sudah dicabut');
    await page2.getByTestId('kiosk-kembali-masuk').click();
    await expect(page2.getByTestId('masuk-email')).toBeVisible();
  } finally {
    await context.close();
  }
});

for (const tema of TEMA_POTRET) {
  test(`kiosk stages for review (${tema})`, async ({ qiro }) => {
    test.setTimeout(180_000);
    const t = await tokoAbsen(qiro, { pin: PIN, fotoWajib: true });
    await aturToko(qiro, t.storeId, {});
    const kode = await terminalBaru(t);
    const b = await kameraPalsu();
    try {
      const context = await b.newContext({ timezoneId: 'Asia/Jakarta', viewport: { width: 1280, height: 900 } });
      await context.grantPermissions(['camera'], { origin: qiro.url });
      const page = await context.newPage();
      await temaAwal(page, tema);
      await page.addInitScript(() => {
        localStorage.setItem('kovra_uji', '1');
        localStorage.setItem('qiro_onboarding_done', '1');
      });
      await page.goto(`${qiro.url}/kasir/terminal-pair`);
      await page.getByTestId('pasang-kode').fill(kode);
      await page.getByTestId('pasang-kirim').click();
      await expect(page.getByTestId('kiosk-siaga')).toBeVisible({ timeout: 30_000 });
      const ukuran = [...LEBAR_POTRET.map((w) => ({ w, h: 900 })), { w: 1920, h: 1080 }];
      const potret = async (tahap: string) => {
        for (const u of ukuran) {
          await page.setViewportSize({ width: u.w, height: u.h });
          await page.waitForTimeout(150);
          await potretChromium(page, `absensi-kiosk-${tahap}-${u.w}-${tema}`);
        }
        await page.setViewportSize({ width: 1280, height: 900 });
      };
      await potret('siaga');
      await page.getByTestId('kiosk-mulai').click();
      await page.getByTestId('kiosk-isian-kode').fill(t.member.username);
      await potret('kode');
      await page.getByTestId('kiosk-lanjut').click();
      await ketikPin(page, '12');
      await potret('pin');
      await ketikPin(page, '0846');
      await expect(page.getByTestId('kiosk-hitung')).toBeVisible({ timeout: 20_000 });
      await potretChromium(page, `absensi-kiosk-foto-1280-${tema}`);
      await expect(page.getByTestId('kiosk-galat-pin')).toBeVisible({ timeout: 20_000 });
      await potret('pin-salah');
      await ketikPin(page, PIN);
      await expect(page.getByTestId('kiosk-hasil')).toBeVisible({ timeout: 20_000 });
      await potret('hasil');
      await page.getByTestId('kiosk-selesai').click();
      await aturToko(qiro, t.storeId, { ujiTerminalDijeda: true });
      await ketikKode(page, t.member.username);
      await ketikPin(page, PIN);
      await expect(page.getByTestId('kiosk-galat')).toBeVisible({ timeout: 20_000 });
      await potret('galat');
      await page.getByTestId('kiosk-kembali').click();
      await aturToko(qiro, t.storeId, { ujiTerminalDijeda: false, ujiTokoTerkunci: 'Langganan toko berakhir. Hubungi pemilik.' });
      await page.reload();
      await expect(page.getByTestId('kiosk-terkunci')).toBeVisible({ timeout: 30_000 });
      await potret('terkunci');
    } finally {
      await b.close();
    }
  });
}
