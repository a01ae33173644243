// Printing in a plain browser (Chromium): the printer settings screen and the receipt preview as a cashier
// sees them, prints that answer the desktop-only message, the PDF through a frame of its own, the image.
import { readFileSync } from 'node:fs';
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { gantiTema, temaAwal } from '../lib/tema';
import { buka as bukaBingkai, jalur, keRute, selesaiMasuk, simpanSesi, tokoBaru } from './bingkai';

const LEBAR = LEBAR_POTRET.filter((w) => w !== 1440);

async function buka(page: Page, url: string, siap: string) {
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await expect(page.getByTestId(siap)).toBeVisible();
}

// One page load per theme and state; the widths by resizing the window, as a cashier would.
async function potretLebar(page: Page, nama: string, cek: () => Promise<void>) {
  for (const lebar of LEBAR) {
    await page.setViewportSize({ width: lebar, height: 900 });
    await cek();
    await potretChromium(page, `${nama}-${lebar}`);
  }
}

test('the receipt preview at every width, light and dark', async ({ page, qiro, consoleErrors }) => {
  for (const tema of TEMA_POTRET) {
    await temaAwal(page, tema);
    await buka(page, `${qiro.url}/kasir/__uji-cetak`, 'uji-pratinjau');
    const p = page.getByTestId('uji-pratinjau');
    await expect(p).toContainText('WARUNG SARI & PUTRA');
    await expect(p).toContainText('** CETAK ULANG **');
    await potretLebar(page, `pratinjau-struk-${tema}`, async () => {
      const kotak = (await p.boundingBox())!;
      expect(kotak.width).toBeLessThanOrEqual(360);
    });
  }
  expect(consoleErrors).toEqual([]);
});

test('the printer settings screen without and with a saved printer, at every width, light and dark', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const url = `${qiro.url}/kasir/__uji-cetak?layar=printer`;
  for (const tema of TEMA_POTRET) {
    await temaAwal(page, tema);
    await page.setViewportSize({ width: LEBAR[0], height: 900 });
    await buka(page, url, 'layar-pengaturan-printer');
    await potretLebar(page, `pengaturan-printer-kosong-${tema}`, async () => {
      await expect(page.getByTestId('printer-kosong')).toContainText('Belum ada printer terhubung');
      await expect(page.getByText('Tekan “Pindai Printer Terpasang” untuk menampilkan printer yang sudah dipasangkan')).toBeVisible();
      await expect(page.getByRole('button', { name: 'Pasangkan Printer Baru' })).toBeVisible();
    });

    await page.evaluate(async () => {
      const k = (window as any).__kovra;
      await k.kv.simpanAman('paired_printer_mac', 'EPSON TM-T82');
      await k.kv.simpanAman('paired_printer_name', 'EPSON TM-T82');
      await k.kv.simpanAman('print_logo_enabled', '1');
    });
    await page.setViewportSize({ width: LEBAR[0], height: 900 });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await potretLebar(page, `pengaturan-printer-tersimpan-${tema}`, async () => {
      await expect(page.getByTestId('printer-terhubung')).toContainText('Ukuran Kertas: 58mm');
      await expect(page.getByTestId('status-logo')).toHaveText('Logo belum pernah diunduh — jalankan Sinkron.');
    });
    await page.evaluate(() => localStorage.clear());
  }
});

test('the printer settings screen inside the signed-in frame: opened from home, reloaded at its address, back home', async ({ page, qiro, consoleErrors }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaBingkai(page, qiro, '/');
  await expect(page.getByTestId('layar-beranda')).toBeVisible();

  // Moved to within the app, as its menu entry does: the frame stays around it.
  await keRute(page, '/(app)/printer-settings');
  await expect(page.getByTestId('layar-pengaturan-printer')).toBeVisible();
  expect(jalur(page)).toBe('/printer-settings');
  await expect(page.getByTestId('sidebar')).toBeVisible();
  await expect(page.getByTestId('printer-kosong')).toContainText('Belum ada printer terhubung');

  // A printer saved on this device; the address loaded afresh passes the guards and lands on the same screen.
  await page.evaluate(() => {
    localStorage.setItem('paired_printer_mac', 'EPSON TM-T82');
    localStorage.setItem('paired_printer_name', 'EPSON TM-T82');
  });
  await page.reload();
  await expect(page.getByTestId('layar-pengaturan-printer')).toBeVisible();
  await expect(page.getByTestId('sidebar')).toBeVisible();
  await expect(page.getByTestId('printer-terhubung')).toContainText('Ukuran Kertas: 58mm');
  await page.getByRole('button', { name: 'Ubah lebar kertas, sekarang 58mm' }).click();
  await expect(page.getByTestId('printer-terhubung')).toContainText('Ukuran Kertas: 80mm');
  await page.getByRole('button', { name: 'Test Print' }).click();
  await expect(page.getByText('Cetak langsung hanya tersedia di aplikasi desktop.')).toBeVisible();

  // For review: the screen in its frame, rail and bar, light and dark.
  for (const tema of TEMA_POTRET) {
    await gantiTema(page, tema);
    await expect(page.getByTestId('printer-terhubung')).toContainText('Ukuran Kertas: 80mm');
    for (const lebar of [390, 1280]) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await expect(page.getByTestId(lebar < 600 ? 'bar-bawah' : 'sidebar')).toBeVisible();
      await selesaiMasuk(page);
      await potretChromium(page, `pengaturan-printer-bingkai-${tema}-${lebar}`);
    }
  }

  await page.getByRole('button', { name: 'Kembali' }).click();
  await expect(page.getByTestId('layar-beranda')).toBeVisible();
  expect(jalur(page)).toBe('/');
  expect(consoleErrors).toEqual([]);
});

