// Sessions and accounts in Chromium against the stand-in: the new owner's road from the intro to the frame, the
// WhatsApp verification, refusals, another person on the same device, store switches, and the wizard's draft.
import { test, expect } from './fixtures';
import { addFault, clearFaults, requests } from '../lib/qiro';
import {
  aturVerifikasiWa,
  barisLangkah,
  daftarLewatLayar,
  diDb,
  isiMasuk,
  masukLewatLayar,
  pemilikDenganToko,
  perangkatBaru,
  tokenSesi,
  unik,
  waKedaluwarsa,
  waTerhubung,
} from './sesi';

test.describe.configure({ timeout: 120_000 });

test('a new owner: intro, registration, the wizard, the frame; a reload and an offline restart stay in the store', async ({ page, qiro }) => {
  await perangkatBaru(page, { pengenalan: true });
  await page.goto(`${qiro.url}/kasir/`);
  await expect(page).toHaveURL(/\/kasir\/onboarding$/);
  await expect(page.getByText('Transaksi cepat,')).toBeVisible();
  for (let i = 0; i < 3; i++) await page.getByTestId('pengenalan-lanjut').click();
  await expect(page.getByTestId('pengenalan-posisi')).toHaveText('4 / 4');
  await expect(page.getByTestId('pengenalan-lewati')).toHaveCount(0);
  await page.getByTestId('pengenalan-daftar').click();
  await expect(page).toHaveURL(/\/kasir\/register$/);

  const email = `${unik('baru')}@uji.id`;
  await daftarLewatLayar(page, { nama: 'Sari Wulandari', email, password: 'rahasia-123', hp: '0812 3456 7890' });
  // No store yet: store selection hands over to the wizard at once.
  await expect(page).toHaveURL(/\/kasir\/create-store$/);
  await expect(barisLangkah(page)).toHaveText('Langkah 1 dari 4 · Identitas');
  const nama = `Toko Kopi  ${unik('kita')}!`;
  await page.getByTestId('buat-nama').fill(nama);
  const slug = nama.trim().toLowerCase().replace(/\s+/g, '-').replace(/[^a-z0-9-]/g, '');
  await expect(page.getByTestId('buat-slug')).toHaveValue(slug);
  // The phone typed at registration fills the store's contact phone.
  await expect(page.getByTestId('buat-notelp')).toHaveValue('0812 3456 7890');
  await expect(page.getByTestId('buat-slug-hint')).toHaveText(`Alamat toko online Anda: ${slug}.cloud.kovrapos.id`);
  await page.getByTestId('buat-lanjut').click();
  await expect(barisLangkah(page)).toHaveText('Langkah 2 dari 4 · Jenis Usaha');
  await page.getByTestId('bidang-FNB-KAFE').click();
  await page.getByTestId('buat-lanjut').click();
  await page.getByText('Saya sendiri').click();
  await page.getByTestId('pola-nanti').click();
  await page.getByTestId('buat-lanjut').click();
  await expect(barisLangkah(page)).toHaveText('Langkah 4 dari 4 · Preferensi');
  await page.getByTestId('buat-ppn').fill('11');
  const ringkasan = page.getByTestId('ringkasan-buat');
  await expect(ringkasan).toContainText('Sendiri — menu jabatan, shift & absensi disembunyikan');
  await expect(ringkasan).toContainText('Diatur nanti');
  await expect(ringkasan).toContainText('Tidak diverifikasi');
  await page.getByTestId('buat-kirim').click();

  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await expect(page.getByText('Toko berhasil dibuat. Selamat berjualan!')).toBeVisible();
  const dibuat = (await requests(qiro, { path: '/api/mobile/onboarding', method: 'POST' }))[0];
  expect(dibuat.body).toMatchObject({ name: nama.trim(), slug, storeType: 'FNB', bidangUsaha: 'KAFE', modeOperasi: 'MANDIRI', jamBuka: null, pajakppn: 11, pakaiLaci: true });
  const toko = await (await fetch(`${qiro.url}/api/store`, { headers: { authorization: `Bearer ${await tokenSesi(page, qiro)}` } })).json();
  expect(toko).toEqual([expect.objectContaining({ name: nama.trim(), role: 'OWNER' })]);
  // The draft is gone once the store exists.
  expect(await diDb(page, qiro, `k.db.getSyncMeta('onboarding_draft')`)).toBe('');

  await page.reload();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await expect(page.getByText(nama.trim())).toBeVisible();

  // A restart without the server: the stored session and store are used as they are.
  const ctx = page.context();
  await page.close();
  await ctx.route('**/api/**', (r) => r.abort('internetdisconnected'));
  const lagi = await ctx.newPage();
  await lagi.goto(`${qiro.url}/kasir/`);
  await expect(lagi.getByTestId('layar-beranda')).toBeVisible();
  await expect(lagi.getByText(nama.trim())).toBeVisible();
  await expect(lagi).toHaveURL(/\/kasir\/$/);
});

