// The manager's attendance screens and the own check-in in Chromium: a terminal created on the screen pairs a
// second device with the code shown, PINs and their field, shifts refused by the server's bounds, the schedule's
// first 60 rows, the geofence from the device's position, and check-in bodies with and without a geofence.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { permintaanToko, tokoAbsen, type TokoAbsen } from '../lib/absensi';
import { bukaHalaman, masukApi, pasangSesi } from '../lib/jual';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { temaAwal } from '../lib/tema';

async function masuk(page: Page, qiro: { url: string }, email: string, password: string, path: string) {
  await pasangSesi(page, await masukApi(qiro, email, password));
  await bukaHalaman(page, qiro, path);
}
const toast = (page: Page) => page.getByTestId('toast-pesan');

test('the owner creates a terminal, reads its code, a second device pairs with it; PINs are set on the screen', async ({ page, browser, qiro }) => {
  const t = await tokoAbsen(qiro);
  await masuk(page, qiro, t.owner.email, t.owner.password, '/attendance-terminals');
  await expect(page.getByTestId('layar-terminal-absensi')).toBeVisible();
  await expect(page.getByText('Belum ada terminal. Tambahkan untuk karyawan yang tidak memasang aplikasi.')).toBeVisible();
  await expect(page.getByText('Titik lokasi toko belum diatur (Manajemen Shift) — mode "Wajib di lokasi toko" belum memeriksa jarak.')).toBeVisible();
  await page.getByRole('button', { name: 'Tambah terminal' }).click();
  await page.getByTestId('terminal-nama').locator('input').or(page.getByTestId('terminal-nama')).first().fill('Tablet kasir depan');
  await page.getByRole('button', { name: 'Buat & tampilkan kode' }).click();
  await expect(page.getByTestId('kode-pasang')).toHaveText(/^\d{6}$/);
  const kode = (await page.getByTestId('kode-pasang').innerText()).trim();
  await expect(page.getByTestId('lembar-kode')).toContainText('Kode pemasangan · Tablet kasir depan');

  const lain = await browser.newContext();
  try {
    const p2 = await lain.newPage();
    await p2.addInitScript(() => {
      localStorage.setItem('kovra_uji', '1');
      localStorage.setItem('qiro_onboarding_done', '1');
    });
    await p2.goto(`${qiro.url}/kasir/terminal-pair`);
    await p2.getByTestId('pasang-kode').fill(kode);
    await p2.getByTestId('pasang-kirim').click();
    await expect(p2.getByTestId('kiosk-siaga')).toBeVisible({ timeout: 30_000 });
    await expect(p2.getByTestId('kiosk-kepala')).toContainText('Terminal absensi · Tablet kasir depan');
  } finally {
    await lain.close();
  }
  await page.keyboard.press('Escape');
  // The list is fresh for a short while; its next read shows the paired device.
  await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['attendance-terminals'] }));
  await expect(page.getByTestId('kartu-terminal')).toContainText('Aktif');
  await expect(page.getByTestId('terminal-kode')).toHaveText('Pindahkan');

  // The PIN field keeps digits only; five of them keep "Simpan PIN" off.
  await page.getByRole('button', { name: `Atur PIN ${t.member.name}` }).click();
  const isian = page.getByTestId('pin-baru').locator('input').or(page.getByTestId('pin-baru')).first();
  await isian.pressSequentially('12ab34x5');
  await expect(isian).toHaveValue('12345');
  await expect(page.getByTestId('pin-simpan')).toBeDisabled();
  await isian.pressSequentially('6');
  await page.getByTestId('pin-simpan').click();
  await expect(toast(page)).toContainText('PIN terlalu mudah ditebak');
  await isian.fill('');
  await isian.pressSequentially('120845');
  await page.getByTestId('pin-simpan').click();
  await expect(toast(page)).toHaveText(`PIN ${t.member.name} disimpan.`);
  await expect(page.getByTestId('kartu-pin').filter({ hasText: t.member.name })).toContainText(`${t.member.username} · PIN aktif`);
});

