// Exactly once, end to end: 200 sales queued while offline, then sent through lost answers, server errors,
// throttling, seat refusals, refusals, a reload in the middle of a send and a crash of the server. Afterwards
// the server holds every accepted sale once, and every local row says what happened to it.
import { test, expect, type Page } from '@playwright/test';
import { addFault, clearFaults, killQiro, requests, seedQiro, startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { masukkan, nilai as v } from './uji';

test.describe.configure({ mode: 'serial' });
test.setTimeout(240_000);

let q: Qiro;
test.beforeAll(async () => {
  q = await startQiro();
});
test.afterAll(async () => {
  await stopQiro(q);
});

async function bukaUjiDb(page: Page) {
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  await page.goto(`${q.url}/kasir/__uji-db`);
  await expect(page.getByTestId('uji-siap')).toBeAttached();
}


const N = 200;
const RUSAK = 190;
const id = (i: number) => `T${String(i).padStart(4, '0')}-${1_767_000_000_000 + i}`;
const batch = (b: number) => Array.from({ length: 25 }, (_, j) => (b - 1) * 25 + j);

type Baris = [status: string, retry: number, error: string | null];
async function keadaan(page: Page): Promise<Record<string, Baris & { serverNota?: string }>> {
  const rows = await v(page, `k.db.getAllTransactions({ limit: 1000 }).then((r) => r.map((x) => [x.id, x.status, x.retry_count, x.error, x.server_nota]))`);
  return Object.fromEntries(rows.map((r: any[]) => [r[0], [r[1], r[2], r[3]]]));
}
async function notaServerLokal(page: Page): Promise<Record<string, string | null>> {
  const rows = await v(page, `k.db.getAllTransactions({ limit: 1000 }).then((r) => r.map((x) => [x.id, x.server_nota]))`);
  return Object.fromEntries(rows);
}

function harapBatch(st: Record<string, Baris>, b: number, harap: Baris, kecuali: number[] = []) {
  for (const i of batch(b)) if (!kecuali.includes(i)) expect(st[id(i)], `row ${i}`).toEqual(harap);
}

function ringkas(st: Record<string, Baris>) {
  const out: Record<number, Record<string, number>> = {};
  for (let b = 1; b <= 8; b++) for (const i of batch(b)) { const k = JSON.stringify(st[id(i)]); (out[b] ??= {})[k] = ((out[b] ??= {})[k] ?? 0) + 1; }
  return out;
}

/** "Time passes": rows waiting for their back-off become due, and claims of sends cut short run out. */
const jatuhTempo = (page: Page) => v(page, `k.db.antre((d) => d.sql("UPDATE pending_transactions SET next_attempt_at = NULL"))`);

/** Waits until the server has taken every delay fault: the delayed requests have reached it. */
async function tungguDiterima() {
  await expect
    .poll(async () => ((await (await fetch(`${q.url}/api/_test/faults`)).json()) as { faults: unknown[] }).faults.length, { timeout: 20_000 })
    .toBe(0);
}

async function lastSeq() {
  const r = await requests(q, {});
  return r.length ? r[r.length - 1]!.seq : 0;
}

test('200 queued sales reach the server exactly once through faults, a reload and a crash', async ({ page }) => {
  const seed = await seedQiro(q, {
    users: [{ email: 'kasir-sekali@uji.id', password: 'sandi-uji-123', name: 'Pemilik' }],
    stores: [
      {
        name: 'Toko Sekali',
        slug: 'toko-sekali',
        storeType: 'RETAIL',
        owner: 'kasir-sekali@uji.id',
        products: [{ kode: 'B1', nama: 'Barang', hargajual: 5000, hargabeli: 3000, sisa: 100000, skalaQty: 1, kategori: '', satuan: 'pcs', barcode: '', units: [] }],
      },
    ],
  });
  await bukaUjiDb(page);
  await masukkan(page, seed.users[0].token, seed.stores[0].id);

  // Offline: the till only writes its queue (its database was opened while the page loaded).
  await v(page, 'k.db.getDatabase().then(() => null)');
  await page.context().setOffline(true);
  await v(
    page,
    `(async () => {
      for (let i = 0; i < ${N}; i++) {
        const nota = 'T' + String(i).padStart(4, '0');
        const id = nota + '-' + (1767000000000 + i);
        const items = [{ kode: 'B1', jumlah: i === ${RUSAK} ? 0 : 1, harga: 5000 }];
        await k.db.insertPendingTransaction(id, nota, { nota, transactionId: id, items }, new Date(Date.UTC(2026, 0, 1, 8, 0, i)).toISOString());
      }
    })()`,
  );
  expect(await v(page, 'k.db.getPendingCount()')).toBe(N);
  await page.context().setOffline(false);
  expect(await v(page, 'k.sync.syncDeviceClaim(0)')).toBe(true);

  // Pass A: one fault per batch, in the order the batches go.
  const B = '/api/mobile/pos/checkout/batch';
  await addFault(q, { path: B, mode: 'drop', times: 1 });
  await addFault(q, { path: B, mode: 'status', status: 503, message: 'Server sibuk', times: 1 });
  await addFault(q, { path: B, mode: 'status', status: 429, message: 'Terlalu banyak permintaan', retryAfter: 1, times: 1 });
  await addFault(q, { path: B, mode: 'status', status: 408, message: 'Habis waktu', times: 1 });
  await addFault(q, { path: B, mode: 'status', status: 409, code: 'CLAIM_LOST', message: 'Kursi hilang', times: 1 });
  await addFault(q, { path: B, mode: 'status', status: 422, message: 'Ditolak uji', times: 1 });
  await addFault(q, { path: B, mode: 'status', status: 403, message: 'Tidak berhak', times: 1 });
  const hasilA = await v(page, 'k.sync.performFullSync()');
  let st = await keadaan(page);
  expect(hasilA, JSON.stringify(ringkas(st))).toEqual({ txSuccess: 49, txFailed: 126 });
  // No answer: the row waits without using up a try.
  harapBatch(st, 1, ['FAILED', 0, 'Tidak ada koneksi ke server']);
  harapBatch(st, 2, ['FAILED', 1, 'Server sibuk']);
  harapBatch(st, 3, ['FAILED', 1, 'Terlalu banyak permintaan']);
  harapBatch(st, 4, ['FAILED', 1, 'Habis waktu']);
  // The seat refusal waited without a retry and went once the seat was confirmed, in the same run.
  harapBatch(st, 5, ['SYNCED', 0, null]);
  harapBatch(st, 6, ['DEAD', 0, 'Ditolak uji']);
  harapBatch(st, 7, ['FAILED', 0, 'Tidak berhak']);
  harapBatch(st, 8, ['SYNCED', 0, null], [RUSAK]);
  expect(st[id(RUSAK)]).toEqual(['DEAD', 0, 'Jumlah barang B1 harus lebih dari 0.']);

  // Pass B: the server is slow; the page reloads while a batch is on its way. The server still records it.
  await jatuhTempo(page);
  const sejak = await lastSeq();
  await addFault(q, { path: B, mode: 'delay', delayMs: 3_000, times: 2 });
  await v(page, `(k.__lari = k.sync.performFullSync().catch(() => null), null)`);
  await tungguDiterima();
  await page.reload();
  await expect(page.getByTestId('uji-siap')).toBeAttached();
  st = await keadaan(page);
  harapBatch(st, 1, ['SYNCED', 0, null]);
  // The batch on its way keeps its claim across the reload: no page sends it again while it may still land.
  harapBatch(st, 2, ['SYNCING', 1, 'Server sibuk']);
  await expect.poll(async () => (await requests(q, { path: B, since: sejak })).filter((r) => r.status === 200).length, { timeout: 15_000 }).toBe(2);

  // Pass C: the server crashes while a batch waits; the page's run fails, every row keeps its count.
  await jatuhTempo(page);
  await addFault(q, { path: B, mode: 'delay', delayMs: 5_000, times: 1 });
  await v(page, `(k.__lari = k.sync.performFullSync().then(() => 'ok', (e) => e.message), null)`);
  await tungguDiterima();
  await killQiro(q);
  expect(await v(page, 'k.__lari')).toBe('Tidak ada koneksi ke server');
  q = await startQiro({ home: q.home, port: q.port });
  st = await keadaan(page);
  harapBatch(st, 2, ['FAILED', 1, 'Tidak ada koneksi ke server']);
  harapBatch(st, 3, ['FAILED', 1, 'Tidak ada koneksi ke server']);
  harapBatch(st, 4, ['FAILED', 1, 'Tidak ada koneksi ke server']);
  harapBatch(st, 7, ['FAILED', 0, 'Tidak ada koneksi ke server']);

  // Pass D: back to normal. The batch recorded during the reload is answered with its first result.
  await clearFaults(q);
  await jatuhTempo(page);
  expect(await v(page, 'k.sync.performFullSync()')).toEqual({ txSuccess: 100, txFailed: 0 });

  // By hand: the refused batch goes after the cause is gone; the broken sale stays refused.
  for (const i of batch(6)) expect(await v(page, `k.sync.syncSingleTransaction(${JSON.stringify(id(i))})`)).toEqual({ success: true });
  expect(await v(page, `k.sync.syncSingleTransaction(${JSON.stringify(id(RUSAK))})`)).toEqual({
    success: false,
    error: 'Jumlah barang B1 harus lebih dari 0.',
  });

  st = await keadaan(page);
  const status = Object.values(st).map((r) => r[0]);
  expect(status.filter((s) => s === 'SYNCED')).toHaveLength(N - 1);
  expect(st[id(RUSAK)]).toEqual(['DEAD', 0, 'Jumlah barang B1 harus lebih dari 0.']);
  for (const b of [2, 3, 4]) harapBatch(st, b, ['SYNCED', 1, null]);
  harapBatch(st, 7, ['SYNCED', 0, null]);

  const res = await fetch(`${q.url}/api/_test/sales?kind=POS`);
  const { sales } = (await res.json()) as { sales: { idempotencyKey: string; nota: string }[] };
  const kunci = sales.map((s) => s.idempotencyKey);
  expect(new Set(kunci).size).toBe(kunci.length);
  const harapKunci = Array.from({ length: N }, (_, i) => i).filter((i) => i !== RUSAK).map(id);
  expect([...kunci].sort()).toEqual([...harapKunci].sort());
  // Each local row carries the number the server gave that sale.
  const lokal = await notaServerLokal(page);
  for (const s of sales) expect(lokal[s.idempotencyKey], s.idempotencyKey).toBe(s.nota);
});

// ---- two tabs, and a worker that dies ----

let nomorToko = 0;
async function tokoBaru() {
  nomorToko++;
  const u = `${process.pid}-${Date.now()}-${nomorToko}`;
  const seed = await seedQiro(q, {
    users: [{ email: `sekali-${u}@uji.id`, password: 'sandi-uji-123', name: 'Pemilik' }],
    stores: [
      {
        name: 'Toko Sekali',
        slug: `toko-sekali-${u}`,
        storeType: 'RETAIL',
        owner: `sekali-${u}@uji.id`,
        products: [{ kode: 'B1', nama: 'Barang', hargajual: 5000, hargabeli: 3000, sisa: 100000, skalaQty: 1, kategori: '', satuan: 'pcs', barcode: '', units: [] }],
      },
    ],
  });
  return { token: seed.users[0].token as string, storeId: seed.stores[0].id as string };
}

/** Sells `n` sales in the page: notas `<awalan>0000`…, created one second apart from `mulai`. */
function jualDi(page: Page, awalan: string, dari: number, n: number) {
  return v(
    page,
    `(async () => {
      for (let i = ${dari}; i < ${dari + n}; i++) {
        const nota = ${JSON.stringify(awalan)} + String(i).padStart(4, '0');
        const id = nota + '-' + (1767000000000 + i);
        await k.db.insertPendingTransaction(id, nota, { nota, transactionId: id, items: [{ kode: 'B1', jumlah: 1, harga: 5000 }] });
      }
    })()`,
  );
}

/** Every sale the server recorded under these keys, and each key's sends that the server accepted. */
async function catatanServer(kunci: string[], sejak: number) {
  const { sales } = (await (await fetch(`${q.url}/api/_test/sales?kind=POS`)).json()) as { sales: { idempotencyKey: string }[] };
  const tercatat = sales.map((s) => s.idempotencyKey).filter((k) => kunci.includes(k));
  const kirim = new Map<string, number>();
  for (const r of await requests(q, { path: '/api/mobile/pos/checkout*', since: sejak })) {
    const b = r.body as { transactionId?: string; transactions?: { transactionId: string }[] };
    for (const t of b?.transactions ?? (b?.transactionId ? [b] : [])) kirim.set(t.transactionId!, (kirim.get(t.transactionId!) ?? 0) + 1);
  }
  return { tercatat, kirim };
}

async function semuaBaris(page: Page) {
  return (await v(page, `k.db.getAllTransactions({ limit: 1000 }).then((r) => r.map((x) => [x.id, x.status]))`)) as [string, string][];
}

test('two tabs selling and syncing at once send every sale once, and the server holds it once', async ({ browser }) => {
  const t = await tokoBaru();
  const context = await browser.newContext();
  const [a, b] = [await context.newPage(), await context.newPage()];
  for (const p of [a, b]) {
    await bukaUjiDb(p);
    await masukkan(p, t.token, t.storeId);
  }
  expect(await v(a, 'k.sync.syncDeviceClaim(0)')).toBe(true);
  const sejak = await lastSeq();
  // Slow answers keep each tab's sends in flight while the other tab syncs too.
  await addFault(q, { path: '/api/mobile/pos/checkout*', mode: 'delay', delayMs: 400, times: 6 });
  for (let putaran = 0; putaran < 3; putaran++) {
    await Promise.all([jualDi(a, 'P', putaran * 20, 20), jualDi(b, 'Q', putaran * 20, 20)]);
    await Promise.all([v(a, 'k.sync.performFullSync()'), v(b, 'k.sync.performFullSync()'), v(a, 'k.sync.syncPendingTransactions()')]);
  }
  await Promise.all([v(a, 'k.sync.performFullSync()'), v(b, 'k.sync.performFullSync()')]);

  const baris = await semuaBaris(b);
  expect(baris).toHaveLength(120);
  expect(baris.filter(([, s]) => s !== 'SYNCED')).toEqual([]);
  const kunci = baris.map(([id]) => id);
  const { tercatat, kirim } = await catatanServer(kunci, sejak);
  expect([...tercatat].sort()).toEqual([...kunci].sort());
  expect(new Set(tercatat).size).toBe(tercatat.length);
  // No sale was in flight twice.
  expect([...kirim.entries()].filter(([, n]) => n !== 1)).toEqual([]);
  expect(kirim.size).toBe(120);
  await clearFaults(q);
  await context.close();
});

test('a database worker killed mid-batch: the sends it held are taken again once their claim runs out, each recorded once', async ({ page }) => {
  const t = await tokoBaru();
  // Keep the page's database workers, to kill one.
  await page.addInitScript(() => {
    const Asli = window.Worker;
    const semua: Worker[] = [];
    (window as any).__pekerja = semua;
    window.Worker = class extends Asli {
      constructor(...x: ConstructorParameters<typeof Worker>) {
        super(...x);
        semua.push(this);
      }
    } as typeof Worker;
  });
  await bukaUjiDb(page);
  await masukkan(page, t.token, t.storeId);
  await v(page, 'k.db.aturBatasWaktuDb({ panggilanMs: 3000 })');
  await jualDi(page, 'W', 0, 60);
  expect(await v(page, 'k.sync.syncDeviceClaim(0)')).toBe(true);
  const sejak = await lastSeq();
  const B = '/api/mobile/pos/checkout/batch';
  const sampai = (n: number) =>
    expect.poll(async () => (await requests(q, { path: B, since: sejak })).length, { timeout: 15_000 }).toBe(n);
  await addFault(q, { path: B, mode: 'delay', delayMs: 1_500, times: 2 });
  await v(page, `(k.__lari = k.sync.performFullSync().then(() => 'ok', (e) => e.message), null)`);

  // The first batch is with the server when the worker dies: its answer is written by a fresh worker.
  await sampai(1);
  await v(page, `(window.__pekerja.at(-1).dispatchEvent(new ErrorEvent('error', { message: 'uji' })), window.__pekerja.at(-1).terminate(), null)`);
  // The second batch is with the server when the next worker stops without a word: its answer finds no
  // database, and the run fails once the call's limit is over.
  await sampai(2);
  await v(page, `(window.__pekerja.at(-1).terminate(), null)`);
  expect(await v(page, 'k.__lari')).toBe('Database lokal tidak merespons dalam 3 detik (worker SQLite tidak menjawab).');

  const status = async () => {
    const h: Record<string, number> = {};
    for (const [, s] of await semuaBaris(page)) h[s] = (h[s] ?? 0) + 1;
    return h;
  };
  expect(await status()).toEqual({ SYNCED: 25, SYNCING: 25, PENDING: 10 });
  // While their claim runs, a new run leaves those 25 alone; once it ran out they go again.
  expect(await v(page, 'k.sync.performFullSync()')).toEqual({ txSuccess: 10, txFailed: 0 });
  expect(await status()).toEqual({ SYNCED: 35, SYNCING: 25 });
  await jatuhTempo(page);
  expect(await v(page, 'k.sync.performFullSync()')).toEqual({ txSuccess: 25, txFailed: 0 });
  expect(await status()).toEqual({ SYNCED: 60 });

  const kunci = (await semuaBaris(page)).map(([id]) => id);
  const { tercatat } = await catatanServer(kunci, sejak);
  expect([...tercatat].sort()).toEqual([...kunci].sort());
  expect(new Set(tercatat).size).toBe(60);
});
