// Page help in Chromium: the info dot goes after one press and stays away after a reload; the help sheet's
// content; with a sheet open the screen map lists only the sheet's controls; screenshots of a help sheet.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';

let nomor = 0;
async function toko(q: Qiro): Promise<Sesi> {
  nomor++;
  const email = `bantuan-${process.pid}-${nomor}-${Date.now()}@uji.id`;
  const r = await seedQiro(q, {
    users: [{ email, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Maju Jaya', slug: `bantuan-${process.pid}-${nomor}-${Date.now()}`, owner: email, settings: { layananMejaMode: 'COUNTER' } }],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Maju Jaya' };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const keRute = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);
const potretPeta = (page: Page) => page.evaluate(() => (window as any).__kovraAkar.petaLayar.potret().elemen.map((e: any) => e.label) as string[]);

test('the info dot goes after one press and stays away after a reload; the sheet explains the screen', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await page.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(page, s);
  await bukaHalaman(page, qiro, '/history');
  await expect(tampak(page, 'layar-riwayat')).toBeVisible();
  const tombol = tampak(page, 'tombol-info');
  await expect(tombol).toHaveAccessibleName('Info halaman');
  await expect(tombol.getByTestId('titik-info')).toBeVisible();
  await tombol.click();
  const sheet = page.getByRole('dialog', { name: 'Riwayat' });
  await expect(sheet).toBeVisible();
  await expect(sheet).toContainText('Tentang halaman ini');
  await expect(sheet.getByTestId('info-ringkas')).toHaveText('Riwayat: semua transaksi kasir di perangkat ini dan status kirimnya.');
  await expect(sheet).toContainText('Yang bisa Anda lakukan');
  // The assistant is part of the frame, so the sheet offers it beside "Mengerti".
  await expect(sheet.getByRole('button', { name: 'Tanya Kovra' })).toBeVisible();
  await expect(tombol).toHaveAttribute('aria-expanded', 'true');

  // With the sheet open, the screen map lists only the sheet's controls.
  const diSheet = await potretPeta(page);
  expect(diSheet).toContain('Mengerti');
  expect(diSheet).toContain('Tanya Kovra');
  expect(diSheet).toContain('Tutup Riwayat');
  expect(diSheet).not.toContain('Info halaman');
  await sheet.getByTestId('info-mengerti').click();
  await expect(sheet).toHaveCount(0);
  await expect(tombol.getByTestId('titik-info')).toHaveCount(0);
  await expect.poll(() => potretPeta(page)).not.toContain('Mengerti');

  await page.reload();
  await expect(tampak(page, 'layar-riwayat')).toBeVisible();
  await expect(tampak(page, 'tombol-info')).toBeVisible();
  await page.waitForTimeout(500);
  await expect(tampak(page, 'tombol-info').getByTestId('titik-info')).toHaveCount(0);
  // Another screen still has its dot; its own record and related screens of its module.
  await keRute(page, '/(app)/kasir');
  await expect(tampak(page, 'layar-kasir')).toBeVisible();
  const diKasir = tampak(page, 'layar-kasir').getByTestId('tombol-info');
  await expect(diKasir.getByTestId('titik-info')).toBeVisible();
  await diKasir.click();
  const kasir = page.getByRole('dialog', { name: 'Kasir' });
  await expect(kasir).toContainText('Nota — nomor unik setiap transaksi, dipakai untuk mencari riwayat.');
  await expect(kasir).toContainText('Halaman terkait');
  await kasir.getByRole('radio', { name: 'Riwayat' }).click();
  await expect(tampak(page, 'layar-riwayat')).toBeVisible();
});

for (const tema of TEMA_POTRET)
  test(`a help sheet at every width, ${tema}`, async ({ page, qiro }) => {
    const s = await toko(qiro);
    await pasangSesi(page, s, { qiro_theme_mode: tema });
    await page.setViewportSize({ width: 1280, height: 860 });
    await bukaHalaman(page, qiro, '/kasir');
    await expect(tampak(page, 'layar-kasir')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      await tampak(page, 'tombol-info').click();
      await expect(page.getByRole('dialog', { name: 'Kasir' })).toBeVisible();
      await page.waitForTimeout(500);
      await potretChromium(page, `bantuan-kasir-${lebar}-${tema}`);
      await page.keyboard.press('Escape');
      await expect(page.getByRole('dialog', { name: 'Kasir' })).toHaveCount(0);
    }
  });