test('WhatsApp verification: the message is linked, a wrong then the right code, expiry shown; the store is created', async ({ page, qiro }) => {
  await aturVerifikasiWa(qiro, true);
  try {
    await perangkatBaru(page);
    await page.goto(`${qiro.url}/kasir/register`);
    await daftarLewatLayar(page, { nama: 'Dewi', email: `${unik('wa')}@uji.id`, password: 'rahasia-123' });
    await expect(barisLangkah(page)).toHaveText('Langkah 1 dari 5 · Identitas');
    await page.getByTestId('buat-nama').fill(`Warung ${unik('wa')}`);
    await page.getByTestId('buat-lanjut').click();
    await expect(barisLangkah(page)).toHaveText('Langkah 2 dari 5 · WhatsApp');
    await expect(page.getByTestId('buat-lanjut')).toBeDisabled();
    await page.getByTestId('wa-mulai').click();
    const pesan = await page.getByTestId('wa-pesan').innerText();
    expect(pesan).toMatch(/^DAFTAR \d{3} \d{3}$/);
    const token = pesan.replace(/\D/g, '');
    await expect(page.getByTestId('wa-status')).toHaveText('Menunggu pesan Anda masuk…');

    // The first session runs out before the owner sends anything.
    await waKedaluwarsa(qiro, token);
    await expect(page.getByTestId('wa-status')).toHaveText('Sesi kedaluwarsa. Minta kode baru.', { timeout: 10_000 });
    await page.getByRole('button', { name: 'Minta kode baru' }).click();
    await expect(page.getByTestId('wa-pesan')).not.toHaveText(pesan);
    const token2 = (await page.getByTestId('wa-pesan').innerText()).replace(/\D/g, '');

    const kode = await waTerhubung(qiro, token2, '6285712345678');
    await expect(page.getByTestId('wa-status')).toHaveText('Pesan Anda sudah diterima — cek kode balasan di WhatsApp.', { timeout: 10_000 });
    await page.getByTestId('wa-kode').fill(kode === '000000' ? '111111' : '000000');
    await page.getByTestId('wa-konfirmasi').click();
    await expect(page.getByText('Kode tidak cocok.')).toBeVisible();
    await page.getByTestId('wa-kode').fill(kode);
    await page.getByTestId('wa-konfirmasi').click();
    await expect(page.getByTestId('wa-terverifikasi')).toHaveText('Nomor 6285712345678 terverifikasi.');
    await page.getByTestId('buat-lanjut').click();
    await page.getByTestId('buat-lanjut').click();
    await page.getByTestId('buat-lanjut').click();
    await expect(page.getByTestId('ringkasan-buat')).toContainText('Pemilik terverifikasi (6285712345678)');
    await expect(page.getByTestId('ringkasan-buat')).toContainText('6285712345678');
    await page.getByTestId('buat-kirim').click();
    await expect(page.getByTestId('layar-beranda')).toBeVisible();
    const dibuat = (await requests(qiro, { path: '/api/mobile/onboarding', method: 'POST' })).at(-1)!;
    expect(dibuat.body).toMatchObject({ verifyToken: token2, notelp: '6285712345678' });
  } finally {
    await aturVerifikasiWa(qiro, false);
  }
});

test('refusals: a wrong password shows the server’s message; a 7-character registration sends nothing', async ({ page, qiro }) => {
  const p = await pemilikDenganToko(qiro, 'Budi', ['Toko Budi']);
  await perangkatBaru(page);
  await masukLewatLayar(page, qiro, p.email, 'salah-sekali');
  await expect(page.getByTestId('auth-galat')).toHaveText('Email atau password salah.');
  await page.getByRole('button', { name: 'Tutup pesan galat' }).click();
  await expect(page.getByTestId('auth-galat')).toHaveCount(0);

  await page.getByRole('link', { name: 'Daftar gratis' }).click();
  // Each drawing fills from its own definitions: with ids shared by every copy, the registration screen's brand
  // tile took the gradient of the sign-in screen hidden behind it and drew nothing.
  await expect(page.getByTestId('daftar-nama')).toBeVisible();
  const isianLain = await page.evaluate(() =>
    [...document.querySelectorAll('svg [fill^="url(#"]')]
      .map((el) => ({ el, id: el.getAttribute('fill')!.slice(5, -1) }))
      .filter(({ el, id }) => document.querySelectorAll(`[id="${id}"]`).length !== 1 || !el.closest('svg')!.querySelector(`[id="${id}"]`))
      .map(({ id }) => id),
  );
  expect(isianLain).toEqual([]);
  const sebelum = (await requests(qiro, { path: '/api/auth/sign-up/email' })).length;
  await daftarLewatLayar(page, { nama: 'Tujuh', email: `${unik('tujuh')}@uji.id`, password: '1234567' });
  await expect(page.getByTestId('auth-galat')).toHaveText('Password minimal 8 karakter');
  await page.waitForTimeout(500);
  expect(await requests(qiro, { path: '/api/auth/sign-up/email' })).toHaveLength(sebelum);
  await expect(page).toHaveURL(/\/kasir\/register$/);
});

