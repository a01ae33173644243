// Kovra Voice in Chromium against the stand-in: real speech (espeak-ng through Chromium's fake microphone) heard
// by the stand-in's recogniser, queued transcripts for exact commands, the round button's hold and tap, the HUD's
// results and the voice log; the speech measurement screen with an injected recogniser. Screenshots of each.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, keranjang, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

// "buka kasir" spoken once, then silence: Chromium plays the file from the start whenever the microphone opens.
const SUARA = (() => {
  const dir = mkdtempSync(join(tmpdir(), 'suara-e2e-'));
  const ucap = join(dir, 'ucap.wav');
  const wav = join(dir, 'buka-kasir.wav');
  execFileSync('espeak-ng', ['-v', 'id', '-w', ucap, 'buka kasir']);
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-i', ucap, '-af', 'adelay=400,apad=pad_dur=12', '-ar', '48000', '-ac', '1', '-c:a', 'pcm_s16le', wav]);
  return wav;
})();

test.use({
  launchOptions: {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${SUARA}`,
    ],
  },
  permissions: ['microphone'],
});

const PRODUK = [
  { kode: 'KS', nama: 'Kopi Susu', kategori: 'Minuman', satuan: 'gelas', hargajual: 18000, hargabeli: 9000, sisa: 80 },
  { kode: 'KH', nama: 'Kopi Hitam', kategori: 'Minuman', satuan: 'gelas', hargajual: 12000, hargabeli: 6000, sisa: 80 },
  { kode: 'ML', nama: 'Mi Lezato', kategori: 'Sembako', satuan: 'bungkus', hargajual: 3500, hargabeli: 2800, sisa: 40 },
];

let nomor = 0;
async function toko(q: Qiro, settings: Record<string, unknown> = {}): Promise<Sesi> {
  nomor++;
  const email = `suara-${process.pid}-${nomor}-${Date.now()}@uji.id`;
  const r = await seedQiro(q, {
    users: [{ email, password: 'sandi-uji-123', name: 'Sari Dewi' }],
    stores: [{ name: 'Toko Suara', slug: `suara-${process.pid}-${nomor}-${Date.now()}`, owner: email, settings: { layananMejaMode: 'COUNTER', ...settings }, products: PRODUK }],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Sari Dewi', storeId: r.stores[0].id, storeName: 'Toko Suara' };
}

async function api(q: Qiro, method: string, path: string, body?: unknown) {
  const r = await fetch(`${q.url}${path}`, { method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  return r.json();
}
const dengarkan = (q: Qiro, ...jawaban: string[]) => api(q, 'POST', '/api/_test/suara', { jawaban });

async function buka(page: Page, q: Qiro, s: Sesi, path = '/', lebar = 1280, extra: Record<string, string> = {}) {
  await page.setViewportSize({ width: lebar, height: 860 });
  await pasangSesi(page, s, extra);
  await bukaHalaman(page, q, path);
  await expect(page.locator('[data-testid^="layar-"]:visible').first()).toBeVisible();
  await tungguKatalog(page, PRODUK.length);
}

const hud = (page: Page) => page.getByTestId('hud-kovra');
const tombol = (page: Page) => page.locator('[data-testid="lingkaran-kovra"]:visible');

/** Holds the round button for `ms` and lets go. */
async function tahan(page: Page, ms: number) {
  const b = await tombol(page).boundingBox();
  await page.mouse.move(b!.x + b!.width / 2, b!.y + b!.height / 2);
  await page.mouse.down();
  await page.waitForTimeout(ms);
  await page.mouse.up();
}

/** Listens (Ctrl+Space), then ends it (Ctrl+Space): the queued transcript is what is heard. */
async function ucapkan(page: Page, q: Qiro, teks: string) {
  await dengarkan(q, teks);
  await page.keyboard.press('Control+Space');
  await expect(hud(page)).toContainText('Mendengarkan');
  // A recording shorter than 2,000 bytes is never sent: let the microphone run for a moment.
  await page.waitForTimeout(1_500);
  await page.keyboard.press('Control+Space');
}

test.beforeEach(async ({ qiro }) => {
  await api(qiro, 'DELETE', '/api/_test/suara');
});

test('real speech: holding the button 1 s listens, a tap ends it, "buka kasir" opens the cashier and the HUD goes', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await buka(page, qiro, s, '/');
  await tahan(page, 1_150);
  await expect(hud(page)).toContainText('Mendengarkan');
  await expect(tombol(page)).toHaveAttribute('aria-label', 'Hentikan dikte suara');
  await page.waitForTimeout(2_600);
  await tombol(page).click();
  await expect(hud(page)).toContainText(/Memproses ucapan…|Membuka/);
  await expect(hud(page)).toContainText('Membuka');
  await expect(hud(page)).toContainText('“buka kasir”');
  await expect(page).toHaveURL(/\/kasir/);
  // An information result closes itself after 1.8 s.
  await expect(hud(page)).toHaveCount(0, { timeout: 4_000 });
  const req = await api(qiro, 'GET', '/api/_test/requests?path=/api/ai/suara/transkripsi');
  expect(req.requests.at(-1).body.mimetype).toBe('audio/webm');
});

test('a 0.9 s hold is a tap and goes home; a chain adds two of a product after searching and stops at its confirmation', async ({ page, qiro }) => {
  const s = await toko(qiro);
  await buka(page, qiro, s, '/kasir');
  await tahan(page, 900);
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  await expect(hud(page)).toHaveCount(0);
  await ucapkan(page, qiro, 'buka kasir lalu tambah dua kopi susu lalu kosongkan keranjang lalu bayar');
  const label = 'Kosongkan keranjang (1 langkah sesudahnya tidak dijalankan)';
  await expect(hud(page)).toContainText(label);
  await expect(hud(page)).toContainText('Perintah ini tidak bisa diurungkan.');
  await expect(page).toHaveURL(/\/kasir/);
  await expect.poll(async () => (await keranjang(page)).map((l) => [l.kode, l.qty / l.skala])).toEqual([['KS', 2]]);
  // A confirmation never closes by itself; "Batal" keeps the cart.
  await page.waitForTimeout(3_500);
  await expect(hud(page)).toContainText(label);
  await hud(page).getByRole('button', { name: 'Batal' }).click();
  await expect(hud(page)).toHaveCount(0);
  expect((await keranjang(page)).map((l) => l.kode)).toEqual(['KS']);
});

test('one unknown word offers to ask and stays; the log goes out 20 s later with what the user did', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const s = await toko(qiro);
  await buka(page, qiro, s, '/');
  await ucapkan(page, qiro, 'xyz');
  await expect(hud(page)).toContainText('Bukan perintah layar. Tanyakan ke Kovra?');
  await expect(hud(page).getByRole('button', { name: 'Tanyakan' })).toBeVisible();
  await page.waitForTimeout(3_500);
  await expect(hud(page)).toContainText('Bukan perintah layar.');
  await hud(page).getByRole('button', { name: 'Tutup HUD' }).click();
  await expect(hud(page)).toHaveCount(0);
  const entri = async () => (await api(qiro, 'GET', '/api/_test/suara/log')).log.filter((x: any) => x.entri.transkrip === 'xyz');
  await expect.poll(async () => (await entri()).map((x: any) => x.entri), { timeout: 60_000, intervals: [1_000] }).toEqual([
    expect.objectContaining({ hasil: 'tidak-dikenal', tindak: 'tutup', langkah: 1, layar: 'index', versiApp: expect.any(String) }),
  ]);
  const [x] = await entri();
  expect(Date.parse(x.diterimaAt) - Date.parse(x.entri.diucapkanAt)).toBeGreaterThanOrEqual(20_000);
});

test('dictating "dua belas ribu" into a number field writes 12000; two unknown words ask the assistant and its answer shows in the HUD', async ({ page, qiro }) => {
  await page.route('**/api/ai/chat', (r) => r.fulfill({ json: { available: true, response: 'Pemiliknya Sari Dewi.' } }));
  const s = await toko(qiro);
  await buka(page, qiro, s, '/');
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/product-form'));
  await expect(page.locator('[data-testid="form-barang"]:visible')).toBeVisible();
  const harga = page.locator('[data-testid="isian-hargajual"]:visible');
  await harga.click();
  await dengarkan(qiro, 'dua belas ribu');
  await page.keyboard.press('Control+Space');
  await expect(hud(page)).toContainText('Dikte ke Harga Jual');
  await page.waitForTimeout(1_500);
  await page.keyboard.press('Control+Space');
  await expect(harga).toHaveValue(/^12\.?000$/);
  await expect(hud(page)).toHaveCount(0);

  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/'));
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  const tanya = page.waitForRequest('**/api/ai/chat');
  await ucapkan(page, qiro, 'siapa pemilik toko ini');
  const body = (await tanya).postDataJSON();
  expect(body.message).toBe('siapa pemilik toko ini');
  await expect(hud(page)).toContainText('Pemiliknya Sari Dewi.');
  await expect(hud(page).getByRole('button', { name: 'Buka di asisten' })).toBeVisible();
  await hud(page).getByRole('button', { name: 'Tutup', exact: true }).click();
  await expect(hud(page)).toHaveCount(0);
});

test('a store without Kovra Voice: the refusal of the server is the error of the HUD, which closes itself', async ({ page, qiro }) => {
  const s = await toko(qiro, { asistenAktif: false });
  await buka(page, qiro, s, '/');
  await page.keyboard.press('Control+Space');
  await expect(hud(page)).toContainText('Mendengarkan');
  await page.waitForTimeout(1_500);
  await page.keyboard.press('Control+Space');
  await expect(hud(page)).toContainText('Kovra Voice belum aktif untuk toko ini.');
  await expect(hud(page)).toHaveCount(0, { timeout: 5_000 });
});

test('without a recorder a hold says the device cannot hear speech, and no HUD appears', async ({ page, qiro }) => {
  await page.addInitScript(() => {
    delete (window as any).MediaRecorder;
  });
  const s = await toko(qiro);
  await buka(page, qiro, s, '/');
  await tahan(page, 1_150);
  await expect(page.getByText('Perangkat ini belum bisa mengenali ucapan untuk Kovra Voice.')).toBeVisible();
  await expect(hud(page)).toHaveCount(0);
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
});

// A recogniser of the Web Speech API for the measurement screen: on-device recognition "downloadable"; each
// start hears the next queued answer ({teks} or {galat}, or {kosong} for an end without a result), else the
// phrase on the screen.
async function pengenalUji(page: Page) {
  await page.addInitScript(() => {
    const w = window as any;
    w.__jawabanUkur = [];
    w.__pasangUkur = 0;
    class PengenalUji {
      lang = '';
      interimResults = false;
      continuous = false;
      onresult: any = null;
      onerror: any = null;
      onend: any = null;
      static available = async () => 'downloadable';
      static install = async () => {
        w.__pasangUkur++;
        return true;
      };
      start() {
        const j = w.__jawabanUkur.shift() ?? { teks: document.querySelector('[data-testid="ukur-frasa"]')?.textContent ?? '' };
        setTimeout(() => {
          if (j.galat) this.onerror?.({ error: j.galat });
          else if (!j.kosong) {
            const r: any = [{ transcript: j.teks }];
            r.isFinal = true;
            this.onresult?.({ results: [r] });
          }
          this.onend?.();
        }, 80);
      }
      stop() {}
      abort() {}
    }
    w.SpeechRecognition = PengenalUji;
  });
}

test('the measurement screen runs the script with the device recogniser, keeps the last attempt per item and copies JSON', async ({ page, qiro, context }) => {
  await context.grantPermissions(['microphone', 'clipboard-read', 'clipboard-write']);
  await pengenalUji(page);
  const s = await toko(qiro);
  await buka(page, qiro, s, '/suara-ukur');
  const layar = page.getByTestId('layar-suara-ukur');
  await expect(layar).toContainText('Instrumen — bukan fitur');
  await expect(layar).toContainText('luring-bisa-diunduh');
  await expect(layar).toContainText('Perangkat mendukung luring tetapi model id-ID belum terpasang — perlu sekali unduh.');
  await expect(layar).toContainText('Belum ada percobaan.');
  await expect(page.getByRole('button', { name: 'Salin hasil (JSON)' })).toBeDisabled();
  await expect(layar).toContainText('Butir 1 dari 15');
  await page.getByRole('button', { name: 'Rekam (daring)' }).click();
  await expect(layar).toContainText('Butir 2 dari 15');
  await expect(page.getByTestId('ukur-rincian-a1')).toContainText('✓ a1 “seratus lima puluh ribu” → 150000');
  // a2 misheard, then again: only the second attempt stays.
  await page.evaluate(() => (window as any).__jawabanUkur.push({ teks: 'dua belas' }));
  await page.getByRole('button', { name: 'Rekam (daring)' }).click();
  await expect(page.getByTestId('ukur-rincian-a2')).toContainText('✗ a2 “dua belas” → 12');
  await page.getByRole('button', { name: 'Sebelumnya' }).click();
  await page.getByRole('button', { name: 'Rekam (daring)' }).click();
  await expect(page.getByTestId('ukur-rincian-a2')).toContainText('✓ a2');
  await expect(layar).toContainText('Butir 3 dari 15');
  // An end without any result is one attempt "tanpa-hasil"; an error is counted by its code.
  await page.evaluate(() => (window as any).__jawabanUkur.push({ kosong: true }, { galat: 'network' }));
  await page.getByRole('button', { name: 'Rekam (daring)' }).click();
  await expect(page.getByTestId('ukur-rincian-a3')).toContainText('galat: tanpa-hasil');
  await page.getByRole('button', { name: 'Rekam (daring)' }).click();
  await expect(page.getByTestId('ukur-rincian-a4')).toContainText('galat: network');
  await expect(layar).toContainText('Ringkasan (4 percobaan)');
  await expect(layar).toContainText('tanpa-hasil × 1, network × 1');
  // The on-device mode is allowed here; the model download asks the platform.
  await page.getByRole('button', { name: 'Uji luring' }).click();
  await expect(page.getByRole('button', { name: 'Rekam (luring)' })).toBeVisible();
  await page.getByRole('button', { name: 'Unduh model luring' }).click();
  await expect.poll(() => page.evaluate(() => (window as any).__pasangUkur)).toBe(1);

  await page.getByRole('button', { name: 'Salin hasil (JSON)' }).click();
  const salinan = JSON.parse(await page.evaluate(() => navigator.clipboard.readText()));
  expect(Object.keys(salinan)).toEqual(['pada', 'probe', 'kemampuan', 'ringkasan', 'hasil']);
  expect(salinan.hasil.map((h: any) => [h.butirId, h.cocok, h.galat])).toEqual([
    ['a1', true, null], ['a2', true, null], ['a3', false, 'tanpa-hasil'], ['a4', false, 'network'],
  ]);
  expect(salinan.ringkasan.jenis.angka).toEqual({ total: 4, cocok: 2, akurasi: 0.5 });
  expect(salinan.kemampuan.tingkat).toBe('luring-bisa-diunduh');
  await page.getByRole('button', { name: 'Kosongkan' }).click();
  await expect(layar).toContainText('Belum ada percobaan.');
  await expect(layar).toContainText('Butir 1 dari 15');
});

for (const tema of TEMA_POTRET)
  test(`HUD states and the measurement screen at every width, ${tema}`, async ({ page, qiro, context }) => {
    test.setTimeout(180_000);
    await context.grantPermissions(['microphone']);
    await page.route('**/api/ai/chat', (r) => r.fulfill({ json: { available: true, response: '**Pemiliknya Sari Dewi.** Tanyakan hal lain bila perlu.' } }));
    await pengenalUji(page);
    const s = await toko(qiro);
    await buka(page, qiro, s, '/', 1280, { qiro_theme_mode: tema });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      const nama = (x: string) => `suara-${x}-${lebar}-${tema}`;
      await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/'));
      await expect(page.getByTestId('layar-beranda')).toBeVisible();
      await dengarkan(qiro, 'xyz');
      await page.keyboard.press('Control+Space');
      await expect(hud(page)).toContainText('Mendengarkan');
      await page.waitForTimeout(1_500);
      await potretChromium(page, nama('dengar'));
      await page.keyboard.press('Control+Space');
      await expect(hud(page)).toContainText('Tanyakan ke Kovra?');
      await page.waitForTimeout(300);
      await potretChromium(page, nama('tawar-tanya'));
      await hud(page).getByRole('button', { name: 'Tutup HUD' }).click();
      await ucapkan(page, qiro, 'buka kasir lalu tambah satu mi lezato lalu kosongkan keranjang');
      await expect(hud(page)).toContainText('Kosongkan keranjang');
      await page.waitForTimeout(300);
      await potretChromium(page, nama('konfirmasi'));
      await hud(page).getByRole('button', { name: 'Jalankan' }).click();
      await expect(hud(page)).toContainText('Selesai');
      await potretChromium(page, nama('info'));
      await expect(hud(page)).toHaveCount(0, { timeout: 4_000 });
      // Two close products: which one?
      await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/'));
      await expect(page.getByTestId('layar-beranda')).toBeVisible();
      await ucapkan(page, qiro, 'buka kasir lalu tambah dua kopi');
      await expect(hud(page)).toContainText('Barang mana?');
      await page.waitForTimeout(300);
      await potretChromium(page, nama('pilih-produk'));
      await hud(page).getByRole('button', { name: 'Tutup HUD' }).click();
      await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/'));
      await expect(page.getByTestId('layar-beranda')).toBeVisible();
      // Two screens equally close: suggestions.
      await ucapkan(page, qiro, 'analisis');
      await expect(hud(page)).toContainText('Maksud Anda?');
      await page.waitForTimeout(300);
      await potretChromium(page, nama('saran'));
      await hud(page).getByRole('button', { name: 'Tutup HUD' }).click();
      await ucapkan(page, qiro, 'siapa pemilik toko ini');
      await expect(hud(page)).toContainText('Pemiliknya Sari Dewi.');
      await page.waitForTimeout(300);
      await potretChromium(page, nama('jawaban'));
      await hud(page).getByRole('button', { name: 'Tutup', exact: true }).click();
      await ucapkan(page, qiro, 'buka riwayat lalu terbangkan balon');
      await expect(hud(page)).toContainText('Berhenti di langkah 2');
      await potretChromium(page, nama('galat'));
      await hud(page).getByRole('button', { name: 'Tutup HUD' }).click();
      await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/suara-ukur'));
      await expect(page.getByTestId('layar-suara-ukur')).toContainText('luring-bisa-diunduh');
      await page.evaluate(() => (window as any).__jawabanUkur.push({ teks: 'seratus lima puluh ribu' }, { teks: 'dua belas' }));
      for (const n of [1, 2]) {
        await page.getByRole('button', { name: 'Rekam (daring)' }).click();
        await expect(page.getByTestId('layar-suara-ukur')).toContainText(`Butir ${n + 1} dari 15`);
      }
      await page.waitForTimeout(300);
      await potretChromium(page, nama('ukur'));
      await page.getByRole('button', { name: 'Kosongkan' }).click();
    }
  });
