// Reports against the stand-in: its exports read back by real readers (exceljs, csv-parse, pdftotext) equal the
// view's rows, a year of 100,000 counter sales exports; in Chromium the report view pages as the user scrolls,
// refuses an unknown kind without a request, and its exports and the profit and loss download the stand-in's
// bytes.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import ExcelJS from 'exceljs';
import { parse } from 'csv-parse/sync';
import { test, expect } from './fixtures';
import { requests, seedQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';
import { selesaiMasuk } from './bingkai';

const KASIR = 'Santoso, Budi "BS"';

async function toko(q: Qiro): Promise<Sesi> {
  const tag = `lap-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: KASIR }],
    stores: [{ name: 'Toko Laporan', slug: tag, owner: `${tag}@uji.id` }],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: KASIR, storeId: r.stores[0].id, storeName: 'Toko Laporan' };
}

async function jualan(q: Qiro, s: Sesi, count: number, start: string, days: number) {
  const r = await fetch(`${q.url}/api/_test/report-sales`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId: s.storeId, count, start, days, total: 12500 }),
  });
  expect(r.status).toBe(200);
}

async function ambil(q: Qiro, s: Sesi, path: string): Promise<any> {
  const r = await fetch(`${q.url}${path}`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } });
  expect(r.status, path).toBe(200);
  return r.json();
}

async function bacaXlsx(bytes: Buffer): Promise<unknown[][]> {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(bytes as never);
  expect(wb.worksheets).toHaveLength(1);
  const rows: unknown[][] = [];
  wb.worksheets[0]!.eachRow((r) => rows.push((r.values as unknown[]).slice(1)));
  return rows;
}

const teksPdf = (path: string) => execFileSync('pdftotext', ['-layout', path, '-']).toString();
/** A view cell as the spreadsheet holds it: digits with thousands dots are the number. */
const sebagaiSel = (v: string) => (/^-?\d{1,3}(\.\d{3})*$/.test(v) ? Number(v.replace(/\./g, '')) : v);

test('the counter-sales exports read back equal the view: CSV byte for byte, XLSX by exceljs, PDF by pdftotext', async ({ qiro }, info) => {
  const s = await toko(qiro);
  await jualan(qiro, s, 3, '2026-12-01', 3);
  const q = 'start=2026-12-01&end=2026-12-31';
  const view = await ambil(qiro, s, `/api/mobile/reports/pos?${q}`);
  const header = view.columns.map((c: any) => c.label);
  const rows = view.rows.map((r: any) => view.columns.map((c: any) => r[c.key]));

  const csv = await ambil(qiro, s, `/api/mobile/reports/pos/export?format=csv&${q}`);
  expect(csv.fileName).toBe('pos-2026-12-01_2026-12-31.csv');
  const csvBytes = Buffer.from(csv.base64, 'base64');
  expect(csvBytes.equals(readFileSync(join(import.meta.dirname, 'golden', csv.fileName)))).toBe(true);
  expect(parse(csvBytes, { bom: true })).toEqual([header, ...rows.map((r: string[]) => r.map((v) => String(sebagaiSel(v))))]);

  const xlsx = await ambil(qiro, s, `/api/mobile/reports/pos/export?format=xlsx&${q}`);
  expect(xlsx.mimeType).toBe('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
  expect(await bacaXlsx(Buffer.from(xlsx.base64, 'base64'))).toEqual([header, ...rows.map((r: string[]) => r.map(sebagaiSel))]);

  const pdf = await ambil(qiro, s, `/api/mobile/reports/pos/export?format=pdf&${q}`);
  const path = info.outputPath(pdf.fileName);
  writeFileSync(path, Buffer.from(pdf.base64, 'base64'));
  const teks = teksPdf(path);
  expect(teks).toContain('Laporan Kasir');
  expect(teks).toContain('Periode 2026-12-01 s.d. 2026-12-31');
  expect(teks).toMatch(/Nota\s+Tanggal\s+Kasir\s+Metode\s+Item\s+Total/);
  for (const r of rows) expect(teks).toMatch(new RegExp(`${r[0]}\\s+${r[1]}\\s+Santoso, Budi "BS"\\s+TUNAI\\s+1\\s+12\\.500`));
  expect(teks).toContain('Halaman 1 dari 1');
});

test('a year of 100,000 counter sales exports as XLSX, CSV and PDF; one more row is refused', async ({ qiro }, info) => {
  test.setTimeout(180_000);
  const s = await toko(qiro);
  await jualan(qiro, s, 100_000, '2026-01-01', 365);
  const q = 'start=2026-01-01&end=2026-12-31';
  const view = await ambil(qiro, s, `/api/mobile/reports/pos?${q}`);
  expect(view.total).toBe(100_000);
  expect(view.totalPages).toBe(2000);

  const xlsx = await ambil(qiro, s, `/api/mobile/reports/pos/export?format=xlsx&${q}`);
  const baris = await bacaXlsx(Buffer.from(xlsx.base64, 'base64'));
  expect(baris).toHaveLength(100_001);
  expect(baris[1]).toEqual(view.rows[0] && [view.rows[0].nota, view.rows[0].tanggal, KASIR, 'TUNAI', 1, 12500]);
  const csv = parse(Buffer.from((await ambil(qiro, s, `/api/mobile/reports/pos/export?format=csv&${q}`)).base64, 'base64'), { bom: true });
  expect(csv).toHaveLength(100_001);
  const pdf = await ambil(qiro, s, `/api/mobile/reports/pos/export?format=pdf&${q}`);
  const path = info.outputPath('setahun.pdf');
  writeFileSync(path, Buffer.from(pdf.base64, 'base64'));
  const halaman = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [path]).toString())![1]);
  expect(halaman).toBeGreaterThan(1000);
  const akhir = execFileSync('pdftotext', ['-layout', '-f', String(halaman), '-l', String(halaman), path, '-']).toString();
  expect(akhir).toMatch(/Nota\s+Tanggal\s+Kasir/); // the header row on the last page too
  expect(akhir).toContain(`Halaman ${halaman} dari ${halaman}`);
  expect(akhir).toMatch(/\bT1\s+2026-01-01\b/);

  await jualan(qiro, s, 1, '2026-06-01', 1);
  const r = await fetch(`${qiro.url}/api/mobile/reports/pos/export?format=csv&${q}`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } });
  expect(r.status).toBe(422);
  expect((await r.json()).message).toBe('Terlalu banyak baris — persempit periode.');
});

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
/** The requests of this test's store (the stand-in serves the worker's other tests too). */
const permintaan = async (qiro: Qiro, s: Sesi, f: { path: string; method?: string }) =>
  (await requests(qiro, f)).filter((r) => r.headers['x-store-id'] === s.storeId && !String(r.headers['user-agent'] ?? '').startsWith('node'));

async function potret(page: Page, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(tampak(page, siap)).toBeVisible({ timeout: 20_000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await selesaiMasuk(page);
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await page.evaluate(() => localStorage.setItem('qiro_theme_mode', 'light'));
  await page.setViewportSize({ width: 1280, height: 900 });
}

/** Exports through the header's sheet and answers the downloaded bytes and the stand-in's own answer for them. */
async function unduh(page: Page, qiro: Qiro, s: Sesi, pilihan: string, jalur: string, info: { outputPath: (n: string) => string }) {
  const sebelum = (await permintaan(qiro, s, { path: jalur })).length;
  const tunggu = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Ekspor' }).click();
  await page.getByRole('button', { name: `Buka ${pilihan}` }).click();
  const d = await tunggu;
  const path = info.outputPath(d.suggestedFilename());
  await d.saveAs(path);
  const minta = (await permintaan(qiro, s, { path: jalur })).slice(sebelum);
  expect(minta).toHaveLength(1);
  const asli = await ambil(qiro, s, `${jalur}?${new URLSearchParams(minta[0]!.query)}`);
  return { path, nama: d.suggestedFilename(), bytes: readFileSync(path), asli };
}

test('report view and profit and loss in Chromium: paging, an unknown kind, XLSX and PDF downloads', async ({ page, qiro }, info) => {
  test.setTimeout(180_000);
  const s = await toko(qiro);
  const kini = new Date();
  const awalBulan = `${kini.getFullYear()}-${String(kini.getMonth() + 1).padStart(2, '0')}-01`;
  await jualan(qiro, s, 60, awalBulan, 1);
  await pasangSesi(page, s);
  await page.setViewportSize({ width: 1280, height: 900 });

  // An unknown kind asks nothing of the server.
  await bukaHalaman(page, qiro, '/report-view?kind=..%2Fadmin%2Freports');
  await expect(page.getByText('Laporan tidak dikenal')).toBeVisible({ timeout: 20_000 });
  await expect(page.getByRole('button', { name: 'Coba lagi' })).toHaveCount(0);
  expect(await permintaan(qiro, s, { path: '/api/mobile/reports/*' })).toHaveLength(0);

  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/report-view?kind=pos'));
  await expect(tampak(page, 'kaki-laporan')).toHaveText('50 dari 60 baris · gulir untuk memuat lagi', { timeout: 20_000 });
  await expect(page.getByText('Rp 750.000')).toBeVisible();
  for (let i = 0; i < 10 && (await tampak(page, 'kaki-laporan').textContent()) !== '60 baris'; i++) {
    await tampak(page, 'tabel-laporan').hover();
    await page.mouse.wheel(0, 20_000);
    await page.waitForTimeout(200);
  }
  await expect(tampak(page, 'kaki-laporan')).toHaveText('60 baris');
  expect((await permintaan(qiro, s, { path: '/api/mobile/reports/pos', method: 'GET' })).map((r) => r.query.page)).toEqual(['1', '2']);

  const xlsx = await unduh(page, qiro, s, 'Excel (.xlsx)', '/api/mobile/reports/pos/export', info);
  expect(xlsx.nama).toBe(xlsx.asli.fileName);
  expect(xlsx.nama).toMatch(/^pos-\d{4}-\d{2}-01_\d{4}-\d{2}-\d{2}\.xlsx$/);
  expect(xlsx.bytes.equals(Buffer.from(xlsx.asli.base64, 'base64'))).toBe(true);
  expect(await bacaXlsx(xlsx.bytes)).toHaveLength(61);
  const pdf = await unduh(page, qiro, s, 'PDF', '/api/mobile/reports/pos/export', info);
  expect(pdf.bytes.equals(Buffer.from(pdf.asli.base64, 'base64'))).toBe(true);
  expect(teksPdf(pdf.path)).toContain('Laporan Kasir');
  await potret(page, 'laporan-pos', 'tabel-laporan');

  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/reports'));
  await expect(tampak(page, 'kartu-laba-bersih')).toBeVisible({ timeout: 20_000 });
  await expect(tampak(page, 'kartu-laba-bersih').getByText('Rp 375.000')).toBeVisible();
  await expect(tampak(page, 'kartu-laba-bersih').getByText('Margin bersih 50,0% · 60 nota barang')).toBeVisible();
  const lrx = await unduh(page, qiro, s, 'Excel (.xlsx)', '/api/mobile/admin/reports/export', info);
  expect(lrx.nama).toMatch(/^laba-rugi-.*\.xlsx$/);
  expect(lrx.bytes.equals(Buffer.from(lrx.asli.base64, 'base64'))).toBe(true);
  expect((await bacaXlsx(lrx.bytes)).at(-1)).toEqual(['Laba Bersih', 375000]);
  const lrp = await unduh(page, qiro, s, 'PDF', '/api/mobile/admin/reports/export', info);
  expect(lrp.bytes.equals(Buffer.from(lrp.asli.base64, 'base64'))).toBe(true);
  expect(teksPdf(lrp.path)).toMatch(/Laba Bersih\s+375\.000/);
  await potret(page, 'laba-rugi', 'kartu-laba-bersih');
});

test('store analysis: score, dimension bars, findings rated and saved as a task once; the run states', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const s = await toko(qiro);
  await pasangSesi(page, s);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/store-analysis');
  const layar = tampak(page, 'layar-analisis');
  await expect(layar.getByText('72 / 100')).toBeVisible({ timeout: 20_000 });
  await expect(layar.getByText('Data belum cukup (minimal 7 hari bertransaksi) — skor masih kasar.')).toBeVisible();
  // A score of 0.5 fills 2 % of its bar and reads 1; an unscored dimension has no fill and reads "—".
  const stok = tampak(page, 'dimensi-stok');
  await expect(stok.getByText('1', { exact: true })).toBeVisible();
  const lebar = await stok.getByTestId('batang-isi').evaluate((e) => e.getBoundingClientRect().width / e.parentElement!.getBoundingClientRect().width);
  expect(lebar).toBeCloseTo(0.02, 2);
  await expect(tampak(page, 'dimensi-karyawan').getByText('—')).toBeVisible();
  await expect(tampak(page, 'dimensi-karyawan').getByTestId('batang-isi')).toHaveCount(0);

  await expect(tampak(page, 'temuan-BAIK').getByRole('button', { name: 'Simpan semua sebagai tugas' })).toHaveCount(0);
  const kritis = tampak(page, 'temuan-KRITIS');
  await potret(page, 'analisis-toko', 'temuan-KRITIS');
  await kritis.getByRole('button', { name: 'Simpan semua sebagai tugas' }).click();
  await expect(page.getByText('Disimpan sebagai tugas')).toBeVisible();
  await kritis.getByRole('button', { name: 'Simpan semua sebagai tugas' }).click();
  await expect(page.getByText('Tugas untuk temuan ini sudah ada')).toBeVisible();
  const tugas = (await ambil(qiro, s, '/api/mobile/tasks')).tasks;
  expect(tugas).toHaveLength(1);
  expect(tugas[0]).toMatchObject({ title: 'Stok barang laris hampir habis', description: '1. Pesan ulang barang terlaris minggu ini\n2. Naikkan stok minimum barang laris' });

  await kritis.getByRole('button', { name: 'Temuan tidak relevan' }).click();
  await expect(page.getByText('Dicatat — analisis berikutnya tidak mengulang temuan ini tanpa data baru')).toBeVisible();
  await expect(kritis.getByRole('button', { name: 'Temuan tidak relevan' })).toHaveAttribute('aria-pressed', 'true');
  const nilai = (await permintaan(qiro, s, { path: '/api/mobile/analysis', method: 'POST' })).map((r) => r.body as any).filter((b) => b.intent === 'umpan-balik');
  expect(nilai).toEqual([{ intent: 'umpan-balik', runId: 'demo-1', indeks: 0, relevan: false, judul: 'Stok barang laris hampir habis', catatan: null }]);

  for (const [mode, teks] of [
    ['berjalan', 'Analisis sedang berjalan di server…'],
    ['gagal', 'Run terakhir gagal: Batas waktu analisis terlampaui'],
    ['kosong', 'Belum ada analisis AI. Jalankan dari dashboard, atau tunggu jadwal mingguan.'],
  ] as const) {
    await fetch(`${qiro.url}/api/_test/analysis`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ storeId: s.storeId, mode }) });
    await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['store-analysis'] }));
    await expect(layar.getByText(teks)).toBeVisible();
  }
});
