// The settings hub and the general store settings in Chromium: sections for the owner, an admin and a cashier
// without levels; the sign-out question with unsent sales; saving the store's identity (a refetch does not
// wipe what is being typed); the logo from a file and from the camera (Chromium's fake device); the business
// type change with the retyped name; screenshots of both screens at every width, light and dark.
import { crc32, deflateSync } from 'node:zlib';
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { requests, resetQiro } from '../lib/qiro';
import { ukuranLogo } from '../lib/logo';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { buka, hakPersis, selesaiMasuk, simpanSesi, tokoBaru } from './bingkai';

/** A plain red w × h PNG, written with zlib (a real picture for the file chooser). */
function pngMerah(w: number, h: number): Buffer {
  const potong = (jenis: string, isi: Buffer) => {
    const badan = Buffer.concat([Buffer.from(jenis, 'ascii'), isi]);
    const kepala = Buffer.alloc(4);
    kepala.writeUInt32BE(isi.length);
    const ekor = Buffer.alloc(4);
    ekor.writeUInt32BE(crc32(badan));
    return Buffer.concat([kepala, badan, ekor]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const baris = Buffer.alloc(1 + 3 * w);
  for (let x = 0; x < w; x++) baris.set([220, 30, 30], 1 + 3 * x);
  const data = deflateSync(Buffer.concat(Array.from({ length: h }, () => baris)));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), potong('IHDR', ihdr), potong('IDAT', data), potong('IEND', Buffer.alloc(0))]);
}

// Chromium's fake camera, beside the project's own launch settings.
test.use({
  launchOptions: {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream'],
  },
});

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

const bagian = (page: Page) =>
  page.evaluate(() => [...document.querySelectorAll('[data-testid^="bagian-"]')].map((e) => e.getAttribute('data-testid')!.slice(7)));

