// The local database in Chromium: a worker with SQLite on IndexedDB pages, kept across reloads and new pages.
import { test, expect } from './fixtures';
import { bukaUjiDb, jalankan, nilai as v } from './uji';

test('queued sales, catalogue and settings survive a reload and a new page', async ({ page, context, qiro, consoleErrors }) => {
  await bukaUjiDb(page, qiro);
  await v(page, `k.db.upsertProducts([{ kode: 'A1', nama: 'Kopi Susu', barcode: '8991', hargajual: 12000 }, { kode: 'B2', nama: 'Es Teh' }])`);
  await v(page, `k.db.insertPendingTransaction('T1-1', 'T1', { items: [] })`);
  await v(page, `k.db.insertPendingTransaction('T2-1', 'T2', { items: [] })`);
  await v(page, `k.db.updateTransactionStatus('T2-1', 'SYNCING')`);
  await v(page, `k.db.setSyncMeta('catalog_cursor', 'r7.x')`);
  // The open must not depend on write-ahead logging, which this storage cannot give.
  expect(await v(page, `k.db.getDatabase().then((d) => d.sql('PRAGMA journal_mode')).then((h) => h.rows[0].journal_mode)`)).not.toBe('wal');

  await page.reload();
  await expect(page.getByTestId('uji-siap')).toBeAttached();
  expect(await v(page, `k.db.findProductByScan('8991').then((p) => p && p.nama)`)).toBe('Kopi Susu');
  expect(await v(page, `k.db.getProductCount()`)).toBe(2);
  expect(await v(page, `k.db.getSyncMeta('catalog_cursor')`)).toBe('r7.x');
  // A send that the reload interrupted is due again.
  expect(await v(page, `k.db.getAllTransactions().then((r) => r.map((x) => [x.id, x.status]))`)).toEqual([
    ['T2-1', 'PENDING'],
    ['T1-1', 'PENDING'],
  ]);

  await page.close();
  const kedua = await context.newPage();
  await bukaUjiDb(kedua, qiro);
  expect(await v(kedua, `k.db.getUnsentQueueCount()`)).toBe(2);
  expect(await v(kedua, `k.db.searchProducts('kpi').then((r) => r.map((x) => [x.kode, x.match_score]))`)).toEqual([['A1', 30]]);
  expect(consoleErrors).toEqual([]);
});

test('a statement error fails only its own call; the queue goes on', async ({ page, qiro }) => {
  await bukaUjiDb(page, qiro);
  const r = await jalankan(
    page,
    `Promise.allSettled([
       k.db.insertPendingTransaction('X-1', 'X', {}),
       k.db.insertPendingTransaction('X-1', 'Y', {}),
       k.db.getUnsentQueueCount(),
     ]).then((h) => h.map((x) => x.status === 'fulfilled' ? ['ok', x.value ?? null] : ['gagal', String(x.reason.message)]))`,
  );
  expect(r.ok).toBe(true);
  const h = (r as { v: [string, unknown][] }).v;
  expect(h[0]).toEqual(['ok', null]);
  expect(h[1]![0]).toBe('gagal');
  expect(String(h[1]![1])).toMatch(/UNIQUE constraint failed/);
  expect(h[2]).toEqual(['ok', 1]);
});
