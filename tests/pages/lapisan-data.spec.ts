import { test, expect } from './fixtures';
import { addFault, clearFaults, clearRequests, redactedBody, redactedSecret, requests } from '../lib/qiro';
import { bukaUji, headerKami, jalankan, masukkan, pemilikBaru } from './uji';

test.beforeEach(async ({ qiro }) => {
  // The worker's server is shared with other files' tests: clear only faults; every test makes its own owner.
  await clearFaults(qiro);
});

test.describe('request headers', () => {
  test('a signed-in request carries exactly the session, store, device and app headers', async ({ page, qiro }) => {
    const o = await pemilikBaru(qiro);
    await bukaUji(page, qiro);
    await masukkan(page, o.token, o.storeId);
    await clearRequests(qiro);
    expect(await jalankan(page, 'k.meApi.capabilities()')).toMatchObject({ ok: true });
    const [r] = await requests(qiro, { path: '/api/mobile/me/capabilities' });
    const h = headerKami(r.headers);
    expect(Object.keys(h).sort()).toEqual(
      [
        'authorization',
        'content-type',
        'x-app-platform',
        'x-app-version',
        'x-device-id',
        'x-device-secret',
        'x-qty-desimal',
        'x-store-id',
      ].sort(),
    );
    // The request log shows credentials only as fingerprints of what was sent.
    expect(h).toMatchObject({
      authorization: `Bearer ${redactedSecret(o.token)}`,
      'content-type': 'application/json',
      'x-store-id': o.storeId,
      'x-qty-desimal': '1',
      'x-app-platform': 'Android',
      'x-app-version': '1.32.0',
    });
    expect(h['x-device-id']).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const rahasia = (await jalankan(page, 'k.getDeviceSecret()')) as { ok: true; v: string };
    expect(rahasia.v).toMatch(/^[0-9a-f]{64}$/);
    expect(h['x-device-secret']).toBe(redactedSecret(rahasia.v));

    // Credentials rest sealed in local storage; the device id is plain.
    const tersimpan = await page.evaluate(() => ({
      token: localStorage.getItem('qiro_session_token'),
      secret: localStorage.getItem('qiro_device_secret'),
      id: localStorage.getItem('qiro_device_id'),
    }));
    expect(tersimpan.token).toMatch(/^kvr1:/);
    expect(tersimpan.token).not.toContain(o.token);
    expect(tersimpan.secret).toMatch(/^kvr1:/);
    expect(tersimpan.secret).not.toContain(rahasia.v);
    expect(tersimpan.id).toBe(h['x-device-id']);

    // A reload keeps the device id and secret and still reads the sealed token.
    await page.reload();
    await expect(page.getByTestId('uji-siap')).toBeAttached();
    await clearRequests(qiro);
    expect(await jalankan(page, 'k.meApi.capabilities()')).toMatchObject({ ok: true });
    const [r2] = await requests(qiro, { path: '/api/mobile/me/capabilities' });
    expect(headerKami(r2.headers)).toEqual({ ...h });
  });

  test('a skipAuth request keeps the store id and sends no token and no device headers', async ({ page, qiro }) => {
    const o = await pemilikBaru(qiro);
    await bukaUji(page, qiro);
    await masukkan(page, o.token, o.storeId);
    await clearRequests(qiro);
    await jalankan(page, `k.authApi.signIn(${JSON.stringify(o.email)}, ${JSON.stringify(o.password)})`);
    const [r] = await requests(qiro, { path: '/api/auth/sign-in/email' });
    expect(headerKami(r.headers)).toEqual({
      'content-type': 'application/json',
      'x-store-id': o.storeId,
      'x-qty-desimal': '1',
      'x-app-platform': 'Android',
      'x-app-version': '1.32.0',
    });
    expect(r.body).toEqual(redactedBody({ email: o.email, password: o.password }));
  });
});