async function potret(page: Page, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(page.getByTestId(siap)).toBeVisible({ timeout: 20_000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await selesaiMasuk(page);
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await page.evaluate(() => localStorage.setItem('qiro_theme_mode', 'light'));
  await page.setViewportSize({ width: 1280, height: 900 });
}

test('hub sections follow the owner, an admin and a cashier without levels', async ({ browser, qiro }) => {
  test.setTimeout(120_000);
  const tokoAdmin = await tokoBaru(qiro, { stafRole: 'ADMIN' });
  const tokoKasir = await tokoBaru(qiro, { stafRole: 'KASIR' });
  await hakPersis(qiro, tokoKasir, { levels: { POS: 3 } });
  const kasus = [
    { toko: tokoAdmin, a: tokoAdmin.pemilik, harap: ['Akun', 'Data & Pembaruan', 'Pengaturan Toko', 'Pemilik Toko', 'Manajemen User', 'Printer', 'Tampilan', 'Mode Aplikasi'] },
    // The admin tier may switch to field sales: the mode section applies.
    { toko: tokoAdmin, a: tokoAdmin.staf, harap: ['Akun', 'Data & Pembaruan', 'Pengaturan Toko', 'Printer', 'Tampilan', 'Mode Aplikasi'] },
    { toko: tokoKasir, a: tokoKasir.staf, harap: ['Akun', 'Data & Pembaruan', 'Printer', 'Tampilan'] },
  ];
  for (const k of kasus) {
    const ctx = await browser.newContext();
    const page = await ctx.newPage();
    await simpanSesi(page, qiro, k.toko, k.a);
    await buka(page, qiro, '/settings');
    await expect(page.getByTestId('layar-pengaturan')).toBeVisible();
    await expect.poll(() => bagian(page), { message: k.a.email }).toEqual(k.harap);
    await expect(page.getByText(k.a.email, { exact: true })).toBeVisible();
    await ctx.close();
  }
});

test('sign-out asks with the number of unsent sales; the theme changes at once; screenshots', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings');
  await expect(page.getByTestId('layar-pengaturan')).toBeVisible();
  // Two sales the server has not taken yet, not due for another try. The wait stays within the longest
  // back-off a failed row can be given: a stamp beyond it reads as a clock that ran ahead and is due now,
  // so the next sync round would send these rows away before the question is asked.
  await page.evaluate(() =>
    (window as any).__kovraAkar.db.antre(async (d: any) => {
      const tunggu = new Date(Date.now() + 300_000).toISOString();
      for (const id of ['uji-1', 'uji-2'])
        await d.sql("INSERT INTO pending_transactions (id, nota, data, status, created_at, next_attempt_at) VALUES (?, ?, '{}', 'FAILED', ?, ?)", [id, id, new Date().toISOString(), tunggu]);
    }),
  );
  await page.getByTestId('pengaturan-keluar').click();
  await expect(page.getByText('Keluar dari akun?', { exact: true })).toBeVisible();
  await expect(
    page.getByText('Ada 2 transaksi yang belum terkirim ke server. Semuanya tetap tersimpan di perangkat dan akan dikirim setelah Anda masuk lagi di toko yang sama.', { exact: true }),
  ).toBeVisible();
  await page.getByRole('button', { name: 'Batal' }).click();
  await expect(page.getByText('2 transaksi', { exact: true })).toBeVisible();

  await page.getByTestId('tema-dark').click();
  await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark') || localStorage.getItem('qiro_theme_mode'))).toBeTruthy();
  await page.getByTestId('tema-light').click();
  // The mode applies live, each way, without a reload.
  const gelap = () => page.evaluate(() => document.documentElement.classList.contains('dark'));
  for (const [mode, harap] of [['dark', true], ['light', false], ['dark', true], ['light', false]] as const) {
    await page.getByTestId(`tema-${mode}`).click();
    await expect.poll(gelap, { message: mode }).toBe(harap);
  }

  // Account deletion: "hapus " enables the request.
  await page.getByRole('button', { name: 'Buka Hapus akun' }).click();
  const kirim = page.getByRole('button', { name: 'Ajukan hapus akun' });
  await expect(kirim).toBeDisabled();
  await page.getByTestId('hapus-akun-konfirmasi').fill('hapus ');
  await expect(kirim).toBeEnabled();
  await page.getByRole('button', { name: 'Batal' }).click();

  await potret(page, 'pengaturan-hub', 'layar-pengaturan');

  await page.getByTestId('pengaturan-keluar').click();
  await page.getByRole('dialog').getByRole('button', { name: 'Keluar', exact: true }).click();
  await expect(page.getByTestId('layar-pengaturan')).toHaveCount(0, { timeout: 20_000 });
});

test('general settings: save, typing survives a refetch, VAT cap, logo from a file and the camera, type change', async ({ page, qiro }) => {
  test.setTimeout(180_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-general');
  await expect(page.getByTestId('umum-nama')).toHaveValue('Toko Maju Jaya');

  await page.getByTestId('umum-ppn').fill('150');
  await expect(page.getByTestId('umum-ppn')).toHaveValue('100');
  await page.getByTestId('umum-ppn').fill('1234');
  await expect(page.getByTestId('umum-ppn')).toHaveValue('100');
  await page.getByTestId('umum-ppn').fill('11');

  // Typing, then the answer arrives again (a refetch on focus or an invalidation elsewhere): the typing stays.
  await page.getByTestId('umum-alamat').fill('Jl. Melati 5, Bandung');
  await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['settings-general'] }));
  await expect.poll(async () => (await requests(qiro, { path: '/api/mobile/settings/general', method: 'GET' })).length).toBeGreaterThan(1);
  await page.waitForTimeout(300);
  await expect(page.getByTestId('umum-alamat')).toHaveValue('Jl. Melati 5, Bandung');
  await expect(page.getByTestId('umum-ppn')).toHaveValue('11');

  await page.getByTestId('umum-simpan').click();
  await expect(page.getByText('Profil toko disimpan', { exact: true })).toBeVisible();
  const simpan = (await requests(qiro, { path: '/api/mobile/settings/general', method: 'PUT' })).at(-1)!;
  expect(simpan.body).toMatchObject({ nama: 'Toko Maju Jaya', alamat: 'Jl. Melati 5, Bandung', pajakppn: 11, tagline: null, strukPelanggan: true });
  const tersimpan = await (
    await fetch(`${qiro.url}/api/mobile/settings/general`, { headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId } })
  ).json();
  expect(tersimpan).toMatchObject({ alamat: 'Jl. Melati 5, Bandung', pajakppn: 11 });
  await expect(page.getByTestId('umum-alamat')).toHaveValue('Jl. Melati 5, Bandung');

  // Logo from a file (the gallery on the web is a file chooser).
  const pilih = page.waitForEvent('filechooser');
  await page.getByTestId('logo-galeri').click();
  await (await pilih).setFiles({ name: 'logo.png', mimeType: 'image/png', buffer: pngMerah(2400, 1300) });
  await expect(page.getByText('Logo toko diperbarui', { exact: true })).toBeVisible();
  await expect(page.getByTestId('logo-toko')).toBeVisible();
  const unggah = (await requests(qiro, { path: '/api/mobile/settings/logo', method: 'POST' })).at(-1)!;
  expect(JSON.stringify(unggah.body)).toContain('image/jpeg');
  // The centre square, at most 1,024 px, as a JPEG.
  expect(await ukuranLogo(qiro, toko)).toEqual({ jenis: 'image/jpeg', lebar: 1024, tinggi: 1024 });
  // In the background the catalogue is pulled and the receipt's logo refreshed.
  await expect
    .poll(() => page.evaluate(async () => ((await (window as any).__kovraAkar.db.getSyncMeta('receipt_logo_base64')) ?? '').length), { timeout: 20_000 })
    .toBeGreaterThan(100);
  await page.getByTestId('logo-hapus').click();
  await expect(page.getByText('Logo toko dihapus', { exact: true })).toBeVisible();

  // Logo from the camera: Chromium's fake device.
  await page.context().grantPermissions(['camera']);
  await page.getByTestId('logo-kamera').click();
  await expect(page.getByTestId('lembar-kamera-logo')).toBeVisible();
  await expect(page.getByTestId('ambil-foto-logo')).toBeEnabled({ timeout: 15_000 });
  await page.getByTestId('ambil-foto-logo').click();
  await expect(page.getByText('Logo toko diperbarui', { exact: true })).toBeVisible({ timeout: 15_000 });
  await expect(page.getByTestId('logo-toko')).toBeVisible();
  const foto = await ukuranLogo(qiro, toko);
  expect(foto.jenis).toBe('image/jpeg');
  expect(foto.lebar).toBe(foto.tinggi);

  // Business type: the stored type keeps the button disabled; another asks for the store's name.
  await expect(page.getByTestId('umum-ubah-jenis')).toBeDisabled();
  await page.getByTestId('jenis-FNB').click();
  await page.getByTestId('jenis-RETAIL').click();
  await expect(page.getByTestId('umum-ubah-jenis')).toBeDisabled();
  await page.getByTestId('jenis-FNB').click();
  await page.getByTestId('umum-ubah-jenis').click();
  await expect(page.getByText('Toko menjadi Makanan & Minuman. Level menu jabatan OWNER ditulis ulang dari template. Ketik ulang nama toko untuk melanjutkan.', { exact: true })).toBeVisible();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('textbox').fill('toko maju jaya');
  await dialog.getByRole('button', { name: 'Ubah' }).click();
  await expect(page.getByText('Jenis usaha diubah & menu bawaan diterapkan ulang', { exact: true })).toBeVisible();
  const ubah = (await requests(qiro, { path: '/api/mobile/settings/general', method: 'POST' })).at(-1)!;
  expect(ubah.body).toEqual({ intent: 'change_type', storeType: 'FNB', applyMenu: true, confirm: 'toko maju jaya' });
  await expect(page.getByTestId('umum-ubah-jenis')).toBeDisabled();

  await potret(page, 'pengaturan-umum', 'umum-nama');
});
