#!/usr/bin/env node
// Profile of a first catalogue pull of a large store in the cashier pages, in Chromium and in the real shell
// (WebKitGTK): the frame gaps of the page's own thread from the full answer's last byte until the catalogue is
// written, and the pull's phases as the page marks them (`kovra-tarikKatalog:minta` the request until its bytes
// are in, `:tahap` the database worker reading them, `:tulis` the writes) and every gap of more than 50 ms
// between two frames of the page's own thread meanwhile, each beside the phase it fell in. BENCH_RUNS runs (3
// by default), each on a fresh server and store. Usage:
//   BUILD_DIR=/work/main/build node bench/pages/katalog-profil.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, muatUlangShell, seedToko, sesiLokal, sesiSekali, tidur } from './bersama.mjs';

const PRODUK = Number(process.env.BENCH_PRODUK ?? 100_000);
const RUNS = Number(process.env.BENCH_RUNS ?? 3);

const tokoBaru = async (url) => {
  const seed = await seedToko(url, {
    users: [{ email: 'profil@uji.id', password: 'sandi-profil-1', name: 'Profil' }],
    stores: [{ name: 'Toko Profil', owner: 'profil@uji.id', generateProducts: PRODUK }],
  });
  return { token: seed.users[0].token, userId: seed.users[0].id, storeId: seed.stores[0].id, nama: 'Profil', storeName: 'Toko Profil' };
};

// In the page: frame gaps from now on.
const MULAI = `performance.setResourceTimingBufferSize(10000); window.__celah = []; let tadi = performance.now();
  const f = () => { const n = performance.now(); if (n - tadi > 50) window.__celah.push([tadi, n - tadi]); tadi = n; requestAnimationFrame(f); };
  requestAnimationFrame(f); return true`;
// Landed once the write phase is marked, or (a build without the marks) once the catalogue holds every product.
const SELESAI = `if (performance.getEntriesByName('kovra-tarikKatalog:tulis').length > 0
    || ((await window.__kovraAkar?.db.getProductCount().catch(() => 0)) ?? 0) >= ${PRODUK}) { window.__selesai ??= performance.now(); return true; }
  return false`;
const HASIL = `const fase = performance.getEntriesByType('measure').filter((x) => x.name.startsWith('kovra-tarikKatalog:'))
    .map((x) => ({ fase: x.name.slice(19), mulai: x.startTime, akhir: x.startTime + x.duration }));
  const pertama = fase.slice(0, 3);
  const di = (t) => pertama.find((p) => t >= p.mulai && t < p.akhir)?.fase ?? (pertama.length && t >= pertama.at(-1).akhir ? 'sesudah' : 'sebelum');
  const celah = window.__celah.map(([t, ms]) => ({ ms: Math.round(ms), fase: di(t + ms / 2) }));
  const terpanjang = (f) => Math.max(0, ...celah.filter((c) => c.fase === f).map((c) => c.ms));
  // The same measure for any build: from the full answer's last byte to the catalogue written.
  const jawab = performance.getEntriesByType('resource').find((x) => x.name.includes('/api/mobile/pos/sync') && !x.name.includes('since='));
  const akhir = pertama.find((p) => p.fase === 'tulis')?.akhir ?? window.__selesai;
  const mendarat = jawab ? window.__celah.filter(([t, ms]) => t + ms > jawab.responseEnd && t < akhir).map(([, ms]) => Math.round(ms)) : null;
  return {
    jawaban_tiba_sampai_tertulis_ms: jawab ? Math.round(akhir - jawab.responseEnd) : null,
    celah_setelah_jawaban_tiba_ms: mendarat,
    fase_ms: Object.fromEntries(pertama.map((p) => [p.fase, Math.round(p.akhir - p.mulai)])),
    celah_terpanjang_ms: { minta: terpanjang('minta'), tahap: terpanjang('tahap'), tulis: terpanjang('tulis'), sesudah: terpanjang('sesudah') },
    celah_di_tahap_dan_tulis: celah.filter((c) => c.fase === 'tahap' || c.fase === 'tulis').map((c) => c.ms),
  };`;

async function tunggu(cek) {
  const t0 = Date.now();
  while (Date.now() - t0 < 120_000) {
    if (await cek().catch(() => false)) return;
    await tidur(500);
  }
  throw new Error('the pull did not land');
}

async function chromium() {
  const runs = [];
  for (let run = 1; run <= RUNS; run++)
    runs.push(
      await denganChromium({ awalan: 'bench-profil-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
        const s = await tokoBaru(url);
        const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
        const page = await ctx.newPage();
        await sesiSekali(page, sesiLokal(s));
        await page.addInitScript(MULAI.replace('return true', ''));
        await page.goto(`${url}/kasir/`);
        await tunggu(() => page.evaluate(new Function(`return (async () => {${SELESAI}})()`)));
        await tidur(1_000);
        const r = await page.evaluate(new Function(HASIL));
        await ctx.close();
        return { run, ...r };
      }),
    );
  return { produk: PRODUK, runs };
}

async function webkitgtk() {
  const runs = [];
  for (let run = 1; run <= RUNS; run++) {
    const sh = await bukaShell({ awalan: 'bench-profil-shell-', env: { QIRO_TEST_CONTROL: '1' } });
    try {
      const s = await tokoBaru(sh.url);
      await muatUlangShell(sh, sesiLokal(s), 'true');
      await sh.ev(MULAI);
      await tunggu(() => sh.ev(SELESAI));
      await tidur(1_000);
      runs.push({ run, ...(await sh.ev(HASIL)) });
    } finally {
      await sh.tutup();
    }
  }
  return { produk: PRODUK, runs };
}

await jalankan({ chromium, webkitgtk }, 'the page\'s own thread: frame gaps while the pull\'s answer is read (tahap) and written (tulis)');