test('another person on the same device sees nothing of the first; the first one’s unsent sale stays queued for the first store', async ({ page, qiro }) => {
  const a = await pemilikDenganToko(qiro, 'Ani Lestari', ['Toko Ani']);
  const b = await pemilikDenganToko(qiro, 'Bayu Pratama', ['Toko Bayu']);
  await perangkatBaru(page);
  await masukLewatLayar(page, qiro, a.email, a.password);
  await expect(page).toHaveURL(/store-select$/);
  await page.getByTestId(`toko-${a.toko[0].id}`).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await page.goto(`${qiro.url}/kasir/profile`);
  await expect(page.getByTestId('profil-nama')).toHaveValue('Ani Lestari');
  // A sale of Ani's store, not yet sent (the server refuses sales for a while).
  await addFault(qiro, { path: '/api/mobile/pos/*', mode: 'status', status: 503, message: 'sibuk' });
  await diDb(page, qiro, `k.db.insertPendingTransaction('T2601A-1', 'T2601A', { transactionId: 'T2601A-1', nota: 'T2601A', items: [] })`);

  await page.goto(`${qiro.url}/kasir/store-select`);
  await page.getByTestId('pilih-toko-keluar').click();
  await expect(page).toHaveURL(/\/kasir\/login$/);
  await isiMasuk(page, b.email, b.password);
  await expect(page).toHaveURL(/store-select$/);
  await expect(page.getByTestId(`toko-${b.toko[0].id}`)).toBeVisible();
  await expect(page.getByText('Toko Ani')).toHaveCount(0);
  await expect(page.getByText('Halo, Bayu Pratama! Pilih toko untuk mulai bekerja.')).toBeVisible();

  const db = await diDb(
    page,
    qiro,
    `(async () => ({
      izin: await k.db.getSyncMeta('izin_menu_terakhir'),
      pemilik: await k.db.getSyncMeta('pemilik_data_toko'),
      belum: await k.db.getUnsentQueueCount(),
      cache: JSON.stringify((await (await k.db.getDatabase()).sql('SELECT json FROM query_cache')).rows),
      toko: await k.ambilAman('qiro_store_id'),
    }))()`,
  );
  expect(db.izin ?? '').toBe('');
  expect(db.pemilik).toBe(a.toko[0].id);
  expect(db.belum).toBe(1);
  expect(db.cache).not.toContain('Toko Ani');
  expect(db.cache).not.toContain('Ani Lestari');
  expect(db.toko).toBeNull();

  // Bayu's own store is refused while Ani's sale waits: it never goes out in Bayu's session.
  await page.getByTestId(`toko-${b.toko[0].id}`).click();
  await expect(page.getByRole('dialog', { name: 'Sinkronkan Dulu' })).toContainText(
    'Perangkat ini masih menyimpan 1 transaksi milik toko lain yang belum terkirim ke server.',
  );
  await clearFaults(qiro);
  const terkirim = await requests(qiro, { path: '/api/mobile/pos/checkout*' });
  // (Other tests' sales go to the same server.)
  expect(terkirim.filter((r) => r.status === 200 && (r.body as { transactionId?: string } | null)?.transactionId === 'T2601A-1')).toEqual([]);
  expect(await diDb(page, qiro, `k.db.getSyncMeta('pemilik_data_toko')`)).toBe(a.toko[0].id);
});

