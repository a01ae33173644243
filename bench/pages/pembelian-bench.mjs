#!/usr/bin/env node
// Purchases list benchmark over 20,000 purchase notes, measured inside the page as staff meet it:
//   halaman_awal   "Pembelian" opened (its list read afresh) -> its first rows shown (20 runs)
//   halaman_lanjut the list scrolled to its end -> the second page's rows shown (20 runs)
// median and p95 per measure, in Chromium and in the shell's WebKitGTK. Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/pembelian-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, katalogAda, muatUlangShell, seedToko, sesiLokal, sesiSekali, tidur, tungguSampai } from './bersama.mjs';

const N_NOTA = Number(process.env.N_NOTA ?? 20_000);
const N = Number(process.env.N_ULANG ?? 20);

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};

async function seed(url) {
  const t = Date.now();
  const email = `bench-beli-${t}@uji.id`;
  const j = await seedToko(url, {
    users: [{ email, password: 'sandi-bench-123', name: 'Staf Bench' }],
    stores: [{ name: 'Toko Bench', slug: `bench-beli-${t}`, owner: email, suppliers: [{ kode: 'SUP001', nama: 'CV Sumber Pangan' }],
      products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 5 }], generatePurchases: N_NOTA }],
  });
  return sesiLokal({ token: j.users[0].token, userId: j.users[0].id, nama: 'Staf Bench', storeId: j.stores[0].id, storeName: 'Toko Bench' });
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
  b.daftar = () => [...document.querySelectorAll('[data-testid="daftar-pembelian"]')].find((e) => e.getClientRects().length > 0);
  b.teks = () => b.daftar()?.innerText ?? '';
  // The list's own scrolling box: the nearest ancestor of a row that scrolls.
  b.gulung = () => {
    let el = b.daftar()?.querySelector('[role="button"]');
    while (el && !(el.scrollHeight > el.clientHeight + 1 && /(auto|scroll)/.test(getComputedStyle(el).overflowY))) el = el.parentElement;
    return el;
  };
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
  // Newest first, 20 a page: the first page ends at note N-19, the second at N-39.
  const nomor = (n) => `/${String(n).padStart(4, '0')}`;
  const awal = [], lanjut = [];
  for (let i = 0; i < N + 2; i++) {
    await ke('/(app)/kasir', `!!document.querySelector('[data-testid="layar-kasir"]')`);
    await d.ev(`window.__kovraAkar.queryClient.removeQueries({ queryKey: ['purchases'] }); return true`);
    const ms = await d.ev(`const t0 = performance.now(); window.__kovraAkar.router.navigate('/(app)/purchases');
      const t1 = await window.__bangku.tunggu(() => window.__bangku.teks().includes(${JSON.stringify(nomor(N_NOTA))})); return t1 - t0;`);
    await tungguSampai(() => d.ev(`return !!window.__bangku.gulung()`), 100, 'the list scrolls');
    const ms2 = await d.ev(`const box = window.__bangku.gulung(); const t0 = performance.now();
      box.scrollTop = box.scrollHeight; box.dispatchEvent(new Event('scroll'));
      const t1 = await window.__bangku.tunggu(() => window.__bangku.teks().includes(${JSON.stringify(nomor(N_NOTA - 21))})); return t1 - t0;`);
    if (i >= 2) {
      awal.push(ms);
      lanjut.push(ms2);
    }
  }
  hasil.halaman_awal = stat(awal);
  hasil.halaman_lanjut = stat(lanjut);
  return hasil;
}

async function chromium() {
  return denganChromium({ awalan: 'bench-beli-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const ls = await seed(url);
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    const page = await ctx.newPage();
    await sesiSekali(page, ls);
    await page.goto(`${url}/kasir`);
    await page.waitForFunction(async () => (await window.__kovraAkar?.db.getProductCount().catch(() => 0)) >= 1, null, { timeout: 120_000, polling: 250 });
    return ukur({ ev: (s) => jalankanDiHalaman(page, s) });
  });
}

async function webkitgtk() {
  const s = await bukaShell({ awalan: 'bench-beli-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const ls = await seed(s.url);
    await muatUlangShell(s, ls, katalogAda(1), 1200);
    await s.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 860, force: true });
    return await ukur({ ev: s.ev });
  } finally {
    await s.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets: halaman_awal ≤ 300, halaman_lanjut ≤ 200 ms');