test.describe('failures', () => {
  test('time-out, server messages and a dropped connection', async ({ page, qiro }) => {
    const o = await pemilikBaru(qiro);
    await bukaUji(page, qiro);
    await masukkan(page, o.token, o.storeId);

    await addFault(qiro, { path: '/api/mobile/kas', mode: 'delay', delayMs: 4_000, times: 1 });
    expect(await jalankan(page, `k.request('/api/mobile/kas', { timeoutMs: 2500 })`)).toEqual({
      ok: false,
      name: 'NetworkError',
      message: 'Server tidak menjawab dalam 3 detik',
    });
    // The time-out tells the online state nothing.
    expect(await jalankan(page, 'k.keadaanOnline().online')).toEqual({ ok: true, v: true });

    await addFault(qiro, { path: '/api/mobile/tasks', mode: 'status', status: 409, code: 'BENTROK', message: 'Data bentrok', times: 1 });
    expect(await jalankan(page, 'k.taskApi.list()')).toEqual({
      ok: false,
      name: 'ApiError',
      message: 'Data bentrok',
      status: 409,
      code: 'BENTROK',
    });

    const tak = await (await fetch(`${qiro.url}/api/tidak-ada`)).json();
    expect(await jalankan(page, `k.request('/api/tidak-ada')`)).toEqual({
      ok: false,
      name: 'ApiError',
      message: tak.message,
      status: 404,
      code: 'NOT_FOUND',
    });

    expect(await jalankan(page, `k.authApi.signIn(${JSON.stringify(o.email)}, 'salah-sandi')`)).toMatchObject({
      ok: false,
      name: 'ApiError',
      status: 401,
      code: 'INVALID_EMAIL_OR_PASSWORD',
    });

    // No count: the browser retries a GET once when a kept-alive connection closes without an answer.
    await addFault(qiro, { path: '/api/mobile/me/profile', mode: 'drop' });
    expect(await jalankan(page, 'k.profileApi.get()')).toEqual({
      ok: false,
      name: 'NetworkError',
      message: 'Tidak ada koneksi ke server',
    });
    await clearFaults(qiro);
  });
});

test.describe('refused session', () => {
  test('two 401s in one page load sign out once; after a new sign-in an expiry signs out again', async ({ page, qiro }) => {
    const o = await pemilikBaru(qiro);
    await bukaUji(page, qiro);
    // The handler the session store registers: sign out and forget the token.
    await jalankan(
      page,
      `(window.__keluar = 0, k.aturPenanganTakSah(async () => { window.__keluar++; k.setCachedAuthToken(null);
         await k.hapusAman(k.storageKeys.SESSION_TOKEN); }))`,
    );
    const masuk = async () => {
      const r = await jalankan(page, `k.authApi.signIn(${JSON.stringify(o.email)}, ${JSON.stringify(o.password)})`);
      expect(r.ok).toBe(true);
      const token = (r as { v: { token: string } }).v.token;
      await masukkan(page, token, o.storeId);
      return token;
    };
    const akhiriDiServer = async (token: string) => {
      const res = await fetch(`${qiro.url}/api/auth/sign-out`, { method: 'POST', headers: { authorization: `Bearer ${token}` } });
      expect(res.status).toBe(200);
    };
    const keluar = () => page.evaluate(() => (window as any).__keluar as number);

    const t1 = await masuk();
    expect(await jalankan(page, 'k.meApi.capabilities()')).toMatchObject({ ok: true });
    await akhiriDiServer(t1);
    const dua = await jalankan(
      page,
      `Promise.allSettled([k.meApi.capabilities(), k.storeApi.listStores()]).then(r => r.map(x => x.reason?.status))`,
    );
    expect(dua).toEqual({ ok: true, v: [401, 401] });
    await expect.poll(keluar).toBe(1);
    // A third refusal in the same session changes nothing either.
    expect(await jalankan(page, 'k.profileApi.get()')).toMatchObject({ ok: false, status: 401 });
    expect(await keluar()).toBe(1);

    const t2 = await masuk();
    expect(t2).not.toBe(t1);
    expect(await jalankan(page, 'k.meApi.capabilities()')).toMatchObject({ ok: true });
    await akhiriDiServer(t2);
    expect(await jalankan(page, 'k.meApi.capabilities()')).toMatchObject({ ok: false, status: 401 });
    await expect.poll(keluar).toBe(2);
  });
});

test.describe('online state', () => {
  test('the offline banner and its return message', async ({ page, context, qiro }) => {
    await bukaUji(page, qiro);
    await expect(page.getByText('Mode offline', { exact: false })).toHaveCount(0);
    await context.setOffline(true);
    await expect(page.getByText('Mode offline — transaksi disimpan di perangkat dan dikirim otomatis nanti.')).toBeVisible();
    // A request without a connection fails with the default message and leaves the page offline.
    expect(await jalankan(page, `k.request('/api/health', { skipAuth: true })`)).toEqual({
      ok: false,
      name: 'NetworkError',
      message: 'Tidak ada koneksi ke server',
    });
    expect(await jalankan(page, 'k.keadaanOnline().online')).toEqual({ ok: true, v: false });
    await context.setOffline(false);
    const kembali = page.getByText('Kembali online — antrean sedang disinkronkan.');
    await expect(kembali).toBeVisible();
    await expect(page.getByText('Mode offline', { exact: false })).toHaveCount(0);
    await expect(kembali).toHaveCount(0, { timeout: 5_000 });
  });

  test('an answer from the server turns an offline page online again', async ({ page, context, qiro }) => {
    await bukaUji(page, qiro);
    await context.setOffline(true);
    await expect(page.getByTestId('banner-offline')).toBeVisible();
    // The page learns of the connection from a real answer, before any network signal.
    await jalankan(page, `k.terapkanPeristiwaOnline({ jenis: 'sinyal', isConnected: false })`);
    await context.setOffline(false);
    await jalankan(page, `k.terapkanPeristiwaOnline({ jenis: 'sinyal', isConnected: false })`);
    expect(await jalankan(page, `k.request('/api/health', { skipAuth: true }).then(r => r.status)`)).toEqual({ ok: true, v: 200 });
    expect(await jalankan(page, 'k.keadaanOnline()')).toMatchObject({ ok: true, v: { online: true, sumber: 'bukti' } });
    await expect(page.getByTestId('banner-kembali-online')).toBeVisible();
  });
});

