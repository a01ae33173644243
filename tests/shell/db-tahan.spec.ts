// The pages' local database in the shell's web view (WebKitGTK) when its worker fails: a silent worker fails its
// calls in bounded time, a worker that dies in the middle of a send is replaced, and the queued sales still reach
// the server once.
import { expect, test } from '@playwright/test';
import { portBebas, Shell } from '../lib/shell';

let shell: Shell | null = null;
test.afterEach(async () => {
  await shell?.close();
  shell?.cleanup();
  shell = null;
});

test('a silent or dying database worker is replaced, and queued sales reach the server once', async () => {
  const port = await portBebas();
  const url = `http://127.0.0.1:${port}`;
  shell = await Shell.launch({ env: { QIRO_PORT: String(port), QIRO_TEST_CONTROL: '1' } });
  const s = shell;
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await s.evaluate('main', "localStorage.setItem('kovra_uji', '1'); location.href = location.origin + '/kasir/__uji-db'; return true");
  await s.until(() => s.evaluate('main', 'return Boolean(window.__kovra && window.__kovra.db)').catch(() => false), (x) => x === true, 'harness');

  const u = `${process.pid}-${Date.now()}`;
  const seed = await (
    await fetch(`${url}/api/_test/seed`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        users: [{ email: `shell-${u}@uji.id`, password: 'sandi-uji-123', name: 'Pemilik' }],
        stores: [
          {
            name: 'Toko Shell',
            slug: `toko-shell-${u}`,
            storeType: 'RETAIL',
            owner: `shell-${u}@uji.id`,
            products: [{ kode: 'B1', nama: 'Barang', hargajual: 5000, hargabeli: 3000, sisa: 1000, skalaQty: 1, kategori: '', satuan: 'pcs', barcode: '', units: [] }],
          },
        ],
      }),
    })
  ).json();
  const token = JSON.stringify(seed.users[0].token);
  const toko = JSON.stringify(seed.stores[0].id);

  // The worker is started by the first database call, after this: keep it, to silence or end it.
  const siap = await s.evaluate(
    'main',
    `const Asli = window.Worker;
     window.__pekerja = [];
     window.Worker = class extends Asli { constructor(...a) { super(...a); window.__pekerja.push(this); } };
     const k = window.__kovra;
     k.db.aturBatasWaktuDb({ panggilanMs: 2000 });
     await k.simpanAman(k.storageKeys.SESSION_TOKEN, ${token}); k.setCachedAuthToken(${token});
     await k.simpanAman(k.storageKeys.STORE_ID, ${toko}); k.setCachedStoreId(${toko});
     for (let i = 0; i < 30; i++) {
       const nota = 'G' + String(i).padStart(4, '0');
       await k.db.insertPendingTransaction(nota + '-1', nota, { nota, items: [{ kode: 'B1', jumlah: 1, harga: 5000 }] });
     }
     return [await k.sync.syncDeviceClaim(0), window.__pekerja.length];`,
  );
  expect(siap).toEqual([true, 1]);

  const diam = await s.evaluate(
    'main',
    `const k = window.__kovra;
     window.__pekerja.at(-1).postMessage = () => {};
     const t0 = Date.now();
     const pesan = await k.db.getUnsentQueueCount().then(() => 'ok', (e) => e.message);
     return [pesan, Date.now() - t0 < 8000, await k.db.getUnsentQueueCount(), window.__pekerja.length];`,
  );
  expect(diam).toEqual(['Database lokal tidak merespons dalam 2 detik (worker SQLite tidak menjawab).', true, 30, 2]);

  // The worker dies while the batch is with the server: the answer is written by a fresh one.
  await fetch(`${url}/api/_test/faults`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ path: '/api/mobile/pos/checkout/batch', mode: 'delay', delayMs: 1500, times: 1 }),
  });
  await s.evaluate('main', `window.__lari = window.__kovra.sync.performFullSync().then((r) => r, (e) => e.message); return true`);
  await expect
    .poll(async () => ((await (await fetch(`${url}/api/_test/faults`)).json()) as { faults: unknown[] }).faults.length, { timeout: 15_000 })
    .toBe(0);
  await s.evaluate('main', `const w = window.__pekerja.at(-1); w.dispatchEvent(new ErrorEvent('error', { message: 'uji' })); w.terminate(); return true`);
  const akhir = await s.evaluate(
    'main',
    `const k = window.__kovra;
     const r = await window.__lari;
     const rows = await k.db.getAllTransactions({ limit: 100 });
     return [r, rows.filter((x) => x.status === 'SYNCED').length, window.__pekerja.length];`,
  );
  expect(akhir).toEqual([{ txSuccess: 30, txFailed: 0 }, 30, 3]);
  const { sales } = (await (await fetch(`${url}/api/_test/sales?kind=POS`)).json()) as { sales: { idempotencyKey: string }[] };
  const kunci = sales.map((x) => x.idempotencyKey).filter((x) => x.startsWith('G'));
  expect(kunci).toHaveLength(30);
  expect(new Set(kunci).size).toBe(30);
});
