#!/usr/bin/env node
// Local database benchmark of the cashier pages, against the stand-in server:
//   full catalogue pull of 10,000 and 50,000 products (time, database size; the download and the products'
//   write alone beside it), search and scan look-up p95 at
//   50,000 products, and sending 1,000 queued sales; with the profile of the 50,000-product sync (the pull's
//   phases as the page marks them, and each transaction of the database worker: its BEGIN, binding, steps,
//   COMMIT and the JSON text of a list write) and of the sales (the batch requests, the batches' transactions);
//   beside the search and the look-up, the round trip of a message that touches no connection and a search's
//   parts in the worker (the change counter, the ranking, the rows read).
// Runs in Chromium (Debian's /usr/bin/chromium through playwright-core) and in the shell's WebKitGTK (needs a
// display: run under xvfb-run). Usage:
//   BUILD_DIR=/work/main/build node bench/pages/db-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

const UKURAN = [10_000, 50_000];

function produk(n) {
  const kata = ['Kopi', 'Teh', 'Gula', 'Susu', 'Roti', 'Sabun', 'Beras', 'Minyak', 'Mie', 'Kecap', 'Garam', 'Telur'];
  const sifat = ['Manis', 'Besar', 'Kecil', 'Hitam', 'Putih', 'Segar', 'Instan', 'Premium'];
  return Array.from({ length: n }, (_, i) => ({
    kode: `BRG${String(i).padStart(6, '0')}`,
    nama: `${kata[i % kata.length]} ${sifat[(i >> 3) % sifat.length]} ${i}`,
    hargajual: 1000 + (i % 500) * 100,
    hargabeli: 800 + (i % 500) * 90,
    sisa: 100 + (i % 50),
    skalaQty: 1,
    kategori: `Kategori ${i % 20}`,
    satuan: 'pcs',
    barcode: `899${String(i).padStart(10, '0')}`,
    units: [],
  }));
}

async function seed(url) {
  const ujung = Date.now();
  const email = `bench-${ujung}@uji.id`;
  const badan = {
    users: [{ email, password: 'sandi-bench-123', name: 'Bench' }],
    stores: UKURAN.map((n) => ({ name: `Toko ${n}`, slug: `bench-${n}-${ujung}`, storeType: 'RETAIL', owner: email, products: produk(n) })),
  };
  const r = await fetch(`${url}/api/_test/seed`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(badan) });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  return { token: j.users[0].token, stores: Object.fromEntries(UKURAN.map((n, i) => [n, j.stores[i].id])) };
}