test.describe('shell bridge in a plain browser', () => {
  test('answers the fallbacks', async ({ page, qiro }) => {
    await bukaUji(page, qiro);
    expect(await jalankan(page, 'k.adaShellDesktop()')).toEqual({ ok: true, v: false });
    expect(await jalankan(page, 'k.daftarPrinterDesktop()')).toEqual({ ok: true, v: [] });
    expect(await jalankan(page, 'k.cetakMentahDesktop(new Uint8Array([27, 64]))')).toEqual({
      ok: true,
      v: { ok: false, pesan: 'Cetak langsung hanya tersedia di aplikasi desktop.' },
    });
    expect(await jalankan(page, 'k.getGoogleIdToken()')).toMatchObject({
      ok: false,
      message: 'Masuk dengan Google belum tersedia di versi aplikasi ini.',
    });
    expect(await jalankan(page, 'k.isGoogleAuthAvailable()')).toEqual({ ok: true, v: false });
    await expect(page.getByTestId('uji-google')).toHaveText('google-tidak');
  });

  test('with an injected bridge: printers, raw bytes and Google availability go through invoke', async ({ page, qiro }) => {
    await bukaUji(page, qiro, {
      sebelum: () => {
        const calls: unknown[] = [];
        (window as any).__calls = calls;
        (window as any).shellBridge = {
          invoke(cmd: string, args?: unknown) {
            calls.push([cmd, args ?? null]);
            if (cmd === 'list_printers') return Promise.resolve([{ name: 'Kasir', is_default: true }]);
            if (cmd === 'google_tersedia') return Promise.resolve(true);
            if (cmd === 'print_raw') return (args as any).printer === 'Mati' ? Promise.reject('Printer "Mati" tidak ditemukan') : Promise.resolve(null);
            return Promise.reject('unknown');
          },
        };
      },
    });
    await expect(page.getByTestId('uji-google')).toHaveText('google-ada');
    expect(await jalankan(page, 'k.adaShellDesktop()')).toEqual({ ok: true, v: true });
    expect(await jalankan(page, 'k.daftarPrinterDesktop()')).toEqual({ ok: true, v: [{ nama: 'Kasir', bawaan: true }] });
    expect(await jalankan(page, 'k.cetakMentahDesktop(new Uint8Array([27, 64]))')).toEqual({ ok: true, v: { ok: true } });
    expect(await jalankan(page, `k.cetakMentahDesktop([1, 2], 'Mati')`)).toEqual({
      ok: true,
      v: { ok: false, pesan: 'Printer "Mati" tidak ditemukan' },
    });
    const calls = await page.evaluate(() => (window as any).__calls);
    expect(calls).toEqual(
      expect.arrayContaining([
        ['print_raw', { data: [27, 64] }],
        ['print_raw', { printer: 'Mati', data: [1, 2] }],
        ['list_printers', null],
        ['google_tersedia', null],
      ]),
    );
  });
});

test.describe('money text', () => {
  test('is rupiah with a no-break space, set in the monospaced face the page ships', async ({ page, qiro, consoleErrors }) => {
    await bukaUji(page, qiro);
    const uang = page.getByTestId('uji-uang');
    await expect(uang).toHaveText('Rp\u00a01.234.567');
    const gaya = await uang.evaluate((el) => getComputedStyle(el).fontFamily);
    expect(gaya).toContain('JetBrainsMono_600SemiBold');
    expect(await page.evaluate(() => document.fonts.check('14px JetBrainsMono_600SemiBold'))).toBe(true);
    const lebar = async (id: string) => (await page.getByTestId(id).boundingBox())!.width;
    // Digits line up: a run of ones is exactly as wide as a run of eights.
    expect(await lebar('uji-uang-1')).toBeCloseTo(await lebar('uji-uang-8'), 1);
    expect(consoleErrors).toEqual([]);
  });
});
