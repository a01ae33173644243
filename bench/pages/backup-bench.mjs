#!/usr/bin/env node
// Backup and asset list benchmark of the cashier pages in Chromium (Debian's /usr/bin/chromium through
// playwright-core), against the local server: a store of 200,000 products exported table by table and written
// into one ZIP by `buatZip` (its time, the JS heap before and after, the whole run from the button to the
// downloaded file), and a register of 3,000 assets (the first page shown, each next page). Usage:
//   BUILD_DIR=/work/main/build node bench/pages/backup-bench.mjs [chromium]
import { bukaShell, denganChromium, jalankan, tidur, tungguSampai } from './bersama.mjs';

const PRODUK = Number(process.env.BENCH_PRODUK ?? 200_000);
const ASET = Number(process.env.BENCH_ASET ?? 3_000);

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

async function chromium() {
  return denganChromium({ awalan: 'bench-backup-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const t0 = Date.now();
    const seed = await api(url, '/api/_test/seed', {
      users: [{ email: 'bench@uji.id', password: 'sandi-bench-1', name: 'Bench' }],
      stores: [{ name: 'Toko Bench', owner: 'bench@uji.id', generateProducts: PRODUK }],
    });
    const s = { token: seed.users[0].token, userId: seed.users[0].id, storeId: seed.stores[0].id };
    const seedMs = Date.now() - t0;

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
    const runMs = Date.now() - mulai;
    jalan = false;
    await sampel;
    const berkas = await d.path();
    const { statSync } = await import('node:fs');
    const arsipBytes = statSync(berkas).size;
    const zipMs = await page.evaluate(() => performance.getEntriesByName('kovra-buatZip').at(-1)?.duration ?? null);
    await ctx.close();

    // 3,000 assets: the first page, then each next page.
    for (let i = 1; i <= ASET; i += 50)
      await Promise.all(
        Array.from({ length: Math.min(50, ASET - i + 1) }, (_, j) =>
          api(url, '/api/mobile/aset', { intent: 'create', nama: `Aset ${i + j}`, tanggalPerolehan: '2024-01-01', nilaiPerolehan: '1000000', umurManfaatBulan: 36 }, s.token, s.storeId),
        ),
      );
    const ctx2 = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const p2 = await ctx2.newPage();
    await masuk(p2, url, s);
    await p2.goto(`${url}/kasir/`);
    await p2.waitForFunction(() => window.__kovraAkar, null, { timeout: 60_000 });
    const a0 = Date.now();
    await p2.evaluate(() => window.__kovraAkar.router.navigate('/(app)/assets'));
    await p2.getByText(`Aset ${ASET}`, { exact: true }).waitFor({ timeout: 30_000 });
    const pertamaMs = Date.now() - a0;
    const berikut = [];
    for (let hal = 2; hal <= 4; hal++) {
      const sasaran = `Aset ${ASET - (hal - 1) * 30}`;
      const t = Date.now();
      await tungguSampai(async () => {
        await p2.getByTestId('daftar-aset').hover();
        await p2.mouse.wheel(0, 4000);
        return (await p2.getByText(sasaran, { exact: true }).count()) > 0;
      }, 300, `page ${hal}`, 10);
      berikut.push(Date.now() - t);
    }
    await ctx2.close();
    return {
      produk: PRODUK,
      seed_ms: seedMs,
      arsip_bytes: arsipBytes,
      buatZip_ms: zipMs === null ? null : +zipMs.toFixed(1),
      heap_sebelum_mb: +(sebelum / 1048576).toFixed(1),
      heap_puncak_mb: +(puncak / 1048576).toFixed(1),
      backup_run_ms: runMs,
      aset_jumlah: ASET,
      aset_halaman_pertama_ms: pertamaMs,
      aset_halaman_berikut_ms: berikut,
    };
  });
}

// WebKitGTK: the shell cannot save a page's download yet, so the run ends at the save (reported as not
// done); the archive is still built, and its time is read from the page.
async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-backup-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const seed = await api(sh.url, '/api/_test/seed', {
      users: [{ email: 'bench@uji.id', password: 'sandi-bench-1', name: 'Bench' }],
      stores: [{ name: 'Toko Bench', owner: 'bench@uji.id', generateProducts: PRODUK }],
    });
    const isi = { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: seed.users[0].token, qiro_user_id: seed.users[0].id, qiro_user_name: 'Bench', qiro_store_id: seed.stores[0].id, qiro_store_name: 'Toko Bench' };
    await sh.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
    await tungguSampai(async () => (await sh.ev('return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)').catch(() => false)) === true, 600, 'signed in');
    await sh.ev(`window.__kovraAkar.router.navigate('/(app)/settings-backup'); return true`);
    await tungguSampai(async () => (await sh.ev(`return !!document.querySelector('[data-testid="backup-semua"]')`).catch(() => false)) === true, 600, 'backup screen');
    await sh.ev(`const el = document.querySelector('[data-testid="backup-password"]');
      Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, 'sandi-bench-1');
      el.dispatchEvent(new Event('input', { bubbles: true })); return true`);
    await tidur(200);
    const mulai = Date.now();
    await sh.ev(`document.querySelector('[data-testid="backup-semua"]').click(); return true`);
    await tungguSampai(async () => (await sh.ev(`return performance.getEntriesByName('kovra-buatZip').length > 0`).catch(() => false)) === true, 3000, 'archive built', 100);
    const runMs = Date.now() - mulai;
    const zipMs = await sh.ev(`return performance.getEntriesByName('kovra-buatZip').at(-1).duration`);
    return { produk: PRODUK, buatZip_ms: +zipMs.toFixed(1), run_sampai_arsip_ms: runMs, catatan: 'the save itself is not done in the shell yet' };
  } finally {
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets: buatZip ≤ 1 s, run ≤ 15 s; assets first page ≤ 300 ms, next page ≤ 200 ms (next-page times include the scrolling)');
