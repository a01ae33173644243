#!/usr/bin/env node
// Field-sales benchmark: the selling screen of a salesman carrying 2,000 consigned products, a search keystroke
// until the grid shows its matches (narrowing: all -> one product's code; widening: back to all), 20 runs each,
// median and p95, in Chromium and in the shell's WebKitGTK. Needs a display for the shell:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/sales-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

const N_PRODUK = Number(process.env.N_PRODUK ?? 2000);
const N = Number(process.env.N_ULANG ?? 20);
// The selling grid draws this many cards at once (KARTU_SEKALIGUS), the rest behind "Tampilkan … lainnya".
const KARTU = 40;

async function siapkan(url) {
  const t = Date.now();
  const owner = `bench-pemilik-${t}@uji.id`;
  const sales = `bench-sales-${t}@uji.id`;
  const r = await fetch(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email: owner, password: 'sandi-bench-123', name: 'Pemilik Bench' }, { email: sales, password: 'sandi-bench-123', name: 'Sales Bench' }],
      stores: [{ name: 'Toko Bench', slug: `bench-sales-${t}`, storeType: 'GROSIR', owner, members: [{ email: sales, role: 'SALES' }], generateProducts: N_PRODUK }],
    }),
  });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  const storeId = j.stores[0].id;
  const sync = await (await fetch(`${url}/api/mobile/pos/sync?syncVersion=2`, { headers: { authorization: `Bearer ${j.users[0].token}`, 'x-store-id': storeId } })).json();
  const produk = sync.products.slice(0, N_PRODUK);
  const m = await fetch(`${url}/api/_test/consigned-stock`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId, email: sales, items: produk.map((p, i) => ({ kode: p.kode, qty: 5 + (i % 20), harga: 1000 + i })) }),
  });
  if (!m.ok) throw new Error(`consigned stock ${m.status}`);
  const target = produk[Math.floor(produk.length / 2)];
  const kata = target.kode.toLowerCase();
  const cocok = produk.filter((p) => p.kode.toLowerCase().includes(kata) || String(p.nama).toLowerCase().includes(kata)).length;
  const sesi = { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: j.users[1].token, qiro_user_id: j.users[1].id, qiro_user_name: 'Sales Bench', qiro_store_id: storeId, qiro_store_name: 'Toko Bench' };
  return { sesi, kata, cocok: Math.min(cocok, KARTU), semua: Math.min(produk.length, KARTU), produk: produk.length };
}

const skrip = ({ kata, cocok, semua, produk }) => `
const stat = (xs) => { const s = [...xs].sort((a, b) => a - b); return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.ceil(s.length * 0.95) - 1)].toFixed(1), n: s.length }; };
const el = document.querySelector('input[placeholder="Cari barang…"]');
const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
const n = () => document.querySelectorAll('[data-testid^="produk-sales-"]').length;
const bingkai = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
async function ketik(teks, harap) {
  const a = performance.now();
  set.call(el, teks);
  el.dispatchEvent(new Event('input', { bubbles: true }));
  while (n() !== harap) await new Promise((r) => setTimeout(r, 0));
  await bingkai();
  return performance.now() - a;
}
const sempit = [], lebar = [];
await ketik(${JSON.stringify(kata)}, ${cocok});
await ketik('', ${semua});
for (let i = 0; i < ${N}; i++) {
  sempit.push(await ketik(${JSON.stringify(kata)}, ${cocok}));
  lebar.push(await ketik('', ${semua}));
}
return { produk: ${produk}, kartu: ${semua}, keystroke_narrow_to_one: stat(sempit), keystroke_widen_to_all: stat(lebar) };`;

const bukaJual = (url) => `location.href = '${url}/kasir/'; return true`;
const gridPenuh = (semua) => `return document.querySelectorAll('[data-testid^="produk-sales-"]').length === ${semua}`;

const chromium = () =>
  denganChromium({ env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const data = await siapkan(url);
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.addInitScript((isi) => {
      if (sessionStorage.getItem('isi')) return;
      sessionStorage.setItem('isi', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, data.sesi);
    await page.goto(`${url}/kasir/`);
    await page.getByTestId('layar-sales-beranda').waitFor({ timeout: 60_000 });
    await page.evaluate(() => window.__kovraAkar.router.navigate('/(sales)/sell'));
    await page.waitForFunction((s) => document.querySelectorAll('[data-testid^="produk-sales-"]').length === s, data.semua, { timeout: 60_000 });
    return jalankanDiHalaman(page, skrip(data));
  });

async function webkitgtk() {
  const { url, ev, tutup } = await bukaShell({ env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const data = await siapkan(url);
    await ev(`for (const [k, v] of Object.entries(${JSON.stringify(data.sesi)})) localStorage.setItem(k, v); ${bukaJual(url)}`);
    await tungguSampai(() => ev(`return !!document.querySelector('[data-testid="layar-sales-beranda"]')`).catch(() => false), 600, 'field-sales home did not open');
    await ev(`window.__kovraAkar.router.navigate('/(sales)/sell'); return true`);
    await tungguSampai(() => ev(gridPenuh(data.semua)).catch(() => false), 600, 'the grid did not fill');
    return await ev(skrip(data));
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: a search keystroke on the selling screen of 2,000 consigned products shows its grid within 100 ms');
