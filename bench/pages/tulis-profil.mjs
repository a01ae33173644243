#!/usr/bin/env node
// Profile of the small durable writes of the cashier pages, inside the page's database worker: a sale as F9
// writes it, a batch of queued sales sent (outcomes and the next claim in one commit), a commit with nothing
// to write and one with a single row, beside a bare IndexedDB transaction of one put (the floor under every
// commit). Per transaction: its statements' time and its COMMIT's, the database pages written (blocks and
// bytes), the IndexedDB requests and transactions, and those transactions' time up to their last request and
// from it to their commit.
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/tulis-profil.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

const N = Number(process.env.N_TULIS ?? 40);

async function seed(url) {
  const ujung = Date.now();
  const email = `profil-tulis-${ujung}@uji.id`;
  const produk = Array.from({ length: 20 }, (_, i) => ({ kode: `BRG${String(i).padStart(6, '0')}`, nama: `Barang ${i}`, hargajual: 1000 + i, hargabeli: 800, sisa: 100, skalaQty: 1, kategori: 'Umum', satuan: 'pcs', barcode: `899${String(i).padStart(10, '0')}`, units: [] }));
  const badan = { users: [{ email, password: 'sandi-bench-123', name: 'Profil' }], stores: [{ name: 'Toko Profil', slug: `profil-${ujung}`, storeType: 'RETAIL', owner: email, products: produk }] };
  const r = await fetch(`${url}/api/_test/seed`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(badan) });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  return { token: j.users[0].token, store: j.stores[0].id };
}