test('shifts refused by the bounds, 61 schedules show 60 and more, the geofence from this device', async ({ browser, qiro }) => {
  const t = await tokoAbsen(qiro);
  const shift = await t.pemilik('/api/mobile/settings/shifts', { intent: 'create_shift', name: 'Pagi', startTime: '08:00', endTime: '16:00' });
  expect(shift.message).toBe('Tersimpan');
  const { shifts } = await t.pemilik('/api/mobile/settings/shifts');
  for (let i = 0; i < 61; i++) {
    const d = new Date(Date.UTC(2026, 0, 1 + i)).toISOString().slice(0, 10);
    await t.pemilik('/api/mobile/settings/shifts', { intent: 'assign_shift', userId: t.member.username, shiftId: shifts[0].id, date: d });
  }
  const context = await browser.newContext({ geolocation: { latitude: -6.175392, longitude: 106.827153 }, permissions: ['geolocation'] });
  const page = await context.newPage();
  try {
    await masuk(page, qiro, t.owner.email, t.owner.password, '/shifts');
    await expect(page.getByTestId('layar-shift')).toBeVisible();
    await expect(page.getByText('Otomatis aktif: toko sudah punya shift, jadwal, atau catatan absen.')).toBeVisible();
    await expect(page.getByTestId('kartu-jadwal')).toHaveCount(60);
    await page.getByTestId('jadwal-lagi').click();
    await expect(page.getByTestId('kartu-jadwal')).toHaveCount(61);

    await page.getByRole('button', { name: 'Tambah shift' }).click();
    const isi = (id: string) => page.getByTestId(id).locator('input').or(page.getByTestId(id)).first();
    await isi('shift-nama').fill('Malam');
    await isi('shift-mulai').fill('25:00');
    await page.getByTestId('lembar-shift').getByRole('button', { name: 'Simpan' }).click();
    await expect(toast(page)).toHaveText('Jam mulai dan selesai harus berformat HH:mm (00:00–23:59).');
    await isi('shift-mulai').fill('22:00');
    await isi('shift-selesai').fill('06:00');
    await page.getByTestId('lembar-shift').getByRole('button', { name: 'Simpan' }).click();
    await expect(page.getByTestId('kartu-shift').filter({ hasText: 'Malam 22:00–06:00' })).toBeVisible();

    await page.getByRole('button', { name: 'Ambil lokasi GPS saat ini' }).click();
    await expect(page.getByTestId('geofence-posisi')).toHaveText('-6.17539, 106.82715');
    await isi('geofence-radius').fill('');
    await page.getByTestId('geofence-simpan').click();
    await expect(page.getByTestId('geofence-status')).toHaveText('Aktif: -6.17539, 106.82715 · radius 100 m');
    const [simpan] = (await permintaanToko(qiro, t.storeId, { path: '/api/mobile/settings/shifts', method: 'POST' })).filter((r: any) => r.body?.intent === 'save_geofence');
    expect(simpan.body).toEqual({ intent: 'save_geofence', latitude: -6.175392, longitude: 106.827153, radiusM: 100 });

    // Switched off explicitly: the hint follows.
    await page.getByRole('switch', { name: 'Absensi karyawan' }).click();
    await expect(page.getByText('Dinonaktifkan: menu Absensi & Lap. Kehadiran tersembunyi; catatan tetap aman.')).toBeVisible();
    // The rights were read afresh: the menu entry goes at once.
    await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useAuthStore.getState().menuSubmenus?.['reports.attendance'])).toBe(false);
    await page.getByRole('switch', { name: 'Absensi karyawan' }).click();
    await expect(page.getByText('Diaktifkan pengelola toko.')).toBeVisible();
    await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useAuthStore.getState().menuSubmenus?.['reports.attendance'])).toBeUndefined();
  } finally {
    await context.close();
  }
});