// The measurements, run inside the page (function body; `k` is the harness object).
const SKRIP = (token, stores) => `
const k = window.__kovra;
const p95 = (xs) => { const s = [...xs].sort((a, b) => a - b); return +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(2); };
const hasil = {};
await k.simpanAman(k.storageKeys.SESSION_TOKEN, ${JSON.stringify(token)});
k.setCachedAuthToken(${JSON.stringify(token)});
const d = await k.db.getDatabase();
// A profile's transactions summed up (none from a build without the worker's profile): how many, their rows, and the milliseconds of each part.
const ringkas = (xs) => {
  const jumlah = (f) => Math.round(xs.reduce((n, x) => n + x[f], 0));
  // The file system's IndexedDB records (a build that counts them): pages stored, their MB, pages stored again, journal records, pages read.
  const b = (f) => xs.reduce((n, x) => n + (x.vfs?.[f] ?? 0), 0);
  const berkas = xs.some((x) => x.vfs) ? { halaman: b('blok'), MB: +(b('bytes') / 1048576).toFixed(2), ulang: b('ulang'), jurnal: b('jurnal'), baca: b('dibaca') } : undefined;
  return { transaksi: xs.length, baris: jumlah('baris'), mulai_ms: jumlah('mulaiMs'), ikat_ms: jumlah('ikatMs'), jalan_ms: jumlah('jalanMs'), commit_ms: jumlah('commitMs'), json_ms: jumlah('jsonMs'), berkas };
};
const ukuranDb = async () => { const a = (await d.sql('PRAGMA page_count')).rows[0].page_count; const b = (await d.sql('PRAGMA page_size')).rows[0].page_size; return +(a * b / 1048576).toFixed(1); };
for (const [n, id] of ${JSON.stringify(Object.entries(stores))}) {
  await k.simpanAman(k.storageKeys.STORE_ID, id);
  k.setCachedStoreId(id);
  await k.db.resetStoreLocalData();
  // The download alone, so that the sync figure splits into the server's part and the local writes.
  const tu = performance.now();
  const unduhan = await k.posApi.syncCatalog(null);
  hasil['unduh_' + n + '_s'] = +((performance.now() - tu) / 1000).toFixed(2);
  if ((unduhan.products ?? []).length !== +n) throw new Error('catalogue of ' + n + ' came with ' + (unduhan.products ?? []).length);
  // The products' own write, alone: the rest of the sync figure is the download, the other tables and the cursor.
  const tp = performance.now();
  await k.db.upsertProducts(unduhan.products);
  hasil['tulis_produk_' + n + '_s'] = +((performance.now() - tp) / 1000).toFixed(2);
  await k.db.resetStoreLocalData();
  performance.clearMeasures();
  await k.db.profilTransaksi?.(true);
  const t0 = performance.now();
  await k.sync.syncCatalogFromServer();
  hasil['sync_' + n + '_s'] = +((performance.now() - t0) / 1000).toFixed(2);
  const px = (await k.db.profilTransaksi?.(false)) ?? [];
  if (+n === 50000) {
    const fase = Object.fromEntries(performance.getEntriesByType('measure').filter((x) => x.name.startsWith('kovra-tarikKatalog:')).map((x) => [x.name.slice(19), Math.round(x.duration)]));
    // The product chunks apart from the rest (the index drop and rebuild, the other tables, the cursor).
    const besar = px.filter((x) => x.baris >= 1000);
    hasil.profil_sync_50000 = { fase_ms: fase, potongan_produk: ringkas(besar), per_potongan_ms: besar.map((x) => Math.round(x.mulaiMs + x.ikatMs + x.jalanMs + x.commitMs + x.jsonMs)), lain: ringkas(px.filter((x) => x.baris < 1000)), terlama_lain_ms: px.filter((x) => x.baris < 1000).map((x) => Math.round(x.mulaiMs + x.jalanMs + x.commitMs)).sort((a, b) => b - a).slice(0, 4),
      // The longest of the rest (the index rebuild) on its own: its steps, commit and pages.
      terlama_lain: ringkas(px.filter((x) => x.baris < 1000).sort((a, b) => b.jalanMs + b.commitMs - a.jalanMs - a.commitMs).slice(0, 1)),
      per_potongan_halaman: besar.map((x) => x.vfs?.blok ?? null) };
  }
  hasil['db_' + n + '_MB'] = await ukuranDb();
  hasil['produk_' + n] = await k.db.getProductCount();
}
const kata = ['kopi', 'teh manis', 'gula', 'kpi', 'sbn', 'roti 12', 'beras putih', 'm', 'brg0001', '89900000', 'minyak segar 4', 'xyz'];
const ts = [];
const perKata = {};
const mean = (xs) => +(xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length)).toFixed(2);
await k.db.profilCari?.(true);
for (let r = 0; r < 10; r++) for (const w of kata) { const t = performance.now(); await k.db.searchProducts(w); const d = performance.now() - t; ts.push(d); (perKata[w] ??= []).push(d); }
const pc = (await k.db.profilCari?.(false)) ?? [];
hasil.search_p95_ms = p95(ts);
// The median of each word shows which kind of search is slow.
hasil.search_median_ms = Object.fromEntries(Object.entries(perKata).map(([w, xs]) => [w, +[...xs].sort((a, b) => a - b)[xs.length >> 1].toFixed(1)]));
// Beside it: a message that touches no connection, the channel's own round trip (page -> worker -> page), and
// the means of a search's parts in the worker (WebKitGTK's clock counts whole milliseconds, so means, not
// medians); what is left of the mean search is the messages and the page's own part.
const kosong = [];
for (let i = 0; i < 200; i++) { const t = performance.now(); await k.db.profilCari?.(false); kosong.push(performance.now() - t); }
hasil.pesan_kosong_ms = { rata: mean(kosong), p95: p95(kosong) };
if (pc.length) hasil.profil_cari = { n: pc.length, rata_ms: mean(ts), versi_ms: mean(pc.map((x) => x.versiMs)), pilih_ms: mean(pc.map((x) => x.pilihMs)), baca_ms: mean(pc.map((x) => x.bacaMs)), sql: pc.filter((x) => x.sql).length };
const ss = [];
for (let i = 0; i < 300; i++) { const b = '899' + String((i * 7919) % 50000).padStart(10, '0'); const t = performance.now(); const p = await k.db.findProductByScan(b); ss.push(performance.now() - t); if (!p) throw new Error('scan miss ' + b); }
hasil.scan_p95_ms = p95(ss);
hasil.scan_rata_ms = mean(ss);
if (!(await k.sync.syncDeviceClaim(0))) throw new Error('no seat');
for (let i = 0; i < 1000; i++) {
  const nota = 'B' + String(i).padStart(5, '0');
  await k.db.insertPendingTransaction(nota + '-' + Date.now(), nota, { nota, items: [{ kode: 'BRG000001', jumlah: 1, harga: 1100 }] });
}
performance.clearResourceTimings();
performance.setResourceTimingBufferSize(10000);
await k.db.profilTransaksi?.(true);
const t1 = performance.now();
const kirim = await k.sync.syncPendingTransactions();
hasil.sales_1000_s = +((performance.now() - t1) / 1000).toFixed(2);
const ps = (await k.db.profilTransaksi?.(false)) ?? [];
const minta = performance.getEntriesByType('resource').filter((x) => x.name.includes('/checkout/batch'));
hasil.profil_sales = { permintaan: minta.length, permintaan_ms: Math.round(minta.reduce((a, x) => a + x.duration, 0)), transaksi_batch: ringkas(ps.filter((x) => x.langkah > 1)), lain: ringkas(ps.filter((x) => x.langkah <= 1)) };
// Of the requests, the wait for the server's answer (request sent to its first byte); and what is neither a
// request nor a transaction of the worker: the page's own part (payloads, JSON, outcomes) and the messages.
hasil.profil_sales.tunggu_server_ms = Math.round(minta.reduce((a, x) => a + (x.responseStart > 0 && x.requestStart > 0 ? x.responseStart - x.requestStart : 0), 0));
hasil.profil_sales.sisa_halaman_ms = Math.round(hasil.sales_1000_s * 1000 - hasil.profil_sales.permintaan_ms - ps.reduce((n, x) => n + x.mulaiMs + x.ikatMs + x.jalanMs + x.commitMs + x.jsonMs, 0));
hasil.sales_terkirim = kirim.txSuccess;
return hasil;`;

const chromium = () =>
  denganChromium({ env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const s = await seed(url);
    const page = await browser.newPage();
    await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
    await page.goto(`${url}/kasir/__uji-db`);
    await page.getByTestId('uji-siap').waitFor({ state: 'attached' });
    return jalankanDiHalaman(page, SKRIP(s.token, s.stores));
  });

async function webkitgtk() {
  const { url, ev, tutup } = await bukaShell({ env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const s = await seed(url);
    await ev(`localStorage.setItem('kovra_uji', '1'); location.href = '${url}/kasir/__uji-db'; return true`);
    await tungguSampai(() => ev('return Boolean(window.__kovra && window.__kovra.db)').catch(() => false), 300, 'harness did not load');
    return await ev(SKRIP(s.token, s.stores));
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: sync 50k <= 4 s (WebKitGTK) / 3 s (Chromium), search p95 <= 10 ms, scan p95 <= 2 ms, 1,000 sales <= 1.5 s (WebKitGTK) / 1 s (Chromium)');