const SKRIP = (token, store, n) => `
const k = window.__kovra;
await k.simpanAman(k.storageKeys.SESSION_TOKEN, ${JSON.stringify(token)});
k.setCachedAuthToken(${JSON.stringify(token)});
await k.simpanAman(k.storageKeys.STORE_ID, ${JSON.stringify(store)});
k.setCachedStoreId(${JSON.stringify(store)});
const d = await k.db.getDatabase();
await k.db.resetStoreLocalData();
await k.sync.syncCatalogFromServer();
const med = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? +s[s.length >> 1].toFixed(2) : null; };
const p95 = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(2) : null; };
// The medians of every field of the kept transactions (vfs fields flattened).
const ringkas = (xs, total) => {
  const rata = (f) => med(xs.map(f));
  const v = (f) => rata((x) => x.vfs?.[f] ?? 0);
  return { n: xs.length, total_med_ms: med(total), total_p95_ms: p95(total), mulai_ms: rata((x) => x.mulaiMs), jalan_ms: rata((x) => x.jalanMs + x.ikatMs), commit_ms: rata((x) => x.commitMs), commit_p95_ms: p95(xs.map((x) => x.commitMs)),
    blok: v('blok'), bytes: v('bytes'), put: v('put'), hapus: v('hapus'), baca: v('baca'), transaksi_idb: v('transaksiIdb'), idb_permintaan_ms: v('permintaanMs'), idb_selesai_ms: v('selesaiMs') };
};
const hasil = {};
const n = ${n};
// The floor: a bare IndexedDB transaction writing one 4 KiB record, as durable as the database's commits.
const idb = await new Promise((ok, gagal) => { const r = indexedDB.open('kovra-profil-lantai', 1); r.onupgradeneeded = () => r.result.createObjectStore('b'); r.onsuccess = () => ok(r.result); r.onerror = () => gagal(r.error); });
for (const durability of ['strict', 'relaxed']) {
  const ts = [];
  for (let i = 0; i < n; i++) {
    const t = performance.now();
    await new Promise((ok, gagal) => { const tx = idb.transaction(['b'], 'readwrite', { durability }); tx.objectStore('b').put(new Uint8Array(4096), i % 4); tx.oncomplete = ok; tx.onerror = () => gagal(tx.error); });
    ts.push(performance.now() - t);
  }
  hasil['idb_satu_put_' + durability] = { med_ms: med(ts), p95_ms: p95(ts) };
}
idb.close();
// A commit that writes nothing, and one that changes a single row of a one-page table.
const ukur = async (nama, fn) => {
  await k.db.profilTransaksi(true);
  const ts = [];
  for (let i = 0; i < n; i++) { const t = performance.now(); await fn(i); ts.push(performance.now() - t); }
  const px = await k.db.profilTransaksi(false);
  hasil[nama] = ringkas(px, ts);
};
await ukur('commit_kosong', () => d.tx([{ sql: 'SELECT 1' }]));
await ukur('commit_satu_baris', (i) => d.tx([{ sql: "INSERT OR REPLACE INTO sync_meta (key, value) VALUES ('profil_tulis', ?)", params: [String(i)] }]));
// F9: a sale of three lines, numbered from the stored numbers, as the payment screen writes it.
const awalan = 'PRF' + Date.now().toString(36).toUpperCase() + '-';
let terakhir = 0;
const tulisF9 = [];
await ukur('jual_f9', async (i) => {
  const dasar = await k.db.bacaDasarNota(awalan);
  const nota = awalan + String(++terakhir).padStart(5, '0');
  const createdAt = new Date().toISOString();
  const payload = { nota, transactionId: nota + '-' + Date.now(), createdAt, items: [1, 2, 3].map((j) => ({ kode: 'BRG00000' + j, nama: 'Barang ' + j, jumlah: j, harga: 1000 + j, diskon: 0, satuan: 'pcs' })), total: 6006, bayar: 10000, kembalian: 3994, metode: 'Tunai', pelanggan: null };
  const t = performance.now();
  await k.db.simpanPenjualan(dasar, { id: payload.transactionId, nota, payload, createdAt });
  tulisF9.push(performance.now() - t);
});
hasil.jual_f9.tulis_med_ms = med(tulisF9);
hasil.jual_f9.tulis_p95_ms = p95(tulisF9);
hasil.jual_f9.catatan = 'total includes the read of the numbers before the write; commit_ms is the write';
// The same after 300 ms of rest, as at a till (the numbers read ahead, as the payment screen does): a write's
// lock has been given up by then, a read's not.
const tulisSaja = [];
await ukur('jual_f9_setelah_jeda', async () => {
  const dasar = await k.db.bacaDasarNota(awalan);
  await new Promise((r) => setTimeout(r, 300));
  const nota = awalan + String(++terakhir).padStart(5, '0');
  const createdAt = new Date().toISOString();
  const payload = { nota, transactionId: nota + '-' + Date.now(), createdAt, items: [1, 2, 3].map((j) => ({ kode: 'BRG00000' + j, nama: 'Barang ' + j, jumlah: j, harga: 1000 + j, diskon: 0, satuan: 'pcs' })), total: 6006, bayar: 10000, kembalian: 3994, metode: 'Tunai', pelanggan: null };
  const t = performance.now();
  await k.db.simpanPenjualan(dasar, { id: payload.transactionId, nota, payload, createdAt });
  tulisSaja.push(performance.now() - t);
});
hasil.jual_f9_setelah_jeda.tulis_med_ms = med(tulisSaja);
hasil.jual_f9_setelah_jeda.tulis_p95_ms = p95(tulisSaja);
// A queue pass of 10 x 25 sales: its batches (outcomes and the next claim) and the claims alone.
if (!(await k.sync.syncDeviceClaim(0))) throw new Error('no seat');
for (let i = 0; i < 250; i++) { const nota = 'Q' + String(i).padStart(5, '0'); await k.db.insertPendingTransaction(nota + '-' + Date.now(), nota, { nota, items: [{ kode: 'BRG000001', jumlah: 1, harga: 1100 }] }); }
await k.db.profilTransaksi(true);
const t1 = performance.now();
const kirim = await k.sync.syncPendingTransactions();
const pass = performance.now() - t1;
const ps = await k.db.profilTransaksi(false);
const batch = ps.filter((x) => x.langkah > 1);
hasil.kirim_250 = { s: +(pass / 1000).toFixed(3), terkirim: kirim.txSuccess, batch: ringkas(batch, batch.map((x) => x.mulaiMs + x.ikatMs + x.jalanMs + x.commitMs)), lain: ringkas(ps.filter((x) => x.langkah <= 1), []) };
return hasil;`;

const chromium = () =>
  denganChromium({ env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const s = await seed(url);
    const page = await browser.newPage();
    await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
    await page.goto(`${url}/kasir/__uji-db`);
    await page.getByTestId('uji-siap').waitFor({ state: 'attached' });
    return jalankanDiHalaman(page, SKRIP(s.token, s.store, N));
  });

async function webkitgtk() {
  const { url, ev, tutup } = await bukaShell({ env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const s = await seed(url);
    await ev(`localStorage.setItem('kovra_uji', '1'); location.href = '${url}/kasir/__uji-db'; return true`);
    await tungguSampai(() => ev('return Boolean(window.__kovra && window.__kovra.db)').catch(() => false), 300, 'harness did not load');
    return await ev(SKRIP(s.token, s.store, N));
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'profile: pages and IndexedDB work of one sale and of a queue batch');
