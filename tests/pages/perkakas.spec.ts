// The report toolkit in Chromium: exports downloaded as the files the server answered (read back with
// real readers), the period filter with its badge and chips, the wide table, and the document buttons.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { temaAwal } from '../lib/tema';
import { CSV_UJI, bacaCsv, bacaXlsx, teksPdf, xlsxUji } from '../lib/berkas-uji';

async function buka(page: Page, url: string) {
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await expect(page.getByTestId('uji-siap')).toBeAttached();
}

async function ekspor(page: Page, format: 'PDF' | 'Excel (.xlsx)' | 'CSV') {
  // The last export's sheet may still be closing on a slow machine; its "Tutup Ekspor laporan" is not the header's
  // button, and the header is pressed once the sheet has gone.
  await expect(page.getByText('Laporan Penjualan — pilih jenis berkas')).toBeHidden();
  await page.getByRole('button', { name: 'Ekspor', exact: true }).click();
  await expect(page.getByText('Laporan Penjualan — pilih jenis berkas')).toBeVisible();
  await page.getByRole('button', { name: `Buka ${format}` }).click();
}

test('each export format downloads the answered bytes under its name, read back by real readers', async ({ page, qiro, consoleErrors }, info) => {
  await buka(page, `${qiro.url}/kasir/__uji-perkakas`);
  const xlsx = await xlsxUji();
  // A real PDF, printed by this browser.
  const pdfHal = await page.context().newPage();
  await pdfHal.setContent('<h1>Rekap Omzet Maret</h1><p>Total Rp 276.000</p>');
  const pdf = await pdfHal.pdf({ format: 'A4' });
  await pdfHal.close();
  await page.evaluate(([x, p]) => {
    (window as any).__ujiEkspor = {
      xlsx: { base64: x, fileName: 'lap/penjualan:maret.xlsx', mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' },
      pdf: { base64: p, fileName: 'rekap-omzet.pdf', mimeType: 'application/pdf' },
    };
  }, [xlsx.toString('base64url'), pdf.toString('base64').replace(/(.{76})/g, '$1\n')] as const);

  const cases = [
    { format: 'CSV' as const, nama: 'lap-pos-.csv', bytes: Buffer.from(CSV_UJI) },
    { format: 'Excel (.xlsx)' as const, nama: 'lap-penjualan-maret.xlsx', bytes: xlsx },
    { format: 'PDF' as const, nama: 'rekap-omzet.pdf', bytes: pdf },
  ];
  for (const c of cases) {
    const unduhan = page.waitForEvent('download');
    await ekspor(page, c.format);
    const d = await unduhan;
    expect(d.suggestedFilename()).toBe(c.nama);
    const path = info.outputPath(c.nama);
    await d.saveAs(path);
    const isi = readFileSync(path);
    expect(isi.equals(c.bytes), c.format).toBe(true);
    if (c.format === 'CSV') expect(bacaCsv(isi)).toEqual([['Nota', 'Kasir', 'Total'], ['T-001', 'SITI', '15000'], ['T-002', 'Kopi ☕ & "Roti"', '5000']]);
    if (c.format === 'Excel (.xlsx)')
      expect(await bacaXlsx(isi)).toEqual([['Barang', 'Terjual', 'Omzet'], ['Kopi Susu Gula Aren', 12, 216000], ['Roti Bakar <Keju> & Co', 3, 60000], [undefined, undefined, 276000]]);
    if (c.format === 'PDF') expect(teksPdf(path)).toMatch(/Rekap Omzet Maret[\s\S]*Total Rp 276\.000/);
  }
  // A browser shows its own download: no toast of the page.
  await expect(page.getByText(/^Berkas disimpan/)).toHaveCount(0);
  expect(consoleErrors).toEqual([]);
});

test('a failed export is an error toast with its message, and the button is usable again', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-perkakas`);
  await page.evaluate(() => ((window as any).__ujiEkspor = { pdf: { galat: 'Anda tidak punya izin mengekspor laporan' } }));
  await ekspor(page, 'PDF');
  await expect(page.getByText('Anda tidak punya izin mengekspor laporan')).toBeVisible();
  await ekspor(page, 'Excel (.xlsx)');
  await expect(page.getByText('Format ini belum disiapkan')).toBeVisible();
});

test('the period: "Bulan ini" shown without a badge; another preset counts; removing its chip goes back', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-perkakas`);
  const rentang = async () => JSON.parse((await page.getByTestId('uji-rentang').textContent())!);
  await expect(page.getByRole('button', { name: 'Filter, 0 filter aktif' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Hapus filter Bulan ini' })).toBeVisible();
  const bulanIni = (await rentang()).rentang;
  expect(bulanIni.start).toMatch(/^\d{4}-\d{2}-01$/);

  await page.getByRole('button', { name: 'Filter, 0 filter aktif' }).click();
  // The sheet shows the default period chosen, and counts as the badge does.
  await expect(page.getByText('Belum ada filter')).toBeVisible();
  await page.getByRole('radio', { name: '7 hari terakhir' }).or(page.getByRole('button', { name: '7 hari terakhir' })).first().click();
  await page.getByRole('button', { name: 'Selesai' }).click();
  await expect(page.getByRole('button', { name: 'Filter, 1 filter aktif' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Hapus filter 7 hari terakhir' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Laporan Penjualan' })).toBeVisible();
  await expect(page.getByText('7 hari terakhir').first()).toBeVisible();
  const tujuh = (await rentang()).rentang;
  expect(tujuh.start < tujuh.end).toBe(true);

  // The default period chosen explicitly is no extra filter.
  await page.getByRole('button', { name: 'Filter, 1 filter aktif' }).click();
  await page.getByRole('radio', { name: 'Bulan ini' }).or(page.getByRole('button', { name: 'Bulan ini' })).first().click();
  await page.getByRole('button', { name: 'Selesai' }).click();
  await expect(page.getByRole('button', { name: 'Filter, 0 filter aktif' })).toBeVisible();

  await page.getByRole('button', { name: 'Filter, 0 filter aktif' }).click();
  await page.getByRole('radio', { name: '7 hari terakhir' }).or(page.getByRole('button', { name: '7 hari terakhir' })).first().click();
  await page.getByRole('button', { name: 'Selesai' }).click();
  await page.getByRole('button', { name: 'Hapus filter 7 hari terakhir' }).click();
  await expect(page.getByRole('button', { name: 'Filter, 0 filter aktif' })).toBeVisible();
  expect((await rentang()).rentang).toEqual(bulanIni);
});

test('the wide table: first column fixed, the rest scroll with their header, rows held back, only approved rows open', async ({ page, qiro }) => {
  await page.setViewportSize({ width: 390, height: 900 });
  await buka(page, `${qiro.url}/kasir/__uji-perkakas?baris=24`);
  await expect(page.getByText('BRG-010')).toBeVisible();
  await expect(page.getByText('BRG-011')).toHaveCount(0);
  await page.getByRole('button', { name: 'Tampilkan 14 baris lainnya' }).click();
  await expect(page.getByText('BRG-020')).toBeVisible();
  await page.getByRole('button', { name: 'Tampilkan 4 baris lainnya' }).click();
  await expect(page.getByText('BRG-024')).toBeVisible();
  await expect(page.getByRole('button', { name: /^Tampilkan/ })).toHaveCount(0);

  // Food rows open, drinks do not.
  await expect(page.getByRole('button', { name: 'Buka Kopi Susu Gula Aren 1', exact: true })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Buka Roti Bakar <Keju> 2', exact: true })).toHaveCount(0);
  await page.getByRole('button', { name: 'Buka Teh Tarik & Susu 3', exact: true }).click();
  await expect(page.getByTestId('uji-ditekan')).toHaveText('BRG-003');
  // By keyboard: the row's button takes the focus and Enter opens it.
  await page.getByRole('button', { name: 'Buka Air Mineral 600 ml 5', exact: true }).focus();
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('uji-ditekan')).toHaveText('BRG-005');

  const kepala = page.getByText('Omzet', { exact: true });
  const sel = page.getByText('BRG-001');
  const pertama = page.getByText('Kopi Susu Gula Aren 1', { exact: true });
  const [k0, s0, p0] = [await kepala.boundingBox(), await sel.boundingBox(), await pertama.boundingBox()];
  await kepala.hover();
  await page.mouse.wheel(300, 0);
  await expect.poll(async () => (await kepala.boundingBox())!.x).toBeLessThan(k0!.x - 50);
  const [k1, s1, p1] = [await kepala.boundingBox(), await sel.boundingBox(), await pertama.boundingBox()];
  expect(Math.round(k0!.x - k1!.x)).toBe(Math.round(s0!.x - s1!.x));
  expect(p1!.x).toBe(p0!.x);
});

test('"Cetak" and "Bagikan PDF" print the table document from a frame; no rows shows "Tidak ada data."', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-perkakas?kosong=1`);
  await page.evaluate(() => {
    (window as any).__bingkai = [];
    new MutationObserver((m) => {
      for (const r of m) for (const n of r.addedNodes) if (n instanceof HTMLIFrameElement) (window as any).__bingkai.push(n.getAttribute('srcdoc'));
    }).observe(document.body, { childList: true });
  });
  for (const tombol of ['Bagikan PDF', 'Cetak']) {
    await page.getByRole('button', { name: tombol }).click();
    await expect.poll(() => page.evaluate(() => (window as any).__bingkai.length)).toBe(tombol === 'Cetak' ? 2 : 1);
  }
  const bingkai: string[] = await page.evaluate(() => (window as any).__bingkai);
  for (const html of bingkai) {
    expect(html).toContain('<h1>Laporan Penjualan</h1>');
    expect(html).toContain('<td colspan="7">Tidak ada data.</td>');
    expect(html).toContain('<p class="store">Warung Sari &amp; Putra</p>');
  }
  // The document itself, printed to PDF by this browser, reads as it should.
  const hal = await page.context().newPage();
  await hal.setContent(bingkai[0]);
  const path = test.info().outputPath('dokumen.pdf');
  writeFileSync(path, await hal.pdf({ preferCSSPageSize: true }));
  const teks = teksPdf(path);
  expect(teks).toContain('Laporan Penjualan');
  expect(teks).toContain('Tidak ada data.');
  expect(teks).toMatch(/BARANG\s+KODE\s+TERJUAL/);
  await hal.close();
});

test('compact document buttons: one action at a time, a thermal failure is an error toast', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-perkakas?kompak=1`);
  const kop = page.getByTestId('screen-header');
  const termal = kop.getByRole('button', { name: 'Cetak Struk 58 mm' });
  await termal.click();
  for (const nama of ['Bagikan PDF', 'Cetak', 'Cetak Struk 58 mm']) await expect(kop.getByRole('button', { name: nama, exact: true })).toHaveAttribute('aria-disabled', 'true');
  await page.evaluate(() => (window as any).__ujiTermalGagal('Printer tidak terhubung'));
  await expect(page.getByText('Printer tidak terhubung')).toBeVisible();
  for (const nama of ['Bagikan PDF', 'Cetak', 'Cetak Struk 58 mm']) await expect(kop.getByRole('button', { name: nama, exact: true })).not.toHaveAttribute('aria-disabled', 'true');
  await termal.click();
  await expect(kop.getByRole('button', { name: 'Cetak', exact: true })).toHaveAttribute('aria-disabled', 'true');
  await page.evaluate(() => (window as any).__ujiTermal());
  await expect(kop.getByRole('button', { name: 'Cetak', exact: true })).not.toHaveAttribute('aria-disabled', 'true');
  await page.waitForTimeout(400);
  await potretChromium(page, 'perkakas-kompak-1280');
});

