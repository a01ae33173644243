#!/usr/bin/env node
// Receipt printing benchmark of the cashier pages: building a 50-line receipt's text and encoding its ESC/POS
// job, without a logo and with one (the logo is decoded, scaled, dithered and framed on every print, as the
// print service does). Median and p95 per receipt, in Chromium (Debian's /usr/bin/chromium through
// playwright-core) and in the shell's WebKitGTK (needs a display: run under xvfb-run). Usage:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/cetak-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

// Runs inside the page (a function body; the harness puts the printing module on window.__kovra).
const SKRIP = `
const c = window.__kovra.cetak;
const stat = (xs) => { const s = [...xs].sort((a, b) => a - b); return { median_ms: +s[s.length >> 1].toFixed(3), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(3), n: s.length }; };
const toko = { name: 'Warung Sari & Putra', tagline: 'Kopi, roti & sembako', address: 'Jl. Melati No. 7, Bandung', phone: '0812-3456-7890' };
const baris = Array.from({ length: 50 }, (_, i) => ({
  nama: 'Barang nomor ' + i + ' ukuran ' + ['kecil', 'sedang', 'besar'][i % 3] + (i % 7 === 0 ? ' \u2014 promo' : ''),
  qty: i % 5 === 0 ? '1.25' : 1 + (i % 4),
  harga: 1000 + i * 750,
  catatan: i % 9 === 0 ? 'tanpa gula, es dipisah, bungkus rapat' : undefined,
  diskon: i % 6 === 0 ? 500 : 0,
}));
const subtotal = baris.reduce((s, b) => s + c.jumlahBarisStruk(b) - c.potonganBaris(b), 0);
const trx = { nota: 'T261200042', kasir: 'SITI', createdAt: new Date().toISOString(), subtotal, discount: 5000, tax: 11000, labelPajak: 'PBJT', pembulatan: -300, total: subtotal + 5700, paymentAmount: subtotal + 10000, kembalian: 4300, metode: 'QRIS', catatan: 'Antar ke meja 12', pelanggan: 'Budi Santoso' };
// A logo as stored: a 600 x 300 JPEG with a gradient and shapes, passed as base64 like the sync keeps it.
const k = document.createElement('canvas'); k.width = 600; k.height = 300;
const g = k.getContext('2d');
const grad = g.createLinearGradient(0, 0, 600, 300); grad.addColorStop(0, '#064E3B'); grad.addColorStop(1, '#A7F3D0');
g.fillStyle = grad; g.fillRect(0, 0, 600, 300);
g.fillStyle = '#ffffff'; g.beginPath(); g.arc(150, 150, 110, 0, Math.PI * 2); g.fill();
g.fillStyle = '#000000'; g.font = 'bold 96px sans-serif'; g.fillText('KOVRA', 260, 190);
const b64 = k.toDataURL('image/jpeg', 0.9).split(',')[1];
if (!c.isUsableLogoBase64(b64)) throw new Error('bench logo too large: ' + b64.length);
// WebKitGTK's clock ticks in whole milliseconds: each sample times a batch and divides.
const tanpa = [], dengan = [], logoSaja = [];
let bytes = 0;
for (let i = 0; i < 50; i++) c.jobStruk(c.buildReceiptText(toko, trx, baris, '80mm'));
for (let s = 0; s < 100; s++) {
  const t = performance.now();
  for (let i = 0; i < 20; i++) bytes = c.jobStruk(c.buildReceiptText(toko, trx, baris, i % 2 ? '80mm' : '58mm'), { bukaLaci: true }).length;
  tanpa.push((performance.now() - t) / 20);
}
for (let i = 0; i < 5; i++) await c.rasterLogo(c.logoDataUrl(b64), 192);
for (let s = 0; s < 40; s++) {
  let logoMs = 0;
  const t = performance.now();
  for (let i = 0; i < 5; i++) {
    const lebar = i % 2 ? '80mm' : '58mm';
    const t0 = performance.now();
    const logo = await c.rasterLogo(c.logoDataUrl(b64), c.logoPrintWidth(lebar));
    logoMs += performance.now() - t0;
    const job = c.jobStruk(c.buildReceiptText(toko, trx, baris, lebar), { logo, bukaLaci: true });
    if (!logo || job.length <= logo.length) throw new Error('no logo in the job');
  }
  dengan.push((performance.now() - t) / 5);
  logoSaja.push(logoMs / 5);
}
return { receipt_50_lines_no_logo: stat(tanpa), receipt_50_lines_with_logo: stat(dengan), of_which_logo: stat(logoSaja), job_bytes_no_logo: bytes, logo_base64_chars: b64.length };`;

const chromium = () =>
  denganChromium({}, async ({ url, browser }) => {
    const page = await browser.newPage();
    await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
    await page.goto(`${url}/kasir/__uji-cetak`);
    await page.getByTestId('uji-siap').waitFor({ state: 'attached' });
    return jalankanDiHalaman(page, SKRIP);
  });

async function webkitgtk() {
  const { url, ev, tutup } = await bukaShell();
  try {
    await ev(`localStorage.setItem('kovra_uji', '1'); location.href = '${url}/kasir/__uji-cetak'; return true`);
    await tungguSampai(() => ev('return Boolean(window.__kovra && window.__kovra.cetak)').catch(() => false), 300, 'harness did not load');
    return await ev(SKRIP);
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: a 50-line receipt under 1 ms without the logo, under 20 ms with it (median and p95)');
