// Every account screen for review in Chromium, at phone, tablet and desktop widths, light and dark: the intro
// slides, sign-in, registration, terminal pairing, the five wizard steps, store selection with the
// "Sinkronkan Dulu" sheet, and the profile.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { addFault, clearFaults } from '../lib/qiro';
import { potretChromium, TEMA_POTRET } from '../lib/shots';
import { aturVerifikasiWa, barisLangkah, daftarLewatLayar, diDb, perangkatBaru, tokenSesi, unik, waTerhubung } from './sesi';

const LEBAR = [390, 768, 1280] as const;

async function potret(page: Page, nama: string, tema: string) {
  for (const lebar of LEBAR) {
    await page.setViewportSize({ width: lebar, height: 900 });
    // The screen's entrance (fade and slide) and the re-layout are over before the shot.
    await page.waitForTimeout(450);
    await potretChromium(page, `sesi-${nama}-${lebar}-${tema}`);
  }
  await page.setViewportSize({ width: 1280, height: 900 });
}

/** A sheet is opened afresh at each width: the shot shows it as a user of that window size opens it. */
async function potretLembar(page: Page, nama: string, tema: string, buka: () => Promise<void>, tutup: () => Promise<void>) {
  for (const lebar of LEBAR) {
    await page.setViewportSize({ width: lebar, height: 900 });
    await page.waitForTimeout(300);
    await buka();
    await page.waitForTimeout(450);
    await potretChromium(page, `sesi-${nama}-${lebar}-${tema}`);
    await tutup();
    await expect(page.getByRole('dialog')).toHaveCount(0);
  }
  await page.setViewportSize({ width: 1280, height: 900 });
}

for (const tema of TEMA_POTRET) {
  test(`account screens for review (${tema})`, async ({ page, qiro }) => {
    test.setTimeout(180_000);
    await aturVerifikasiWa(qiro, true);
    try {
      await page.setViewportSize({ width: 1280, height: 900 });
      await perangkatBaru(page, { pengenalan: true, tema });
      await page.goto(`${qiro.url}/kasir/`);
      await expect(page.getByText('Transaksi cepat,')).toBeVisible();
      await potret(page, 'pengenalan-1', tema);
      for (let i = 0; i < 3; i++) await page.getByTestId('pengenalan-lanjut').click();
      await expect(page.getByTestId('pengenalan-daftar')).toBeVisible();
      await potret(page, 'pengenalan-4', tema);
      await page.getByTestId('pengenalan-masuk').click();

      await expect(page.getByTestId('masuk-email')).toBeVisible();
      await potret(page, 'masuk', tema);
      await page.getByRole('button', { name: 'Jadikan perangkat ini terminal absensi' }).click();
      await expect(page.getByTestId('pasang-kode')).toBeVisible();
      await page.getByTestId('pasang-kode').fill('4821');
      await potret(page, 'pasang-terminal', tema);
      await page.getByRole('link', { name: 'Kembali ke layar masuk' }).click();
      await page.getByRole('link', { name: 'Daftar gratis' }).click();
      await expect(page.getByTestId('daftar-nama')).toBeVisible();
      await potret(page, 'daftar', tema);

      await daftarLewatLayar(page, { nama: 'Rina Kartika', email: `${unik('potret')}@uji.id`, password: 'rahasia-123', hp: '0812 7777 1234' });
      await expect(barisLangkah(page)).toHaveText('Langkah 1 dari 5 · Identitas');
      await page.getByTestId('buat-nama').fill('Warung Rina');
      await page.getByTestId('buat-slug').fill(unik('warung-rina'));
      await page.getByTestId('buat-alamat').fill('Jl. Melati No. 8, Yogyakarta');
      await expect(page.getByTestId('buat-slug-hint')).toContainText('Alamat toko online Anda');
      await potret(page, 'buat-toko-identitas', tema);
      await page.getByTestId('buat-lanjut').click();
      await page.getByTestId('wa-mulai').click();
      const token = (await page.getByTestId('wa-pesan').innerText()).replace(/\D/g, '');
      await potret(page, 'buat-toko-whatsapp', tema);
      const kode = await waTerhubung(qiro, token, '6281277771234');
      await page.getByTestId('wa-kode').fill(kode);
      await page.getByTestId('wa-konfirmasi').click();
      await expect(page.getByTestId('wa-terverifikasi')).toBeVisible();
      await potret(page, 'buat-toko-whatsapp-terverifikasi', tema);
      await page.getByTestId('buat-lanjut').click();
      await page.getByTestId('bidang-FNB-KAFE').click();
      await potret(page, 'buat-toko-jenis', tema);
      await page.getByTestId('buat-lanjut').click();
      await page.getByTestId('pola-per-hari').click();
      await potret(page, 'buat-toko-cara', tema);
      const jamSenin = page.getByRole('button', { name: /^Jam buka Senin, 09:00/ });
      await potretLembar(
        page,
        'buat-toko-pilih-jam',
        tema,
        () => jamSenin.click(),
        () => page.getByRole('button', { name: 'Tutup Jam buka Senin' }).click(),
      );
      await jamSenin.click();
      await page.getByRole('radio', { name: 'Jam 8' }).click();
      await page.getByRole('button', { name: 'Pakai' }).click();
      await expect(page.getByText('Samakan semua hari buka (08:00–17:00)')).toBeVisible();
      await page.getByTestId('buat-lanjut').click();
      await expect(page.getByTestId('ringkasan-buat')).toContainText('Senin 08:00–17:00; Selasa–Sabtu 09:00–17:00; Minggu tutup');
      await potret(page, 'buat-toko-preferensi', tema);
      await page.getByTestId('buat-kirim').click();
      await expect(page.getByTestId('layar-beranda')).toBeVisible();

      // A second store, and a sale of the first that cannot be sent yet: the switch explains itself.
      const sesi = await tokenSesi(page, qiro);
      const kedua = await fetch(`${qiro.url}/api/mobile/onboarding`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', authorization: `Bearer ${sesi}` },
        body: JSON.stringify({ name: 'Warung Rina Cabang Kota', slug: unik('cabang'), storeType: 'RETAIL' }),
      });
      expect(kedua.status).toBe(200);
      const idKedua = (await kedua.json()).storeId as string;
      await addFault(qiro, { path: '/api/mobile/pos/*', mode: 'status', status: 503, message: 'sibuk' });
      await diDb(page, qiro, `k.db.insertPendingTransaction('P1-1', 'P1', { transactionId: 'P1-1', nota: 'P1', items: [] })`);
      await page.goto(`${qiro.url}/kasir/store-select`);
      await expect(page.getByTestId(`toko-${idKedua}`)).toBeVisible();
      await potret(page, 'pilih-toko', tema);
      await potretLembar(
        page,
        'sinkronkan-dulu',
        tema,
        async () => {
          await page.getByTestId(`toko-${idKedua}`).click();
          await expect(page.getByRole('dialog', { name: 'Sinkronkan Dulu' })).toBeVisible();
        },
        () => page.getByRole('button', { name: 'Mengerti' }).click(),
      );
      await clearFaults(qiro);

      await page.goto(`${qiro.url}/kasir/profile`);
      await expect(page.getByTestId('profil-nama')).toHaveValue('Rina Kartika');
      await page.getByTestId('profil-pw-baru').fill('abcdef');
      await page.getByTestId('profil-pw-ulang').fill('abcxyz');
      await potret(page, 'profil', tema);
    } finally {
      await aturVerifikasiWa(qiro, false);
      await clearFaults(qiro).catch(() => {});
    }
  });
}
