#!/usr/bin/env node
// Report toolkit benchmark: building a 5,000-row A4 table document (30 runs, median and p95) in Chromium and in
// the shell's WebKitGTK, and in the shell the time from pressing "Cetak" on a 5,000-row report to the print
// dialog being up (30 runs, each dialog cancelled). Needs a display for the shell: run under xvfb-run. Usage:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/dokumen-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const SKRIP = `
const p = window.__kovra.perkakas;
const stat = (xs) => { const s = [...xs].sort((a, b) => a - b); return { median_ms: +s[s.length >> 1].toFixed(2), p95_ms: +s[Math.min(s.length - 1, Math.ceil(s.length * 0.95) - 1)].toFixed(2), n: s.length }; };
const columns = ['nama', 'kode', 'qty', 'harga', 'omzet', 'laba', 'kategori'].map((key, i) => ({ key, label: key, align: i >= 2 && i <= 5 ? 'right' : undefined }));
const rows = Array.from({ length: 5000 }, (_, i) => ({ nama: 'Barang <' + i + '> & "Co"', kode: 'BRG-' + i, qty: String(i % 40), harga: (15000 + i).toLocaleString('id-ID'),
  omzet: (i * 1234).toLocaleString('id-ID'), laba: (i * 321).toLocaleString('id-ID'), kategori: i % 2 ? 'Minuman' : 'Makanan' }));
const t = [];
let panjang = 0;
for (let i = 0; i < 3; i++) p.buildTableDocumentHtml({ title: 'Bench', columns, rows });
for (let i = 0; i < 30; i++) {
  const a = performance.now();
  panjang = p.buildTableDocumentHtml({ title: 'Laporan Penjualan', subtitle: 'Bulan ini', storeName: 'Warung', stats: [{ label: 'Barang', value: '5000' }], columns, rows }).length;
  t.push(performance.now() - a);
}
return { table_document_5000_rows: stat(t), html_chars: panjang };`;

const chromium = () =>
  denganChromium({}, async ({ url, browser }) => {
    const page = await browser.newPage();
    await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
    await page.goto(`${url}/kasir/__uji-perkakas`);
    await page.getByTestId('uji-siap').waitFor({ state: 'attached' });
    return jalankanDiHalaman(page, SKRIP);
  });

async function webkitgtk() {
  const { url, ctl, ev, tutup } = await bukaShell();
  try {
    // BARIS=0: the same dialog for a document without rows, to tell the dialog's own cost from the document's.
    const query = process.env.BARIS === '0' ? 'kosong=1' : 'baris=5000';
    await ev(`localStorage.setItem('kovra_uji', '1'); location.href = '${url}/kasir/__uji-perkakas?${query}'; return true`);
    await tungguSampai(() => ev('return Boolean(window.__kovra && window.__kovra.perkakas && document.querySelector(\'[data-testid="uji-siap"]\'))').catch(() => false), 300, 'harness did not load');
    const hasil = await ev(SKRIP);
    const dialog = [];
    for (let i = 0; i < 30; i++) {
      const sejak = (await ctl('journal', {})).at(-1).seq;
      const a = performance.now();
      await ev(`setTimeout(() => [...document.querySelectorAll('[aria-label="Cetak"]')].at(-1).click(), 0); return true`);
      await tungguSampai(async () => (await ctl('journal', { since: sejak })).some((e) => e.seq > sejak && e.kind === 'print-dialog'), 1000, 'print dialog did not open', 10);
      dialog.push(performance.now() - a);
      await tungguSampai(async () => (await ctl('print-dialog', { op: 'list' })).length === 1, 500, 'dialog not listed', 10);
      await ctl('print-dialog', { op: 'cancel' });
      await tungguSampai(async () => (await ctl('print-dialog', { op: 'list' })).length === 0, 500, 'dialog did not close', 10);
      await tungguSampai(() => ev('return document.querySelectorAll("iframe[data-kovra-cetak]").length === 0'), 500, 'frame stayed', 20);
      await tidur(100);
    }
    const s = [...dialog].sort((x, y) => x - y);
    hasil[process.env.BARIS === '0' ? 'print_dialog_up_no_rows' : 'print_dialog_up_5000_rows'] = { median_ms: +s[15].toFixed(1), p95_ms: +s[Math.ceil(30 * 0.95) - 1].toFixed(1), n: 30 };
    return hasil;
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: a 5,000-row table document built in at most 150 ms, the print dialog up within 2 s (p95 of 30)');
