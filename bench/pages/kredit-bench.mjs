#!/usr/bin/env node
// Credit-selling benchmark, measured inside the page as staff meet it:
//   diskon_200   the invoice form holding 200 lines: one keystroke in "Diskon (%)" -> the summary's discount drawn (20 runs)
//   cari_50rb    the customer list over 50,000 customers: a search word applied -> its row shown, after the 300 ms wait (20 runs)
// p95 (and median) per measure, in Chromium and in the shell's WebKitGTK. Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/kredit-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const N_PELANGGAN = Number(process.env.N_PELANGGAN ?? 50_000);
const N_BARIS = Number(process.env.N_BARIS ?? 200);
const N = Number(process.env.N_ULANG ?? 20);

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};

const namaPelanggan = (i) => `Pelanggan ${['Ani', 'Budi', 'Citra', 'Dedi', 'Eka', 'Fajar', 'Gita', 'Hadi'][i % 8]} ${i}`;

async function seed(url) {
  const t = Date.now();
  const email = `bench-kredit-${t}@uji.id`;
  const customers = Array.from({ length: N_PELANGGAN }, (_, k) => ({ kode: `PLG${String(k + 1).padStart(6, '0')}`, nama: namaPelanggan(k + 1), nohp: `08${String(1e9 + k)}` }));
  const r = await fetch(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email, password: 'sandi-bench-123', name: 'Staf Bench' }],
      stores: [{ name: 'Toko Bench', slug: `bench-kredit-${t}`, owner: email, generateProducts: N_BARIS + 50, customers }],
    }),
  });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  return { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: j.users[0].token, qiro_user_id: j.users[0].id, qiro_user_name: 'Staf Bench', qiro_store_id: j.stores[0].id, qiro_store_name: 'Toko Bench' };
}

// In the page: a waiter on the document (answers the time of the frame after the condition holds).
const PASANG = `
if (!window.__bangku) {
  const b = (window.__bangku = {});
  b.tunggu = (pred) => new Promise((res) => {
    const cek = () => { if (!pred()) return false; requestAnimationFrame(() => res(performance.now())); return true; };
    if (cek()) return;
    const mo = new MutationObserver(() => { if (cek()) mo.disconnect(); });
    mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  b.el = (id) => [...document.querySelectorAll('[data-testid="' + id + '"]')].find((e) => e.getClientRects().length > 0);
  b.isi = (el, v) => { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, v); el.dispatchEvent(new Event('input', { bubbles: true })); };
}
return true;`;

async function ukur(d) {
  const hasil = {};
  await tidur(3_000);
  await tungguSampai(() => d.ev('return !!window.__kovraAkar?.router').catch(() => false), 600, 'page harness');
  await d.ev(PASANG);
  const ke = async (r, tanda) => {
    await d.ev(`window.__kovraAkar.router.navigate(${JSON.stringify(r)}); return true`);
    await tungguSampai(() => d.ev(`return ${tanda}`), 300, `${r} did not open`);
  };

  // The invoice form with its lines added through the line editor, as staff add them.
  await ke('/(app)/invoice-form', `!!window.__bangku.el('cari-barang-stok')`);
  await d.ev(`const input = window.__bangku.el('cari-barang-stok');
    for (let k = 1; k <= ${N_BARIS}; k++) {
      const kode = 'BRG' + String(k).padStart(6, '0');
      window.__bangku.isi(input, kode);
      const tombol = () => [...document.querySelectorAll('[role="button"]')].find((e) => (e.getAttribute('aria-label') ?? '').startsWith('Tambah ') && e.innerText.includes(kode));
      await window.__bangku.tunggu(() => !!tombol());
      tombol().click();
      await window.__bangku.tunggu(() => !!document.querySelector('[data-testid="baris-stok-' + kode + '"]'));
      const q = [...document.querySelectorAll('[data-testid="qty-' + kode + '"]')].find((e) => e.getClientRects().length > 0);
      window.__bangku.isi(q, '2');
    }
    return true;`);
  const diskon = [];
  for (let i = 0; i < N + 2; i++) {
    const persen = String(1 + (i % 9));
    const ms = await d.ev(`const el = window.__bangku.el('invoice-diskon-persen');
      const ringkasan = () => window.__bangku.el('ringkasan-invoice')?.innerText ?? '';
      const sebelum = ringkasan();
      const t0 = performance.now();
      window.__bangku.isi(el, ${JSON.stringify(persen)});
      const t1 = await window.__bangku.tunggu(() => ringkasan() !== sebelum && ringkasan().includes('Diskon'));
      return t1 - t0;`);
    if (i >= 2) diskon.push(ms);
  }
  hasil.diskon_200 = stat(diskon);

  // The customer list: each word names one customer of the 50,000.
  await ke('/(app)/customers', `!!window.__bangku.el('daftar-pelanggan') && /PLG\\d{6}/.test(window.__bangku.el('daftar-pelanggan').innerText)`);
  const cari = [];
  for (let i = 0; i < N + 2; i++) {
    const k = 1 + ((i * 7919) % (N_PELANGGAN - 1));
    const nama = namaPelanggan(k);
    const ms = await d.ev(`const el = window.__bangku.el('cari-pelanggan');
      window.__bangku.isi(el, ${JSON.stringify(nama)});
      const t0 = performance.now();
      const t1 = await window.__bangku.tunggu(() => (window.__bangku.el('daftar-pelanggan')?.innerText ?? '').includes(${JSON.stringify(`PLG${String(k).padStart(6, '0')}`)}));
      return t1 - t0 - 300;`);
    if (i >= 2) cari.push(ms);
  }
  hasil.cari_50rb = stat(cari);
  return hasil;
}

async function chromium() {
  return denganChromium({ awalan: 'bench-kredit-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const ls = await seed(url);
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    const page = await ctx.newPage();
    await page.addInitScript((isi) => { if (!sessionStorage.getItem('b')) { sessionStorage.setItem('b', '1'); for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v); } }, ls);
    await page.goto(`${url}/kasir`);
    await page.waitForFunction(async (n) => (await window.__kovraAkar?.db.getProductCount().catch(() => 0)) >= n, N_BARIS, { timeout: 600_000, polling: 500 });
    return ukur({ ev: (s) => jalankanDiHalaman(page, s) });
  });
}

async function webkitgtk() {
  const s = await bukaShell({ awalan: 'bench-kredit-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const ls = await seed(s.url);
    await s.ev(`for (const [k, v] of Object.entries(${JSON.stringify(ls)})) localStorage.setItem(k, v); location.reload(); return true`).catch(() => null);
    await tungguSampai(async () => (await s.ev(`return (await window.__kovraAkar?.db.getProductCount().catch(() => 0)) ?? 0`).catch(() => 0)) >= N_BARIS, 6000, 'catalogue', 100);
    await s.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 860, force: true });
    return await ukur({ ev: s.ev });
  } finally {
    await s.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets (p95): diskon_200 ≤ 50, cari_50rb ≤ 300 ms');
