#!/usr/bin/env node
// Stock watch benchmark (30 runs each, median and p95):
//   server: ABC over a year of sales (365 days × 300 sales × 3 lines, 5,000 products) answered; an overview page
//           on 50,000 products; a 500-line stock count saved; 1,000 price changes read
//   chromium: the ABC screen shown (first row drawn after a fresh read); 1,000 price changes charted (product
//           chosen -> chart drawn)
// Usage: BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/stok-bench.mjs [server|chromium|all]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bukaChromium, jalankan, startQiro } from './bersama.mjs';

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
  const r = await json(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ users: [{ email, password: 'sandi-bench-123', name: 'Staf Bench' }], stores: [{ name: `Toko ${tag}`, slug: `bench-${tag}-${Date.now()}`, owner: email, ...isi }] }),
  });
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

async function chromium() {
  return denganServer(async (url) => {
    const { s } = await tokoAbc(url);
    const browser = await bukaChromium();
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
      await page.addInitScript((isi) => {
        if (sessionStorage.getItem('bench_sesi')) return;
        sessionStorage.setItem('bench_sesi', '1');
        for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
      }, { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.token, qiro_user_id: s.userId, qiro_user_name: s.nama, qiro_store_id: s.storeId, qiro_store_name: s.storeName });
      await page.goto(`${url}/kasir/`);
      await page.waitForFunction(() => window.__kovraAkar?.useAuthStore.getState().isAuthenticated, null, { timeout: 60_000 });
      console.error('[bench] signed in');
      const ke = (r) => page.evaluate((x) => window.__kovraAkar.router.navigate(x), r);
      const hasil = {};
      // ABC: the cached answer dropped each run, so the screen reads and draws again.
      const t = [];
      for (let i = 0; i < N; i++) {
        await ke('/(app)/settings');
        await page.evaluate(() => window.__kovraAkar.queryClient.removeQueries({ queryKey: ['abc'] }));
        const a = await page.evaluate(() => performance.now());
        await ke('/(app)/abc');
        await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="daftar-abc"]')].some((e) => e.getClientRects().length && /BRG0/.test(e.textContent)), null, { timeout: 30_000, polling: 'raf' });
        t.push((await page.evaluate(() => performance.now())) - a);
      }
      hasil.abc_shown = stat(t);
      console.error('[bench] abc done');
      // 1,000 price changes: the product chosen, then the chart drawn.
      const c = [];
      await ke('/(app)/price-history');
      for (let i = 0; i < N; i++) {
        if (await page.getByRole('button', { name: 'Ganti produk' }).isVisible()) await page.getByRole('button', { name: 'Ganti produk' }).click();
        await page.evaluate(() => window.__kovraAkar.queryClient.removeQueries({ queryKey: ['price-history'] }));
        await page.getByPlaceholder('Cari produk…').fill('BRG000001');
        const tombol = page.getByRole('button', { name: /^Pilih / }).first();
        await tombol.waitFor();
        const a = await page.evaluate(() => performance.now());
        await tombol.click();
        await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="grafik-harga"] svg path')].length > 0, null, { timeout: 30_000, polling: 'raf' });
        c.push((await page.evaluate(() => performance.now())) - a);
      }
      hasil.price_chart_1000_changes = stat(c);
      return hasil;
    } finally {
      await browser.close();
    }
  });
}

await jalankan({ server, chromium }, 'aims: ABC answered ≤ 1,000 ms, shown ≤ 1,500 ms; overview page ≤ 150 ms; 500-line count ≤ 1,000 ms; 1,000 price changes charted ≤ 500 ms');
