#!/usr/bin/env node
// Backup and asset list benchmark of the cashier pages in Chromium (Debian's /usr/bin/chromium through
// playwright-core) and in the real shell (WebKitGTK), each against its own server: a store of 200,000 products
// exported table by table and written into one ZIP by `buatZip` (its time, in Chromium the JS heap before and at
// its peak, the whole run from the button to the saved file), and a register of 3,000 assets (the first page
// shown, each next page). BENCH_RUNS runs (3 by default) on one seeded store, each from a freshly loaded page, so
// no run finds another's cached answers; every run is printed. Usage:
//   BUILD_DIR=/work/main/build node bench/pages/backup-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const PRODUK = Number(process.env.BENCH_PRODUK ?? 200_000);
const ASET = Number(process.env.BENCH_ASET ?? 3_000);
const RUNS = Number(process.env.BENCH_RUNS ?? 3);

async function api(url, path, body, token, storeId) {
  const r = await fetch(url + path, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}`, 'x-store-id': storeId } : {}) },
    body: JSON.stringify(body),
  });
  if (!r.ok) throw new Error(`${path}: ${r.status} ${await r.text()}`);
  return r.json();
}

async function masuk(page, url, s) {
  await page.addInitScript((isi) => {
    if (sessionStorage.getItem('bench')) return;
    sessionStorage.setItem('bench', '1');
    for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
  }, { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.token, qiro_user_id: s.userId, qiro_user_name: 'Bench', qiro_store_id: s.storeId, qiro_store_name: 'Toko Bench' });
}

async function siapkanToko(url) {
  const t0 = Date.now();
  const seed = await api(url, '/api/_test/seed', {
    users: [{ email: 'bench@uji.id', password: 'sandi-bench-1', name: 'Bench' }],
    stores: [{ name: 'Toko Bench', owner: 'bench@uji.id', generateProducts: PRODUK }],
  });
  const s = { token: seed.users[0].token, userId: seed.users[0].id, storeId: seed.stores[0].id };
  for (let i = 1; i <= ASET; i += 50)
    await Promise.all(
      Array.from({ length: Math.min(50, ASET - i + 1) }, (_, j) =>
        api(url, '/api/mobile/aset', { intent: 'create', nama: `Aset ${i + j}`, tanggalPerolehan: '2024-01-01', nilaiPerolehan: '1000000', umurManfaatBulan: 36 }, s.token, s.storeId),
      ),
    );
  // The first row of each page as the server orders them: the row whose showing ends a page's measure.
  const sasaran = [];
  for (let hal = 1; hal <= 4; hal++) {
    const r = await fetch(`${url}/api/mobile/aset?page=${hal}`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } });
    sasaran.push((await r.json()).rows[0].nama);
  }
  return { s, sasaran, seedMs: Date.now() - t0 };
}

// Measured inside the page, in either engine: from the navigation to the first page's first row on screen, then
// from the scroll to the list's end to the next page's first row on screen (checked every animation frame).
const ukurAset = (sasaran) => `
  const cari = (t) => { const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let x = w.nextNode(); x; x = w.nextNode()) if (x.nodeValue === t) return x; return null; };
  // Until the row is on screen; with a scroller, it is scrolled to its end at every frame meanwhile, as a user
  // who keeps scrolling (the rows of a page render in batches, so one scroll may end short of the list's end).
  const tunggu = (t, gulung) => new Promise((ok, gagal) => { const batas = performance.now() + 30000;
    const f = () => {
      if (cari(t)) return ok(performance.now());
      if (performance.now() > batas) return gagal(new Error('not shown: ' + t));
      if (gulung) { gulung.scrollTop = gulung.scrollHeight; gulung.dispatchEvent(new Event('scroll')); }
      requestAnimationFrame(f);
    };
    f(); });
  // The list's own scroller: the nearest ancestor of a row that scrolls.
  const penggulung = (t) => { let n = cari(t)?.parentElement;
    while (n && !(n.scrollHeight > n.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(n).overflowY))) n = n.parentElement;
    return n ?? document.scrollingElement; };
  performance.setResourceTimingBufferSize(10000);
  const sasaran = ${JSON.stringify(sasaran)};
  const a0 = performance.now();
  window.__kovraAkar.router.navigate('/(app)/assets');
  const pertama = (await tunggu(sasaran[0])) - a0;
  const berikut = [];
  const rinci = [];
  // Where a page's time went: its own request (asked, first byte, end), the catalogue pull in flight meanwhile,
  // and the longest gap between two frames (the page's own thread busy).
  const r1 = (x) => +x.toFixed(0);
  for (let hal = 1; hal < sasaran.length; hal++) {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const el = penggulung(sasaran[hal - 1]);
    const t = performance.now();
    let celah = 0, tadi = t, jalan = true;
    const f = () => { const n = performance.now(); celah = Math.max(celah, n - tadi); tadi = n; if (jalan) requestAnimationFrame(f); };
    requestAnimationFrame(f);
    const ms = (await tunggu(sasaran[hal], el)) - t;
    jalan = false;
    berikut.push(+ms.toFixed(1));
    const res = performance.getEntriesByType('resource');
    const milik = res.filter((x) => x.name.includes('/api/mobile/aset') && x.name.includes('page=' + (hal + 1))).at(-1);
    const sync = res.filter((x) => x.name.includes('/pos/sync') && x.startTime < t + ms && x.responseEnd > t - 1000);
    rinci.push({ hal: hal + 1, ms: +ms.toFixed(1), celah_bingkai_ms: r1(celah),
      aset: milik ? { minta: r1(milik.startTime - t), byte_pertama: r1(milik.responseStart - t), selesai: r1(milik.responseEnd - t) } : null,
      sync: sync.map((x) => ({ mulai: r1(x.startTime - t), byte_pertama: r1(x.responseStart - t), selesai: r1(x.responseEnd - t), kb: Math.round((x.encodedBodySize || x.transferSize || 0) / 1024) })) });
  }
  return { pertama: +pertama.toFixed(1), berikut, rinci };`;

async function chromium() {
  return denganChromium({ awalan: 'bench-backup-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const { s, sasaran, seedMs } = await siapkanToko(url);
    const runs = [];
    const { statSync } = await import('node:fs');
    for (let run = 1; run <= RUNS; run++) {
      // Backup from the button to the file.
      const ctx = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
      const page = await ctx.newPage();
      await masuk(page, url, s);
      await page.goto(`${url}/kasir/settings-backup`);
      await page.getByTestId('backup-semua').waitFor({ timeout: 60_000 });
      await page.getByTestId('backup-password').fill('sandi-bench-1');
      const cdp = await ctx.newCDPSession(page);
      await cdp.send('HeapProfiler.collectGarbage');
      const heap = async () => (await cdp.send('Runtime.getHeapUsage')).usedSize;
      const sebelum = await heap();
      let puncak = sebelum;
      let jalan = true;
      const sampel = (async () => {
        while (jalan) {
          puncak = Math.max(puncak, await heap().catch(() => 0));
          await tidur(20);
        }
      })();
      const mulai = Date.now();
      const unduh = page.waitForEvent('download', { timeout: 300_000 });
      await page.getByTestId('backup-semua').click();
      const d = await unduh;
      const berkas = await d.path();
      const runMs = Date.now() - mulai;
      jalan = false;
      await sampel;
      const arsipBytes = statSync(berkas).size;
      const zipMs = await page.evaluate(() => performance.getEntriesByName('kovra-buatZip').at(-1)?.duration ?? null);
      await ctx.close();

      // The asset list from a freshly loaded page.
      const ctx2 = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      const p2 = await ctx2.newPage();
      await masuk(p2, url, s);
      await p2.goto(`${url}/kasir/`);
      await p2.waitForFunction(() => window.__kovraAkar, null, { timeout: 60_000 });
      const aset = await jalankanDiHalaman(p2, ukurAset(sasaran));
      await ctx2.close();
      runs.push({
        run,
        arsip_bytes: arsipBytes,
        buatZip_ms: zipMs === null ? null : +zipMs.toFixed(1),
        heap_sebelum_mb: +(sebelum / 1048576).toFixed(1),
        heap_puncak_mb: +(puncak / 1048576).toFixed(1),
        backup_run_ms: runMs,
        aset_halaman_pertama_ms: aset.pertama,
        aset_halaman_berikut_ms: aset.berikut,
      });
    }
    return { produk: PRODUK, aset_jumlah: ASET, seed_ms: seedMs, runs };
  });
}

// WebKitGTK: the shell saves the archive through its own download handler into the download folder; the run
// ends when the screen reports the saved file (the page hears of it only once it is written).
async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-backup-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const { s, sasaran, seedMs } = await siapkanToko(sh.url);
    const isi = { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.token, qiro_user_id: s.userId, qiro_user_name: 'Bench', qiro_store_id: s.storeId, qiro_store_name: 'Toko Bench' };
    const muatUlang = async () => {
      await sh.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
      await tungguSampai(async () => (await sh.ev('return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)').catch(() => false)) === true, 600, 'signed in');
    };
    const runs = [];
    for (let run = 1; run <= RUNS; run++) {
      await muatUlang();
      await sh.ev(`window.__kovraAkar.router.navigate('/(app)/settings-backup'); return true`);
      await tungguSampai(async () => (await sh.ev(`return !!document.querySelector('[data-testid="backup-semua"]')`).catch(() => false)) === true, 600, 'backup screen');
      await sh.ev(`const el = document.querySelector('[data-testid="backup-password"]');
        Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, 'sandi-bench-1');
        el.dispatchEvent(new Event('input', { bubbles: true })); return true`);
      await tungguSampai(async () => (await sh.ev(`return document.querySelector('[data-testid="backup-semua"]').getAttribute('aria-disabled') !== 'true'`).catch(() => false)) === true, 100, 'button enabled');
      const sebelum = (await sh.ctl('journal', { since: 0 })).filter((e) => e.kind === 'download').length;
      const hasil = await sh.ev(`const t0 = performance.now();
        document.querySelector('[data-testid="backup-semua"]').click();
        await new Promise((ok, gagal) => { const batas = t0 + 300000;
          const f = () => document.body.innerText.includes('tabel tersimpan') ? ok() : performance.now() > batas ? gagal(new Error('not saved')) : setTimeout(f, 20); f(); });
        return { runMs: performance.now() - t0, zipMs: performance.getEntriesByName('kovra-buatZip').at(-1)?.duration ?? null };`);
      const unduhan = (await sh.ctl('journal', { since: 0 })).filter((e) => e.kind === 'download');
      const simpan = unduhan.at(-1);
      if (unduhan.length !== sebelum + 1 || !simpan.ok) throw new Error(`the archive was not saved: ${JSON.stringify(simpan)}`);
      const { statSync } = await import('node:fs');
      const arsipBytes = statSync(simpan.path).size;

      await muatUlang();
      const aset = await sh.ev(ukurAset(sasaran));
      runs.push({
        run,
        arsip_bytes: arsipBytes,
        buatZip_ms: hasil.zipMs === null ? null : +hasil.zipMs.toFixed(1),
        backup_run_ms: Math.round(hasil.runMs),
        aset_halaman_pertama_ms: aset.pertama,
        aset_halaman_berikut_ms: aset.berikut,
        aset_rinci: aset.rinci,
      });
    }
    return { produk: PRODUK, aset_jumlah: ASET, seed_ms: seedMs, runs, catatan: 'no JS heap figure: WebKitGTK exposes none to the page' };
  } finally {
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets: buatZip ≤ 1 s, run ≤ 15 s; assets first page ≤ 300 ms, next page ≤ 200 ms');