test('in a plain browser: printing answers the desktop-only message, scanning finds nothing, the screen says so', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-cetak?layar=printer`, 'layar-pengaturan-printer');
  const hasil = await page.evaluate(async () => {
    const { cetak, kv } = (window as any).__kovra;
    const s = cetak.printerService;
    const sebelum = await Promise.all([s.printSusunan(() => 'x'), s.openCashDrawer()]);
    await kv.simpanAman('paired_printer_mac', 'Kasir');
    const t = cetak.transaksiUji();
    const sesudah = await Promise.all([
      s.printSavedReceipt(cetak.TOKO_UJI, t, cetak.BARIS_UJI, { openDrawer: true }),
      s.printSusunan(() => 'x'),
      s.printKitchenTicket({ nota: 'T1', kasir: 'A', createdAt: t.createdAt }, [{ nama: 'Nasi', qty: 1 }]),
      s.openCashDrawer(),
    ]);
    return { sebelum, sesudah, pindai: await s.scan() };
  });
  expect(hasil.sebelum).toEqual([
    { ok: false, reason: 'NO_PRINTER', message: 'Belum ada printer terhubung. Atur di Pengaturan Printer.' },
    { ok: false, reason: 'NO_PRINTER', message: 'Laci kas terhubung ke printer struk. Hubungkan printer dulu di Pengaturan Printer.' },
  ]);
  for (const r of hasil.sesudah) expect(r).toEqual({ ok: false, reason: 'ERROR', message: 'Cetak langsung hanya tersedia di aplikasi desktop.' });
  expect(hasil.pindai).toEqual([]);

  await page.goto(`${qiro.url}/kasir/__uji-cetak?layar=printer`, { waitUntil: 'domcontentloaded' });
  await page.getByRole('button', { name: 'Test Print' }).click();
  await expect(page.getByText('Cetak langsung hanya tersedia di aplikasi desktop.')).toBeVisible();
  await page.getByRole('button', { name: 'Pindai Printer Terpasang' }).click();
  await expect(
    page.getByText('Belum ada printer yang dipasangkan. Pasangkan printer di Pengaturan Bluetooth Android terlebih dahulu.'),
  ).toBeVisible();
  // The paper width switches and is kept; the logo switch stores "1"/"0" and says what it means.
  await expect(page.getByTestId('printer-terhubung')).toContainText('Ukuran Kertas: 58mm');
  await page.getByRole('button', { name: 'Ubah lebar kertas, sekarang 58mm' }).click();
  await expect(page.getByTestId('printer-terhubung')).toContainText('Ukuran Kertas: 80mm');
  await page.getByRole('switch', { name: 'Cetak Logo Toko' }).click();
  await expect(page.getByText('Logo dinyalakan. Coba Test Print — bila hasilnya kacau, matikan lagi.')).toBeVisible();
  await expect(page.getByTestId('status-logo')).toHaveText('Logo belum pernah diunduh — jalankan Sinkron.');
  // No receipt profile synchronised: the server sent no logo address.
  await page.getByRole('button', { name: 'Unduh ulang logo toko' }).click();
  const tanpaUrl = 'Server tidak mengirim logo. Pastikan logo toko sudah diunggah di Pengaturan → Umum (web), lalu Sinkron.';
  await expect(page.getByTestId('status-logo')).toHaveText(tanpaUrl);
  await page.getByRole('switch', { name: 'Cetak Logo Toko' }).click();
  await expect(page.getByText('Logo dimatikan. Struk tetap mencetak nama & alamat toko.')).toBeVisible();
  await expect(page.getByTestId('status-logo')).toHaveCount(0);
  expect(await page.evaluate(async () => {
    const kv = (window as any).__kovra.kv;
    return [await kv.ambilAman('paired_printer_width'), await kv.ambilAman('print_logo_enabled')];
  })).toEqual(['80mm', '0']);
  await page.getByRole('button', { name: 'Lupakan printer yang tersimpan' }).click();
  await expect(page.getByText('Printer dilepas dari perangkat ini')).toBeVisible();
  await expect(page.getByTestId('printer-kosong')).toBeVisible();
});

test('"Bagikan PDF" prints the escaped receipt from a frame of its own; "Bagikan Gambar" saves a PNG of the preview', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-cetak`, 'uji-pratinjau');
  await page.evaluate(() => {
    (window as any).__bingkai = [];
    new MutationObserver((m) => {
      for (const r of m) for (const n of r.addedNodes) if (n instanceof HTMLIFrameElement) (window as any).__bingkai.push(n.getAttribute('srcdoc'));
    }).observe(document.body, { childList: true });
  });
  await page.getByRole('button', { name: 'Bagikan PDF' }).click();
  await expect(page.getByTestId('uji-hasil')).toHaveText('{"ok":true}');
  const bingkai: string[] = await page.evaluate(() => (window as any).__bingkai);
  expect(bingkai).toHaveLength(1);
  expect(bingkai[0]).toContain('<div class="nama">WARUNG SARI &amp; PUTRA</div>');
  expect(bingkai[0]).toContain('Metode');
  await expect(page.locator('iframe[data-kovra-cetak]')).toHaveCount(0);

  const unduhan = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Bagikan Gambar' }).click();
  const d = await unduhan;
  expect(d.suggestedFilename()).toBe('struk-T261200042.png');
  const png = readFileSync((await d.path())!);
  expect(png.subarray(1, 4).toString()).toBe('PNG');
  // Width of the preview card at this viewport (IHDR, big-endian at byte 16).
  expect(png.readUInt32BE(16)).toBeGreaterThan(200);
  await expect(page.getByTestId('uji-hasil')).toHaveText('{"ok":true}');
});