test('store switch: unsent sales open "Sinkronkan Dulu"; a switch the server refuses leaves the data with the old store', async ({ page, qiro }) => {
  const p = await pemilikDenganToko(qiro, 'Citra', ['Toko Pertama', 'Toko Kedua']);
  const [satu, dua] = p.toko;
  await perangkatBaru(page);
  await masukLewatLayar(page, qiro, p.email, p.password);
  await page.getByTestId(`toko-${satu.id}`).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();

  // The server refuses the switch: the old store stays active and keeps its data.
  await page.goto(`${qiro.url}/kasir/store-select`);
  await expect(page.getByText('Toko aktif: Toko Pertama. Pilih toko tujuan.')).toBeVisible();
  await addFault(qiro, { path: '/api/store/switch', mode: 'status', status: 403, message: 'Anda tidak punya akses ke toko ini.', code: 'NOT_A_MEMBER', times: 1 });
  await page.getByTestId(`toko-${dua.id}`).click();
  await expect(page.getByText('Gagal memilih toko Toko Kedua. Coba lagi.')).toBeVisible();
  const setelah = await diDb(page, qiro, `(async () => [await k.db.getSyncMeta('pemilik_data_toko'), await k.ambilAman('qiro_store_id')])()`);
  expect(setelah).toEqual([satu.id, satu.id]);

  // Two sales of the active store are not sent yet: the switch is refused with the explanation.
  await addFault(qiro, { path: '/api/mobile/pos/*', mode: 'status', status: 503, message: 'sibuk' });
  await diDb(page, qiro, `(async () => { for (const n of ['T1', 'T2']) await k.db.insertPendingTransaction(n + '-1', n, { transactionId: n + '-1', nota: n, items: [] }); })()`);
  await page.reload();
  await page.getByTestId(`toko-${dua.id}`).click();
  const sheet = page.getByRole('dialog', { name: 'Sinkronkan Dulu' });
  await expect(sheet).toContainText(
    'Masih ada 2 transaksi toko Toko Pertama yang belum terkirim ke server. Kirim dulu lewat Pengaturan → Perbarui Data dari Server (butuh internet), lalu ganti toko — transaksi itu tidak boleh terbukukan ke toko yang salah.',
  );
  await sheet.getByRole('button', { name: 'Mengerti' }).click();
  await expect(page.getByText('Toko aktif: Toko Pertama. Pilih toko tujuan.')).toBeVisible();
  expect(await diDb(page, qiro, `k.db.getSyncMeta('pemilik_data_toko')`)).toBe(satu.id);
  await clearFaults(qiro);

  // Choosing the active store only goes back.
  const sebelum = (await requests(qiro, { path: '/api/store/switch' })).length;
  await page.getByTestId(`toko-${satu.id}`).click();
  await expect(page).not.toHaveURL(/store-select$/);
  expect(await requests(qiro, { path: '/api/store/switch' })).toHaveLength(sebelum);
});

test('the wizard’s draft: another user’s or a 25-hour-old draft is not restored; one’s own recent draft is', async ({ page, qiro }) => {
  const p = await pemilikDenganToko(qiro, 'Dedi', []);
  await perangkatBaru(page);
  await masukLewatLayar(page, qiro, p.email, p.password);
  await expect(page).toHaveURL(/create-store$/);
  const draf = (userId: string, lalu: number, step = 2) =>
    JSON.stringify({ versi: 1, userId, disimpanPada: Date.now() - lalu, step, name: 'Toko Draf', slug: 'toko-draf-x', slugTouched: true, alamat: '', tagline: '', notelp: '', storeType: 'RETAIL', bidangUsaha: null, modeOperasi: 'TIM', jual: 'BARANG', layananTerjadwal: false, jualPulsa: false, jamBuka: null, polaJam: 'nanti', pakaiLaci: false, layananMeja: false, caraDisentuh: false, useDiskon: false, useSales: false, useCash: true, useTransfer: false, useQris: false, pajakppn: '0', waToken: null, waVerified: null });

  for (const [apa, teks] of [
    ['another user', draf('pengguna-lain', 60_000)],
    ['25 hours old', draf(p.id, 25 * 3_600_000)],
  ] as const) {
    await diDb(page, qiro, `k.db.setSyncMeta('onboarding_draft', ${JSON.stringify(teks)})`);
    await page.reload();
    await expect(barisLangkah(page), apa).toHaveText('Langkah 1 dari 4 · Identitas');
    await expect(page.getByTestId('buat-nama'), apa).toHaveValue('');
    await expect(page.getByTestId('buat-banner'), apa).toHaveCount(0);
    expect(await diDb(page, qiro, `k.db.getSyncMeta('onboarding_draft')`), apa).not.toContain('Toko Draf');
  }

  await diDb(page, qiro, `k.db.setSyncMeta('onboarding_draft', ${JSON.stringify(draf(p.id, 60_000))})`);
  await page.reload();
  await expect(page.getByTestId('buat-banner')).toContainText('Isian sebelumnya dipulihkan. Lanjutkan dari tempat Anda berhenti.');
  await expect(barisLangkah(page)).toHaveText('Langkah 2 dari 4 · Jenis Usaha');
  await page.getByRole('button', { name: 'Mulai dari awal' }).click();
  await expect(barisLangkah(page)).toHaveText('Langkah 1 dari 4 · Identitas');
  await expect(page.getByTestId('buat-nama')).toHaveValue('');

  // Answers typed now are saved and come back after a reload.
  await page.getByTestId('buat-nama').fill('Toko Sendiri');
  await page.waitForTimeout(900);
  await page.reload();
  await expect(page.getByTestId('buat-nama')).toHaveValue('Toko Sendiri');
});
