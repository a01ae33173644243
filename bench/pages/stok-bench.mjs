#!/usr/bin/env node
// Stock watch benchmark (30 runs each, median and p95):
//   server: ABC over a year of sales (365 days × 300 sales × 3 lines, 5,000 products) answered; an overview page
//           on 50,000 products; a 500-line stock count saved; 1,000 price changes read
//   chromium, webkitgtk: the ABC screen shown (first row drawn after a fresh read); 1,000 price changes charted (product
//           chosen -> chart drawn)
// Usage: BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/stok-bench.mjs [server|chromium|webkitgtk|all]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bukaChromium, bukaShell, jalankan, jalankanDiHalaman, katalogAda, muatUlangShell, seedToko, sesiLokal, sesiSekali, startQiro } from './bersama.mjs';

const N = Number(process.env.N_ULANG ?? 30);
const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.ceil(s.length * 0.95) - 1)].toFixed(1), n: s.length };
};

async function json(url, init) {
  const r = await fetch(url, init);
  const b = await r.json().catch(() => null);
  if (!r.ok) throw new Error(`${init?.method ?? 'GET'} ${url}: ${r.status} ${JSON.stringify(b)}`);
  return b;
}

async function toko(url, tag, isi) {
  const email = `bench-${tag}-${Date.now()}@uji.id`;
  const r = await seedToko(url, { users: [{ email, password: 'sandi-bench-123', name: 'Staf Bench' }], stores: [{ name: `Toko ${tag}`, slug: `bench-${tag}-${Date.now()}`, owner: email, ...isi }] });
  const s = { token: r.users[0].token, userId: r.users[0].id, nama: 'Staf Bench', storeId: r.stores[0].id, storeName: `Toko ${tag}` };
  s.h = { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' };
  return s;
}

async function kali(fn) {
  const t = [];
  for (let i = 0; i < N; i++) {
    const a = performance.now();
    await fn(i);
    t.push(performance.now() - a);
  }
  return stat(t);
}

async function denganServer(fn) {
  const home = mkdtempSync(join(tmpdir(), 'bench-stok-'));
  const { q, url } = startQiro(home, { QIRO_TEST_CONTROL: '1' });
  try {
    return await fn(await url);
  } finally {
    q.kill('SIGTERM');
    rmSync(home, { recursive: true, force: true });
  }
}

// A year of sales on 5,000 products, and one product with 1,000 price changes.
async function tokoAbc(url) {
  const a = performance.now();
  const s = await toko(url, 'abc', { generateProducts: 5000, generateSales: { days: 365, perDay: 300, lines: 3 } });
  const seeded = performance.now() - a;
  for (let i = 0; i < 1000; i++) await json(`${url}/api/mobile/products/BRG000001`, { method: 'PUT', headers: s.h, body: JSON.stringify({ hargajual: 10_000 + (i % 50) * 100 + (i % 2) }) });
  return { s, seeded_ms: Math.round(seeded) };
}

async function server() {
  return denganServer(async (url) => {
    const { s: abc, seeded_ms } = await tokoAbc(url);
    const besar = await toko(url, 'besar', { generateProducts: 50_000 });
    const hasil = { seed_year_of_sales_ms: seeded_ms };
    hasil.abc_answered = await kali(() => json(`${url}/api/mobile/analysis/abc`, { headers: abc.h }));
    hasil.overview_page_50000 = await kali((i) => json(`${url}/api/mobile/admin/stock?view=all&page=${1 + (i % 30)}`, { headers: besar.h }));
    hasil.overview_low_50000 = await kali(() => json(`${url}/api/mobile/admin/stock?view=low&page=1`, { headers: besar.h }));
    const baris = (i) =>
      Array.from({ length: 500 }, (_, k) => {
        const kode = `BRG${String(k + 1).padStart(6, '0')}`;
        return { kode, sesudah: 10 + ((i + k) % 7), catatan: null };
      });
    hasil.count_500_lines_saved = await kali((i) => json(`${url}/api/mobile/stock/adjustment`, { method: 'POST', headers: besar.h, body: JSON.stringify({ keterangan: `bench ${i}`, items: baris(i) }) }));
    hasil.price_history_1000_read = await kali(() => json(`${url}/api/mobile/price-history?kode=BRG000001&start=2000-01-01`, { headers: abc.h }));
    return hasil;
  });
}

// Measured inside the page, the same in both engines: the ABC screen after its cached answer is dropped, and the
// price history from choosing the product to its chart drawn.
const SKRIP = (n) => `
const k = window.__kovraAkar;
const tidur = (ms) => new Promise((r) => setTimeout(r, ms));
const sampai = async (f, ms = 30000) => { const a = performance.now(); while (!f()) { if (performance.now() - a > ms) throw new Error('timeout'); await new Promise((r) => requestAnimationFrame(r)); } };
const terlihat = (q) => [...document.querySelectorAll(q)].filter((e) => e.getClientRects().length > 0);
const stat = (xs) => { const s = [...xs].sort((a, b) => a - b); return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.ceil(s.length * 0.95) - 1)].toFixed(1), n: s.length }; };
const isi = (el, v) => { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, v); el.dispatchEvent(new Event('input', { bubbles: true })); };
const abc = [];
for (let i = 0; i < ${n}; i++) {
  k.router.navigate('/(app)/settings');
  await tidur(150);
  k.queryClient.removeQueries({ queryKey: ['abc'] });
  const a = performance.now();
  k.router.navigate('/(app)/abc');
  await sampai(() => terlihat('[data-testid="daftar-abc"]').some((e) => /BRG0/.test(e.textContent)));
  abc.push(performance.now() - a);
}
const grafik = [];
k.router.navigate('/(app)/price-history');
for (let i = 0; i < ${n}; i++) {
  const ganti = terlihat('[aria-label="Ganti produk"]')[0];
  if (ganti) ganti.click();
  k.queryClient.removeQueries({ queryKey: ['price-history'] });
  await sampai(() => terlihat('input[placeholder="Cari produk…"]').length > 0);
  isi(terlihat('input[placeholder="Cari produk…"]')[0], 'BRG000001');
  await sampai(() => terlihat('[aria-label^="Pilih "]').length > 0);
  const a = performance.now();
  terlihat('[aria-label^="Pilih "]')[0].click();
  await sampai(() => document.querySelectorAll('[data-testid="grafik-harga"] svg path').length > 0);
  grafik.push(performance.now() - a);
}
return { abc_shown: stat(abc), price_chart_1000_changes: stat(grafik) };`;

async function chromium() {
  return denganServer(async (url) => {
    const { s } = await tokoAbc(url);
    const browser = await bukaChromium();
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
      await sesiSekali(page, sesiLokal(s));
      await page.goto(`${url}/kasir/`);
      await page.waitForFunction(() => window.__kovraAkar?.useAuthStore.getState().isAuthenticated, null, { timeout: 60_000 });
      await page.waitForFunction(async () => (await window.__kovraAkar.db.getProductCount()) >= 5000, null, { timeout: 120_000, polling: 500 });
      return await jalankanDiHalaman(page, SKRIP(N));
    } finally {
      await browser.close();
    }
  });
}

async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-stok-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const { s } = await tokoAbc(sh.url);
    await muatUlangShell(sh, sesiLokal(s), katalogAda(5000), 6000);
    await sh.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    return await sh.ev(SKRIP(N));
  } finally {
    await sh.tutup();
  }
}

await jalankan({ server, chromium, webkitgtk }, 'aims: ABC answered ≤ 1,000 ms, shown ≤ 1,500 ms; overview page ≤ 150 ms; 500-line count ≤ 1,000 ms; 1,000 price changes charted ≤ 500 ms');