test('without the period: no period chip or field; the extra filter alone counts', async ({ page, qiro }) => {
  await buka(page, `${qiro.url}/kasir/__uji-perkakas?tanpaPeriode=1`);
  await expect(page.getByRole('button', { name: 'Filter, 0 filter aktif' })).toBeVisible();
  await expect(page.getByRole('button', { name: /^Hapus filter/ })).toHaveCount(0);
  await page.getByRole('button', { name: 'Filter, 0 filter aktif' }).click();
  await expect(page.getByText('Rentang cepat')).toHaveCount(0);
  await page.getByRole('radio', { name: 'Makanan', exact: true }).click();
  await page.getByRole('button', { name: 'Selesai' }).click();
  await expect(page.getByRole('button', { name: 'Filter, 1 filter aktif' })).toBeVisible();
  await page.getByRole('button', { name: 'Hapus filter Kategori: Makanan' }).click();
  await expect(page.getByRole('button', { name: 'Filter, 0 filter aktif' })).toBeVisible();
});

test('screenshots: the report at every width, light and dark, with the export and filter sheets', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  for (const tema of TEMA_POTRET) {
    await temaAwal(page, tema);
    await page.setViewportSize({ width: 390, height: 900 });
    await buka(page, `${qiro.url}/kasir/__uji-perkakas`);
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await expect(page.getByText('BRG-001')).toBeVisible();
      await page.waitForTimeout(400); // the screen's slide-in and the sheets' fade settle
      await potretChromium(page, `perkakas-laporan-${tema}-${lebar}`);
      await page.getByRole('button', { name: 'Ekspor' }).click();
      await expect(page.getByText('Laporan Penjualan — pilih jenis berkas')).toBeVisible();
      await page.waitForTimeout(400);
      await potretChromium(page, `perkakas-ekspor-${tema}-${lebar}`);
      await page.keyboard.press('Escape');
      await expect(page.getByText('Laporan Penjualan — pilih jenis berkas')).toHaveCount(0);
      await page.getByRole('button', { name: /^Filter, / }).click();
      await expect(page.getByText('Rentang cepat').or(page.getByText('Periode')).first()).toBeVisible();
      await page.waitForTimeout(400);
      await potretChromium(page, `perkakas-filter-${tema}-${lebar}`);
      await page.keyboard.press('Escape');
      await expect(page.getByRole('button', { name: 'Selesai' })).toHaveCount(0);
    }
    await page.goto(`${qiro.url}/kasir/__uji-perkakas?kosong=1`);
    await expect(page.getByTestId('uji-siap')).toBeAttached();
    await page.waitForTimeout(400);
    await potretChromium(page, `perkakas-kosong-${tema}`);
  }
});
