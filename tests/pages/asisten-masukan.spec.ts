// The assistant's input row in Chromium: the question box holds its own text, so a draft changed outside it
// (dictated, tidied, sent, kept while the panel was closed) must show in it; a clipboard image goes with the
// question as the image it is. Dictation runs through the page's own seam, the Web Speech API's constructor, with a
// recogniser the test drives, and Chromium's fake microphone for the permission.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { requests, seedQiro, type Qiro } from '../lib/qiro';
import { bukaHalaman, pasangSesi } from '../lib/jual';

test.use({
  launchOptions: {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    ],
  },
  permissions: ['microphone', 'clipboard-read', 'clipboard-write'],
});

async function buka(page: Page, q: Qiro) {
  const tag = `${process.pid}-${Date.now()}`;
  const email = `asisten-masukan-${tag}@uji.id`;
  const r = await seedQiro(q, {
    users: [{ email, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Maju Jaya', slug: `asisten-masukan-${tag}`, owner: email, settings: { layananMejaMode: 'COUNTER' } }],
  });
  await page.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(page, { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Maju Jaya' });
  await bukaHalaman(page, q, '/');
  await page.getByTestId('rail-asisten').click();
  await expect(panel(page)).toBeVisible();
}

const panel = (page: Page) => page.locator('[data-testid="asisten-dok"]:visible');
const toast = (page: Page) => page.getByTestId('toast-pesan');
const jawabanTerakhir = (page: Page) => panel(page).getByTestId('pesan-asisten').last();

test('the question box shows a draft dictated, tidied, sent and kept across closing; a clipboard image goes with the question as what it is', async ({ page, qiro }) => {
  await page.addInitScript(() => {
    const w = window as any;
    w.__pengenal = null;
    class PengenalUji {
      lang = '';
      interimResults = false;
      continuous = false;
      onresult: any = null;
      onerror: any = null;
      onend: any = null;
      start() {
        w.__pengenal = this;
      }
      stop() {
        setTimeout(() => this.onend?.(), 0);
      }
      abort() {}
      // The test's voice: results from index i on, each [transcript, final].
      dengar(i: number, hasil: [string, boolean][]) {
        const results = hasil.map(([t, f]) => Object.assign([{ transcript: t }], { isFinal: f }));
        this.onresult?.({ resultIndex: i, results });
      }
    }
    w.SpeechRecognition = PengenalUji;
  });
  await buka(page, qiro);
  const kotak = panel(page).getByLabel('Tulis pertanyaan');

  await kotak.fill('  stok  ');
  await panel(page).getByRole('button', { name: 'Mulai dikte suara' }).click();
  await page.waitForFunction(() => (window as any).__pengenal?.lang === 'id-ID');
  await page.evaluate(() => (window as any).__pengenal.dengar(0, [['gula pa', false]]));
  await expect(kotak).toHaveValue('stok gula pa');
  await page.evaluate(() => (window as any).__pengenal.dengar(0, [['gula pasir', true]]));
  await expect(kotak).toHaveValue('stok gula pasir');
  await panel(page).getByRole('button', { name: 'Hentikan dikte suara' }).click();
  await expect(panel(page).getByRole('button', { name: 'Mulai dikte suara' })).toBeVisible();
  // Typing after the dictation goes on from what the box shows.
  await kotak.press('End');
  await kotak.pressSequentially('   ada?');
  await expect(kotak).toHaveValue('stok gula pasir   ada?');
  await panel(page).getByRole('button', { name: 'Bersihkan teks' }).click();
  await expect(kotak).toHaveValue('stok gula pasir ada?');
  await expect(panel(page).getByRole('button', { name: 'Bersihkan teks' })).toBeDisabled();
  await kotak.press('Enter');
  await expect(panel(page).getByTestId('pesan-pengguna').last()).toHaveText('stok gula pasir ada?');
  await expect(kotak).toHaveValue('');
  await expect(panel(page).getByRole('button', { name: 'Kirim' })).toBeDisabled();

  // A draft outlives the closed panel and shows again when it opens.
  await kotak.fill('draf tertinggal');
  await panel(page).getByRole('button', { name: 'Tutup asisten' }).click();
  await expect(panel(page)).toHaveCount(0);
  await page.getByTestId('rail-asisten').click();
  await expect(panel(page).getByLabel('Tulis pertanyaan')).toHaveValue('draf tertinggal');
  await panel(page).getByLabel('Tulis pertanyaan').fill('');

  // The clipboard: nothing there, then a real PNG the page draws and puts there.
  await page.evaluate(() => navigator.clipboard.writeText('bukan gambar'));
  await panel(page).getByRole('button', { name: 'Lampirkan gambar' }).click();
  await page.getByRole('button', { name: 'Tempel dari papan klip' }).click();
  await expect(toast(page).getByText('Tidak ada gambar di papan klip.')).toBeVisible();
  await page.evaluate(async () => {
    const c = new OffscreenCanvas(40, 30);
    const g = c.getContext('2d')!;
    g.fillStyle = '#c03';
    g.fillRect(0, 0, 40, 30);
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': await c.convertToBlob({ type: 'image/png' }) })]);
  });
  await page.getByRole('button', { name: 'Tempel dari papan klip' }).click();
  await expect(panel(page).getByText('papan-klip.png')).toBeVisible();
  await panel(page).getByRole('button', { name: 'Kirim' }).click();
  await expect(jawabanTerakhir(page)).toContainText('Gambar diterima (image/png,');
  const kirim = (await requests(qiro, { path: '/api/ai/chat', method: 'POST' })).at(-1)!;
  const lampiran = (kirim.body as any).lampiran;
  expect([lampiran.mimetype, lampiran.fileName]).toEqual(['image/png', 'papan-klip.png']);
  // What was sent is the image itself, read back by the browser's own decoder.
  const ukuran = await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    return [bmp.width, bmp.height];
  }, lampiran.base64 as string);
  expect(ukuran).toEqual([40, 30]);
});
