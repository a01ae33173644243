// The pages' local database across page loads in the shell's web view (WebKitGTK): a page that moves on with
// `location.assign` stays alive in the back-forward page cache, and must not keep the database's file lock
// there, or the next page's start-up waits for it.
import { expect, test } from '@playwright/test';
import { Shell } from '../lib/shell';

let shell: Shell | null = null;
test.afterEach(async () => {
  await shell?.close();
  shell?.cleanup();
  shell = null;
});

const HARNESS = `return !window.__halamanLama && Boolean(window.__kovra && window.__kovra.db)`;

// Reads that leave the worker in its exclusive mode, which it keeps for two idle seconds.
const SIBUK = `const k = window.__kovra;
  await k.db.upsertProducts([{ kode: 'A1', nama: 'Kopi Susu', barcode: '8991', hargajual: 12000 }]);
  for (let i = 0; i < 5; i++) await k.db.findProductByScan('8991');
  return (await k.db.searchProducts('kopi')).length;`;

// How long a fresh page takes to open the database and read from it.
const BUKA = `const k = window.__kovra; const t0 = performance.now();
  const p = await k.db.findProductByScan('8991');
  return [p && p.nama, Math.round(performance.now() - t0)];`;

test('a page left for another one releases the database; restored from the page cache it opens it again', async () => {
  shell = await Shell.launch();
  const s = shell;
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await s.evaluate('main', "localStorage.setItem('kovra_uji', '1'); window.__halamanLama = true; location.href = location.origin + '/kasir/__uji-db'; return true").catch(() => null);
  await s.until(() => s.evaluate('main', HARNESS).catch(() => false), (v) => v === true, 'first harness page');
  await s.evaluate('main', `window.__halamanPertama = true; window.__kembali = []; addEventListener('pageshow', (e) => window.__kembali.push(e.persisted)); return true`);
  expect(await s.evaluate('main', SIBUK)).toBe(1);

  // A new page while the first one still holds the lock; `assign` keeps the first in the page cache.
  await s.evaluate('main', "window.__halamanLama = true; location.assign(location.origin + '/kasir/__uji-db?kedua=1'); return true").catch(() => null);
  await s.until(() => s.evaluate('main', HARNESS).catch(() => false), (v) => v === true, 'second harness page');
  const [nama, ms] = await s.evaluate('main', BUKA);
  expect(nama).toBe('Kopi Susu');
  expect(ms).toBeLessThan(5_000);
  expect(await s.evaluate('main', SIBUK)).toBe(1);

  // Back to the first page, restored from the cache with its state: its database works again, and the page it
  // left is released in turn.
  await s.evaluate('main', 'history.back(); return true').catch(() => null);
  await s.until(() => s.evaluate('main', 'return Boolean(window.__halamanPertama)').catch(() => false), (v) => v === true, 'first page again');
  expect(await s.evaluate('main', 'return window.__kembali')).toEqual([true]);
  const [lagi, msLagi] = await s.evaluate('main', BUKA);
  expect(lagi).toBe('Kopi Susu');
  expect(msLagi).toBeLessThan(5_000);
});
