#!/usr/bin/env node
// The scan look-up copy on a 50,000-product catalogue in Chromium: how long reading it takes (at rest, after the
// pull), the longest main-thread task while it is read, and the page's JavaScript heap before and after.
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/indeks-pindai-profil.mjs
import { denganChromium, jalankanDiHalaman, seedToko, sesiLokal, tidur } from './bersama.mjs';

const N = Number(process.env.N_PRODUK ?? 50_000);
const hasil = await denganChromium({ awalan: 'bench-indeks-', env: { QIRO_TEST_CONTROL: '1' }, args: ['--disable-gpu', '--enable-precise-memory-info', '--js-flags=--expose-gc'] }, async ({ url, browser }) => {
  const t = Date.now();
  const j = await seedToko(url, {
    users: [{ email: `indeks-${t}@uji.id`, password: 'sandi-bench-123', name: 'Kasir' }],
    stores: [{ name: 'Toko', slug: `indeks-${t}`, owner: `indeks-${t}@uji.id`, generateProducts: N }],
  });
  const isi = { ...sesiLokal({ token: j.users[0].token, userId: j.users[0].id, nama: 'Kasir', storeId: j.stores[0].id, storeName: 'Toko' }) };
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  await page.addInitScript((isi) => {
    if (sessionStorage.getItem('b')) return;
    sessionStorage.setItem('b', '1');
    for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
  }, isi);
  await page.goto(`${url}/kasir/kasir`);
  for (let i = 0; ; i++) {
    const n = await page.evaluate(async () => (await window.__kovraAkar?.db.getProductCount().catch(() => -1)) ?? -2).catch(() => -3);
    if (n >= N) break;
    if (i > 600) throw new Error('catalogue not pulled');
    await tidur(500);
  }
  await tidur(4000);
  const ukur = [];
  for (let i = 0; i < 3; i++)
    ukur.push(
      await jalankanDiHalaman(
        page,
        `const db = window.__kovraAkar.db; gc(); const m0 = performance.memory.usedJSHeapSize;
        let panjang = 0; const po = new PerformanceObserver((l) => { for (const e of l.getEntries()) panjang = Math.max(panjang, e.duration); }); po.observe({ type: 'longtask' });
        db.aturIndeksPindaiUji({ lupakan: true }); gc(); const m1 = performance.memory.usedJSHeapSize;
        const t0 = performance.now(); const ok = await db.bangunIndeksPindai(); const ms = performance.now() - t0;
        await new Promise((r) => setTimeout(r, 100)); po.disconnect(); gc();
        return { ok, ms: Math.round(ms), tugas_terpanjang_ms: Math.round(panjang), heap_tanpa_mb: +(m1 / 1048576).toFixed(1), heap_dengan_mb: +(performance.memory.usedJSHeapSize / 1048576).toFixed(1), sebelum_mb: +(m0 / 1048576).toFixed(1) };`,
      ),
    );
  return ukur;
});
console.log(JSON.stringify(hasil, null, 2));
