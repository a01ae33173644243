// The local database and its synchronisation when things go wrong, in Chromium: a worker that stops answering
// or dies, a second tab holding the file lock or writing products, a slow catalogue pull overtaken by a store
// switch, a sign-out in another tab.
import type { BrowserContext, Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { addFault, clearFaults, requests, seedQiro, type Qiro } from '../lib/qiro';
import { bukaUjiDb, jalankan, masukkan, nilai as v } from './uji';

/** Keeps every database worker the page starts in `window.__pekerja`, so a test can silence or end one. */
async function intaiPekerja(page: Page) {
  await page.addInitScript(() => {
    const Asli = window.Worker;
    const semua: Worker[] = [];
    (window as any).__pekerja = semua;
    window.Worker = class extends Asli {
      constructor(...a: ConstructorParameters<typeof Worker>) {
        super(...a);
        semua.push(this);
      }
    } as typeof Worker;
  });
}

async function halaman(context: BrowserContext, qiro: Qiro, batas?: { panggilanMs?: number; kunciMs?: number }) {
  const page = await context.newPage();
  await intaiPekerja(page);
  await bukaUjiDb(page, qiro);
  if (batas) await v(page, `k.db.aturBatasWaktuDb(${JSON.stringify(batas)})`);
  return page;
}

test('a worker that stops answering fails its calls in bounded time, one that dies at once; a fresh worker takes over', async ({ page, qiro }) => {
  await intaiPekerja(page);
  await bukaUjiDb(page, qiro);
  await v(page, 'k.db.aturBatasWaktuDb({ panggilanMs: 2000 })');
  await v(page, `k.db.insertPendingTransaction('A-1', 'A', { total: 1 })`);

  const t0 = Date.now();
  const diam = await v(
    page,
    `(async () => {
      window.__pekerja.at(-1).postMessage = () => {};
      const h = await Promise.allSettled([k.db.getUnsentQueueCount(), k.db.getDatabase().then((d) => d.sql('SELECT 1'))]);
      return h.map((x) => x.reason?.message ?? 'ok');
    })()`,
  );
  expect(diam).toEqual(Array(2).fill('Database lokal tidak merespons dalam 2 detik (worker SQLite tidak menjawab).'));
  expect(Date.now() - t0).toBeLessThan(8_000);
  // The next call starts a fresh worker on the same data.
  expect(await v(page, 'k.db.getUnsentQueueCount()')).toBe(1);
  expect(await v(page, 'window.__pekerja.length')).toBe(2);

  const mati = await v(
    page,
    `(async () => {
      const w = window.__pekerja.at(-1);
      w.postMessage = () => {};
      const p = k.db.getUnsentQueueCount().then(() => 'ok', (e) => e.message);
      await new Promise((r) => setTimeout(r, 100));
      w.dispatchEvent(new ErrorEvent('error', { message: 'uji' }));
      w.terminate();
      return [await p, await k.db.getUnsentQueueCount(), window.__pekerja.length];
    })()`,
  );
  expect(mati).toEqual(['Database lokal berhenti bekerja (worker SQLite mati). uji', 1, 3]);
});

test("a statement waiting for another tab's file lock fails after the lock bound instead of hanging", async ({ context, qiro }) => {
  const a = await halaman(context, qiro, { kunciMs: 1000 });
  const b = await halaman(context, qiro, { kunciMs: 1000 });
  await v(b, 'k.db.getDatabase().then(() => null)');
  await v(a, `k.db.getDatabase().then((d) => d.sql('BEGIN IMMEDIATE')).then(() => null)`);
  const t0 = Date.now();
  const r = await jalankan(b, `k.db.insertPendingTransaction('B-1', 'B', {})`);
  expect(r).toMatchObject({ ok: false, message: expect.stringMatching(/database is locked/) });
  expect(Date.now() - t0).toBeLessThan(8_000);
  await v(a, `k.db.getDatabase().then((d) => d.sql('ROLLBACK')).then(() => null)`);
  await v(b, `k.db.insertPendingTransaction('B-1', 'B', {})`);
  expect(await v(a, 'k.db.getUnsentQueueCount()')).toBe(1);
});

test("this tab's cashier search sees another tab's product writes and wipe", async ({ context, qiro }) => {
  const a = await halaman(context, qiro);
  const b = await halaman(context, qiro);
  const cari = (w: string) => v(a, `k.db.searchProducts(${JSON.stringify(w)}).then((r) => r.map((p) => [p.kode, p.nama]))`);
  await v(a, `k.db.upsertProducts([{ kode: 'K1', nama: 'Kopi Susu' }])`);
  expect(await cari('kopi')).toEqual([['K1', 'Kopi Susu']]);
  await v(b, `k.db.upsertProducts([{ kode: 'K2', nama: 'Kopi Hitam' }]).then(() => k.db.deleteCatalogEntries(['K1'], []))`);
  expect(await cari('kopi')).toEqual([['K2', 'Kopi Hitam']]);
  // After a wipe the same row ids hold other products.
  await v(b, `k.db.resetStoreLocalData().then(() => k.db.upsertProducts([{ kode: 'T1', nama: 'Teh Manis' }]))`);
  expect(await cari('kopi')).toEqual([]);
  expect(await cari('teh')).toEqual([['T1', 'Teh Manis']]);
});

test("a slow catalogue pull overtaken by a store switch leaves nothing in the next store's catalogue", async ({ page, qiro }) => {
  const u = `${process.pid}-${Date.now()}`;
  const barang = (kode: string, nama: string) => ({ kode, nama, hargajual: 1000, hargabeli: 500, sisa: 5, skalaQty: 1, kategori: '', satuan: 'pcs', barcode: '', units: [] });
  const seed = await seedQiro(qiro, {
    users: [{ email: `pindah-${u}@uji.id`, password: 'sandi-uji-123', name: 'Pemilik' }],
    stores: [
      { name: 'Toko A', slug: `pindah-a-${u}`, storeType: 'RETAIL', owner: `pindah-${u}@uji.id`, products: [barang('A1', 'Apel'), barang('A2', 'Anggur')] },
      { name: 'Toko B', slug: `pindah-b-${u}`, storeType: 'RETAIL', owner: `pindah-${u}@uji.id`, products: [barang('B1', 'Beras')] },
    ],
  });
  const token = seed.users[0].token as string;
  const [A, B] = seed.stores.map((s: { id: string }) => s.id);
  await bukaUjiDb(page, qiro);
  await masukkan(page, token, A);
  expect(await v(page, `k.db.klaimDataLokal(${JSON.stringify(A)}, ${JSON.stringify(A)})`)).toBe(true);

  await addFault(qiro, { path: '/api/mobile/pos/sync', mode: 'delay', delayMs: 2_500, times: 1 });
  await v(page, `(window.__tarik = k.sync.syncCatalogFromServer().then(() => 'ok', (e) => e.message), null)`);
  await expect.poll(async () => (await requests(qiro, { path: '/api/mobile/pos/sync' })).filter((r) => r.headers['x-store-id'] === A).length).toBe(1);
  // The switch to B as a second tab (or a switch that does not wait for this page's pull) makes it.
  await masukkan(page, token, B);
  expect(await v(page, `k.db.klaimDataLokal(${JSON.stringify(B)}, ${JSON.stringify(A)})`)).toBe(true);
  await v(page, 'k.sync.syncCatalogFromServer()');
  expect(await v(page, 'window.__tarik')).toBe('ok');
  const isi = () => v(page, `k.db.searchProducts('').then((r) => r.map((p) => p.kode))`);
  expect(await isi()).toEqual(['B1']);
  const cursorB = await v(page, `k.db.getSyncMeta('catalog_cursor')`);
  // B's next pull is a delta from B's own cursor, and B's catalogue stays whole.
  await v(page, 'k.sync.syncCatalogFromServer()');
  const [terakhir] = (await requests(qiro, { path: '/api/mobile/pos/sync' })).slice(-1);
  expect(terakhir!.headers['x-store-id']).toBe(B);
  expect(terakhir!.query).toMatchObject({ since: cursorB });
  expect(await isi()).toEqual(['B1']);
  await clearFaults(qiro);
});

test('after a sign-out in another tab this tab neither keeps the token nor saves its cached data back', async ({ context, qiro }) => {
  const a = await halaman(context, qiro);
  const b = await halaman(context, qiro);
  const masuk = async (p: Page, pengguna: string, token: string) => {
    await masukkan(p, token, 'toko-1');
    await v(p, `k.simpanAman(k.storageKeys.USER_ID, ${JSON.stringify(pengguna)})`);
  };
  await masuk(a, 'u1', 'token-1');
  await v(b, `(k.setCachedAuthToken('token-1'), k.setCachedStoreId('toko-1'), null)`);
  await v(
    a,
    `(async () => {
      const c = k.cache.queryClient;
      window.__lepas = k.cache.pasangPersistensiKueri(c);
      c.setQueryData(['me', 'profile'], { nama: 'Pengguna satu' });
      await k.cache.simpanSnapshot(c);
    })()`,
  );
  // Tab B signs u1 out and u2 in.
  await v(b, 'k.cache.bersihkanSaatKeluar(k.cache.queryClient)');
  await expect.poll(() => v(a, 'k.getCachedAuthToken()')).toBeNull();
  await masuk(b, 'u2', 'token-2');
  // Tab A still holds u1's data; it changes and the tab goes to the background, which saves at once.
  await v(a, `(k.cache.queryClient.setQueryData(['me', 'profile'], { nama: 'Pengguna satu, diubah' }), null)`);
  await a.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await a.waitForTimeout(1_500);
  // The save that event started may still be on its way on a busy machine; one awaited here goes the same
  // way and is surely done before the count.
  await v(a, 'k.cache.simpanSnapshot(k.cache.queryClient)');
  expect(await v(a, `k.db.getDatabase().then((d) => d.sql('SELECT count(*) AS n FROM query_cache')).then((h) => h.rows[0].n)`)).toBe(0);
  expect(await v(b, 'k.cache.muatCacheKueri(new (k.cache.queryClient.constructor)())')).toBe(0);
});