async function absenSaya(page: Page, qiro: { url: string }, t: TokoAbsen) {
  await masuk(page, qiro, t.member.email, 'kasir-1234', '/attendance');
  await expect(page.getByTestId('layar-absensi-saya')).toBeVisible();
}

test('own check-in without a geofence sends only the action, check-out tells the duration', async ({ page, qiro }) => {
  const t = await tokoAbsen(qiro);
  await t.pemilik('/api/mobile/settings/shifts', { intent: 'set_absensi', aktif: true });
  await absenSaya(page, qiro, t);
  await expect(page.getByText('Tanpa verifikasi lokasi')).toBeVisible();
  await expect(page.getByTestId('absen-belum')).toHaveText('Anda belum check-in hari ini');
  await page.getByTestId('absen-tombol').click();
  await expect(toast(page)).toHaveText('Check-in berhasil.');
  await expect(page.getByTestId('absen-bekerja')).toHaveText('Sedang bekerja · 0j 0m');
  await page.getByTestId('absen-tombol').click();
  await expect(toast(page)).toHaveText('Check-out berhasil. Durasi kerja 0j 0m.');
  const bodies = (await permintaanToko(qiro, t.storeId, { path: '/api/mobile/attendance', method: 'POST' })).map((r: any) => r.body);
  expect(bodies).toEqual([{ action: 'check-in' }, { action: 'check-out' }]);
});

test('own check-in with a geofence sends the position read', async ({ browser, qiro }) => {
  const t = await tokoAbsen(qiro);
  await t.pemilik('/api/mobile/settings/shifts', { intent: 'save_geofence', latitude: -6.2, longitude: 106.8, radiusM: 50 });
  await t.pemilik('/api/mobile/settings/shifts', { intent: 'set_absensi', aktif: true });
  const context = await browser.newContext({ geolocation: { latitude: -6.2001, longitude: 106.8 }, permissions: ['geolocation'] });
  const page = await context.newPage();
  try {
    await absenSaya(page, qiro, t);
    await expect(page.getByText('Check-in hanya bisa dilakukan dalam radius 50 m dari toko.')).toBeVisible();
    await page.getByTestId('absen-tombol').click();
    await expect(toast(page)).toHaveText('Check-in berhasil.');
    const bodies = (await permintaanToko(qiro, t.storeId, { path: '/api/mobile/attendance', method: 'POST' })).map((r: any) => r.body);
    expect(bodies).toEqual([{ action: 'check-in', latitude: -6.2001, longitude: 106.8 }]);
  } finally {
    await context.close();
  }
});

for (const tema of TEMA_POTRET) {
  test(`attendance screens for review (${tema})`, async ({ page, qiro }) => {
    test.setTimeout(120_000);
    const t = await tokoAbsen(qiro, { pin: '120845' });
    await t.pemilik('/api/mobile/settings/shifts', { intent: 'create_shift', name: 'Pagi', startTime: '08:00', endTime: '16:00' });
    await t.pemilik('/api/mobile/settings/attendance-terminals', { intent: 'terminal-create', label: 'Tablet depan', locationMode: 'ENFORCE' });
    await temaAwal(page, tema);
    const potret = async (nama: string) => {
      for (const lebar of LEBAR_POTRET) {
        await page.setViewportSize({ width: lebar, height: 900 });
        await page.waitForTimeout(400);
        await potretChromium(page, `absensi-${nama}-${lebar}-${tema}`);
      }
    };
    await masuk(page, qiro, t.owner.email, t.owner.password, '/shifts');
    await expect(page.getByTestId('kartu-shift')).toBeVisible();
    await potret('shift');
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(`${qiro.url}/kasir/attendance-terminals`);
    await expect(page.getByTestId('kartu-terminal')).toBeVisible({ timeout: 30_000 });
    await potret('terminal');
    await page.goto(`${qiro.url}/kasir/attendance`);
    await expect(page.getByTestId('absen-tombol')).toBeVisible({ timeout: 30_000 });
    await potret('saya');
  });
}
