import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({
  posApi: {
    submitTransaction: vi.fn(),
    submitTransactionBatch: vi.fn(),
    deviceHeartbeat: vi.fn(),
    claimDevice: vi.fn(),
    syncCatalog: vi.fn(),
  },
  layananApi: { checkout: vi.fn() },
  salesApi: { checkout: vi.fn() },
  stockMoveApi: { catatMasuk: vi.fn(), catatKeluar: vi.fn() },
  adminApi: { createExpense: vi.fn() },
}));
vi.mock('../api', async (asli) => ({ ...(await asli<object>()), ...api }));
vi.mock('../perangkat/kursi', () => {
  let n: number | null = null;
  return { getSeatNo: async () => n, setSeatNo: async (x: number | null) => void (n = x) };
});
vi.mock('../perangkat/identitas', () => ({ getDeviceId: async () => 'dev-1', getDeviceLabel: () => 'Uji' }));

import { ApiError, NetworkError } from '../api/errors';
import * as db from '../db';
import { pakaiDbNode } from '../db/uji/sqliteNode';
import {
  classifyFailure,
  backoffDelayMs,
  resolveQueueOutcome,
  performFullSync,
  syncPendingTransactions,
  syncCatalogFromServer,
  jedaSync,
  tungguSyncSelesai,
  bacaKebijakanPos,
  useSyncStore,
  PESAN_KURSI,
  PESAN_TANPA_TOKO,
  ringkasTulis,
  syncPendingTulis,
  syncSingleTulis,
  syncStatusMeta,
  syncSingleTransaction,
  PESAN_SEDANG_DIKIRIM,
  PESAN_SINKRON_TERLALU_LAMA,
  BATAS_SINKRON_MS,
  aturPengulang,
  jadwalkanUlang,
  syncDeviceClaim,
  PESAN_PILIH_TOKO,
  PESAN_KATALOG_TIDAK_VALID,
} from '.';
import { setCachedAuthToken, setCachedStoreId } from '../api/request';
import { kirimAntreanPos } from './kirim';

const ok = { seatNo: 1 };
beforeEach(() => {
  pakaiDbNode();
  for (const g of Object.values(api)) for (const f of Object.values(g)) (f as any).mockReset();
  api.posApi.deviceHeartbeat.mockResolvedValue(ok);
  api.posApi.syncCatalog.mockResolvedValue({ mode: 'delta', products: [] });
  jedaSync(false);
  setCachedStoreId('toko-1');
});
afterEach(() => vi.useRealTimers());

describe('classifyFailure and outcomes', () => {
  it.each([
    [new NetworkError(), 'RETRYABLE'],
    [new Error('local'), 'RETRYABLE'],
    ['text', 'RETRYABLE'],
    [new ApiError('x', 401), 'AUTH'],
    [new ApiError('x', 403), 'AUTH'],
    [new ApiError('x', 408), 'RETRYABLE'],
    [new ApiError('x', 429), 'RETRYABLE'],
    [new ApiError('x', 409, 'CLAIM_LOST'), 'SEAT'],
    [new ApiError('x', 409, 'DEVICE_NOT_CLAIMED'), 'SEAT'],
    [new ApiError('x', 409, 'DEVICE_SECRET_MISMATCH'), 'SEAT'],
    [new ApiError('x', 400, 'NO_STORE'), 'TOKO'],
    [new ApiError('x', 400, 'OTHER'), 'DEAD'],
    [new ApiError('x', 409, 'OTHER'), 'DEAD'],
    [new ApiError('x', 409), 'DEAD'],
    [new ApiError('x', 422), 'DEAD'],
    [new ApiError('x', 500), 'RETRYABLE'],
    [new ApiError('x', 503), 'RETRYABLE'],
  ])('%s → %s', (e, kind) => {
    expect(classifyFailure(e).kind).toBe(kind);
  });

  it('messages: the error text, the seat text, "Unknown error"', () => {
    expect(classifyFailure(new ApiError('Stok kurang', 400)).message).toBe('Stok kurang');
    expect(classifyFailure(new ApiError('x', 409, 'CLAIM_LOST')).message).toBe(PESAN_KURSI);
    expect(classifyFailure(42).message).toBe('Unknown error');
    expect(classifyFailure(new ApiError('Belum ada toko yang dipilih.', 400, 'NO_STORE')).message).toBe(PESAN_TANPA_TOKO);
    expect([classifyFailure(new NetworkError()).countsAsRetry, classifyFailure(new ApiError('x', 503)).countsAsRetry]).toEqual([false, true]);
  });

  it.each([
    [0, 5_000],
    [1, 10_000],
    [2, 20_000],
    [6, 300_000],
    [-3, 5_000],
  ])('backoff(%i) centres on %i ms, ±25%%', (n, ms) => {
    expect(backoffDelayMs(n, () => 0.5)).toBe(ms);
    expect(backoffDelayMs(n, () => 0)).toBe(Math.round(ms * 0.75));
  });

  it.each([
    [new ApiError('x', 503), 0, 'FAILED', 1, 10_000],
    [new ApiError('x', 503), 1, 'FAILED', 2, 20_000],
    [new ApiError('x', 503), 2, 'DEAD', 3, null],
    // No answer at all never uses up a try, however many came before; it waits as a counted failure would.
    [new NetworkError(), 0, 'FAILED', 0, 10_000],
    [new NetworkError('Server tidak menjawab dalam 15 detik'), 2, 'FAILED', 2, 40_000],
    [Object.assign(new Error('The operation was aborted.'), { name: 'AbortError' }), 2, 'FAILED', 2, 40_000],
    [Object.assign(new Error('signal timed out'), { name: 'TimeoutError' }), 1, 'FAILED', 1, 20_000],
    // A local failure without a status (a batch answer that left the row out) still counts.
    [new Error('Server tidak melaporkan hasil untuk transaksi ini'), 2, 'DEAD', 3, null],
    [new ApiError('x', 429), 2, 'DEAD', 3, null],
    [new ApiError('Belum ada toko yang dipilih.', 400, 'NO_STORE'), 2, 'FAILED', 2, 0],
    [new ApiError('x', 401), 2, 'FAILED', 2, 5_000],
    [new ApiError('x', 409, 'CLAIM_LOST'), 2, 'FAILED', 2, 0],
    [new ApiError('x', 400), 0, 'DEAD', 0, null],
    [new ApiError('x', 400), 1, 'DEAD', 1, null],
  ] as const)('%s with %i retries → %s, retry_count %i', (e, n, status, retryCount, delay) => {
    const o = resolveQueueOutcome(e, n, 3, 0, () => 0.5);
    expect([o.status, o.retryCount]).toEqual([status, retryCount]);
    expect(o.nextAttemptAt).toBe(delay === null || delay === 0 ? null : new Date(delay).toISOString());
  });

  it.each([
    ['FAILED', 'Gagal — akan dicoba lagi'],
    ['SYNCED', 'Tersinkron'],
    ['BOGUS', 'Menunggu'],
    [null, 'Menunggu'],
    ['constructor', 'Menunggu'],
    ['toString', 'Menunggu'],
    ['__proto__', 'Menunggu'],
  ])('status %s is shown as %s', (status, label) => {
    expect(syncStatusMeta(status).label).toBe(label);
  });

  it('write summaries', () => {
    expect(ringkasTulis('BIAYA', { nama: 'Listrik', biaya: 1250000 })).toBe('Listrik · Rp 1.250.000');
    expect(ringkasTulis('STOK_MASUK', { cart: [{ kode: 'A' }, { nama: 'B' }, {}] })).toBe('3 barang · A +2 lainnya');
    expect(ringkasTulis('STOK_KELUAR', {})).toBe('0 barang');
  });
});

const jual = (i: number) => db.insertPendingTransaction(`N${i}-1`, `N${i}`, { total: i }, `2026-01-01T00:00:${String(i).padStart(2, '0')}.000Z`);

describe('counter sales', () => {
  it('one due row goes as a single checkout carrying its id', async () => {
    await jual(1);
    api.posApi.submitTransaction.mockResolvedValue({ nota: 'S-1' });
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 1, txFailed: 0 });
    expect(api.posApi.submitTransaction).toHaveBeenCalledWith({ total: 1, transactionId: 'N1-1' });
    const r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.server_nota]).toEqual(['SYNCED', 'S-1']);
  });

  it('a batch: per-row results, an omitted row retries, a refused row dies, a broken payload dies', async () => {
    for (const i of [1, 2, 3]) await jual(i);
    await db.insertPendingTransaction('bad', 'NB', '{not json', '2026-01-01T00:00:04.000Z');
    api.posApi.submitTransactionBatch.mockResolvedValue({
      results: [
        { idempotencyKey: 'N1-1', ok: true, nota: 'S-1' },
        { idempotencyKey: 'N2-1', ok: false, error: 'Harga tidak valid' },
      ],
    });
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 1, txFailed: 3 });
    expect(api.posApi.submitTransactionBatch.mock.calls[0]![0].map((p: any) => p.transactionId)).toEqual(['N1-1', 'N2-1', 'N3-1']);
    const rows = Object.fromEntries((await db.getAllTransactions()).map((r) => [r.id, [r.status, r.retry_count, r.error]]));
    expect(rows).toEqual({
      'N1-1': ['SYNCED', 0, null],
      'N2-1': ['DEAD', 0, 'Harga tidak valid'],
      'N3-1': ['FAILED', 1, 'Server tidak melaporkan hasil untuk transaksi ini'],
      bad: ['DEAD', 0, 'Data transaksi rusak dan tidak bisa dikirim'],
    });
  });

  it('60 rows go in batches of 25; an AUTH failure stops further batches', async () => {
    for (let i = 0; i < 60; i++) await jual(i);
    api.posApi.submitTransactionBatch.mockRejectedValueOnce(new ApiError('Sesi', 401));
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 0, txFailed: 25 });
    expect(api.posApi.submitTransactionBatch).toHaveBeenCalledTimes(1);
    const r = (await db.getTransactionById('N0-1'))!;
    expect([r.status, r.retry_count, r.next_attempt_at !== null]).toEqual(['FAILED', 0, true]);
    api.posApi.submitTransactionBatch.mockImplementation(async (ps: any[]) => ({
      results: ps.map((p) => ({ idempotencyKey: p.transactionId, ok: true, nota: 'S' + p.transactionId })),
    }));
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 35, txFailed: 0 });
    expect(api.posApi.submitTransactionBatch.mock.calls.slice(1).map((c) => c[0].length)).toEqual([25, 10]);
  });

  it('a long queue: each batch is claimed only after the one before it landed, and a stop claims no further batch', async () => {
    for (let i = 0; i < 60; i++) await jual(i);
    const status = async () => {
      const rows = await db.getAllTransactions({ sort: 'oldest' });
      return [0, 24, 25, 49, 50, 59].map((i) => rows.find((r) => r.id === `N${i}-1`)!.status);
    };
    const dilihat: string[][] = [];
    api.posApi.submitTransactionBatch.mockImplementation(async (ps: any[]) => {
      dilihat.push(await status());
      if (dilihat.length === 2) throw new ApiError('Sesi', 401);
      return { results: ps.map((p) => ({ idempotencyKey: p.transactionId, ok: true, nota: 'S' + p.transactionId })) };
    });
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 25, txFailed: 25 });
    expect(dilihat).toEqual([
      ['SYNCING', 'SYNCING', 'PENDING', 'PENDING', 'PENDING', 'PENDING'],
      ['SYNCED', 'SYNCED', 'SYNCING', 'SYNCING', 'PENDING', 'PENDING'],
    ]);
    // The refused batch waits; the third was never taken.
    expect(await status()).toEqual(['SYNCED', 'SYNCED', 'FAILED', 'FAILED', 'PENDING', 'PENDING']);
    const ketiga = (await db.getTransactionById('N50-1'))!;
    expect([ketiga.next_attempt_at, ketiga.retry_count]).toEqual([null, 0]);
    expect((await db.getTransactionById('N0-1'))!.server_nota).toBe('SN0-1');
  });

  it('a pass given up between batches writes the last outcomes and claims nothing more', async () => {
    for (let i = 0; i < 60; i++) await jual(i);
    let berhenti = false;
    api.posApi.submitTransactionBatch.mockImplementation(async (ps: any[]) => {
      berhenti = true;
      return { results: ps.map((p) => ({ idempotencyKey: p.transactionId, ok: true, nota: 'S' + p.transactionId })) };
    });
    expect(await kirimAntreanPos(() => berhenti)).toEqual({ txSuccess: 25, txFailed: 0 });
    expect(api.posApi.submitTransactionBatch).toHaveBeenCalledTimes(1);
    const rows = await db.getAllTransactions({});
    expect(rows.filter((r) => r.status === 'SYNCED').length).toBe(25);
    expect(rows.filter((r) => r.status === 'PENDING' && r.next_attempt_at === null).length).toBe(35);
  });

  it('three 503 answers: DEAD with three retries', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-02-01T00:00:00Z'));
    await jual(1);
    api.posApi.submitTransaction.mockRejectedValue(new ApiError('Service Unavailable', 503));
    for (let i = 0; i < 3; i++) {
      await syncPendingTransactions();
      vi.setSystemTime(Date.now() + 60_000);
    }
    const r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.retry_count, r.error]).toEqual(['DEAD', 3, 'Service Unavailable']);
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(3);
  });

  it('CLAIM_LOST waits without a retry and goes after the claim in the same run', async () => {
    await jual(1);
    api.posApi.deviceHeartbeat.mockResolvedValue({ seatNo: null });
    api.posApi.claimDevice.mockResolvedValue({ seatNo: 2 });
    api.posApi.submitTransaction.mockRejectedValueOnce(new ApiError('lost', 409, 'CLAIM_LOST')).mockResolvedValueOnce({ nota: 'S-1' });
    expect(await performFullSync()).toEqual({ txSuccess: 1, txFailed: 0 });
    const r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.retry_count]).toEqual(['SYNCED', 0]);
    expect(useSyncStore.getState().kursi).toBe('ADA');
  });
});

describe('a send that failed for a reason that passes', () => {
  // Earlier tests' failures set the timer on the real clock.
  beforeEach(() => aturPengulang(null));
  afterEach(() => {
    aturPengulang(null);
    vi.restoreAllMocks();
  });
  const semuaDiterima = async (ps: any[]) => ({ results: ps.map((p) => ({ idempotencyKey: p.transactionId, ok: true, nota: 'S' + p.transactionId })) });

  it.each([
    ['no answer, one sale', new NetworkError(), 1, 'SYNCED'],
    ['a server error, a batch', new ApiError('Bad Gateway', 502), 2, 'SYNCED'],
    ['a refused right', new ApiError('Tidak berhak', 403), 1, 'FAILED'],
    ['a refused sale', new ApiError('Harga tidak valid', 422), 1, 'DEAD'],
  ] as const)('%s: sent again by itself when its wait runs out → %s', async (_, err, n, akhir) => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5); // a first failure's wait is then exactly 10 s
    let runs = 0;
    aturPengulang(() => {
      runs++;
      void performFullSync().catch(() => {});
      return true;
    });
    for (let i = 1; i <= n; i++) await jual(i);
    api.posApi.submitTransaction.mockRejectedValueOnce(err).mockResolvedValue({ nota: 'S' });
    api.posApi.submitTransactionBatch.mockRejectedValueOnce(err).mockImplementation(semuaDiterima);
    await syncPendingTransactions();
    await vi.advanceTimersByTimeAsync(9_900);
    expect(runs).toBe(0);
    // Nothing else happens on this till: no sale, no reconnection, the periodic run minutes away.
    await vi.advanceTimersByTimeAsync(1_000);
    await tungguSyncSelesai();
    expect(runs).toBe(akhir === 'SYNCED' ? 1 : 0);
    expect((await db.getAllTransactions()).map((r) => r.status)).toEqual(Array(n).fill(akhir));
    await vi.advanceTimersByTimeAsync(400_000);
    expect(runs).toBe(akhir === 'SYNCED' ? 1 : 0);
  });

  it('a wait far in the future sets one timer that does not fire early, instead of a timer that fires at once', async () => {
    vi.useFakeTimers();
    let runs = 0;
    aturPengulang(() => {
      runs++;
      return true;
    });
    const pasang = vi.spyOn(globalThis, 'setTimeout');
    jadwalkanUlang('2999-01-01T00:00:00.000Z');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(runs).toBe(0);
    // Browsers run a timer of more than 2^31-1 ms at once: unclamped, this is a timer loop re-arming every tick.
    expect(pasang.mock.calls.length).toBeLessThanOrEqual(2);
    expect(pasang.mock.calls.every(([, ms]) => (ms ?? 0) <= 2 ** 31 - 1)).toBe(true);
  });

  it('a run already going when the wait runs out is asked again a second later; once the frame is gone no timer is left', async () => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const asks: number[] = [];
    const t0 = Date.now();
    aturPengulang(() => {
      asks.push(Date.now() - t0);
      if (asks.length === 1) return false;
      void performFullSync().catch(() => {});
      return true;
    });
    await jual(1);
    api.posApi.submitTransaction.mockRejectedValueOnce(new ApiError('Unavailable', 503)).mockRejectedValueOnce(new ApiError('Bad Gateway', 502));
    await syncPendingTransactions();
    await vi.advanceTimersByTimeAsync(12_000);
    await tungguSyncSelesai();
    // The second try failed too: its own wait (20 s) is timed from then.
    expect(asks).toEqual([10_250, 11_250]);
    const r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.retry_count]).toEqual(['FAILED', 2]);
    aturPengulang(null);
    api.posApi.submitTransaction.mockResolvedValue({ nota: 'S' });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(asks).toHaveLength(2);
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(2);
  });
});

describe('a wait kept from an earlier page (a reload during an outage)', () => {
  beforeEach(() => aturPengulang(null));
  afterEach(() => {
    aturPengulang(null);
    vi.restoreAllMocks();
  });

  it.each([
    ['a failed row', 'FAILED'],
    ['a send the reload cut short', 'SYNCING'],
  ])('%s is timed by the new page\'s first run and goes out when its wait runs out', async (_, status) => {
    vi.useFakeTimers();
    await jual(1);
    const tempo = new Date(Date.now() + 8_000).toISOString();
    await db.antre((d) => d.sql(`UPDATE pending_transactions SET status = ?, next_attempt_at = ?, retry_count = 0 WHERE id = 'N1-1'`, [status, tempo]));
    let runs = 0;
    aturPengulang(() => {
      runs++;
      void performFullSync().catch(() => {});
      return true;
    });
    api.posApi.submitTransaction.mockResolvedValue({ nota: 'S-1' });
    await performFullSync();
    expect(api.posApi.submitTransaction).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(7_500);
    expect(api.posApi.submitTransaction).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2_000);
    await tungguSyncSelesai();
    expect(runs).toBe(1);
    expect((await db.getTransactionById('N1-1'))!.status).toBe('SYNCED');
  });
});

describe('the waits of many rows kept from an earlier page', () => {
  beforeEach(() => aturPengulang(null));
  afterEach(() => {
    aturPengulang(null);
    vi.restoreAllMocks();
  });

  // Three sales the page before the reload left failed, due at 8, 10 and 12 s (a SYNCING one: a send the reload
  // cut short, its claim ending at 12 s). The new page's first run finds none due. Whatever the first retry
  // meets, every row goes out at its own time, without a user action and long before the periodic run.
  it.each([
    ['the server answers from the first retry on', [], [8_250, 10_250, 12_250]],
    // A row that fails again waits 10 s more; the later rows keep their own times meanwhile.
    ['the first retry is cut, then the server answers', ['cut'], [8_250, 10_250, 12_250, 18_500]],
    ['the first two retries are cut', ['cut', 'cut'], [8_250, 10_250, 12_250, 18_500, 20_500]],
    ['the first retry meets a server error', ['502'], [8_250, 10_250, 12_250, 18_500]],
  ] as const)('%s', async (_, gagal, jadwal) => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const t0 = Date.now();
    for (const [i, detik, status] of [
      [1, 8, 'FAILED'],
      [2, 10, 'FAILED'],
      [3, 12, 'SYNCING'],
    ] as const) {
      await jual(i);
      await db.antre((d) =>
        d.sql(`UPDATE pending_transactions SET status = ?, next_attempt_at = ?, retry_count = 0 WHERE id = ?`, [status, new Date(t0 + detik * 1_000).toISOString(), `N${i}-1`]),
      );
    }
    const runs: number[] = [];
    aturPengulang(() => {
      runs.push(Date.now() - t0);
      void performFullSync().catch(() => {});
      return true;
    });
    for (const g of gagal) api.posApi.submitTransaction.mockRejectedValueOnce(g === 'cut' ? new NetworkError() : new ApiError('Bad Gateway', 502));
    api.posApi.submitTransaction.mockResolvedValue({ nota: 'S' });
    await performFullSync();
    expect(api.posApi.submitTransaction).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(30_000);
    await tungguSyncSelesai();
    expect(runs).toEqual(jadwal);
    // Each row went out once per run that found it due; none is left unsent (sent rows may be pruned already).
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(jadwal.length);
    expect(new Set(api.posApi.submitTransaction.mock.calls.map(([b]) => b.transactionId))).toEqual(new Set(['N1-1', 'N2-1', 'N3-1']));
    expect((await db.getAllTransactions()).filter((r) => r.status !== 'SYNCED')).toEqual([]);
    await vi.advanceTimersByTimeAsync(400_000);
    expect(runs).toHaveLength(jadwal.length);
  });
});

describe('a time owed to a row that failed for a passing reason', () => {
  beforeEach(() => aturPengulang(null));
  afterEach(() => {
    aturPengulang(null);
    vi.restoreAllMocks();
  });
  const pengulangPenuh = () => {
    const runs: number[] = [];
    const t0 = Date.now();
    aturPengulang(() => {
      runs.push(Date.now() - t0);
      void performFullSync().catch(() => {});
      return true;
    });
    return runs;
  };
  const status = async () => (await db.getAllTransactions()).map((r) => [r.id, r.status]).sort();

  it('is not spent on a run that had read the queues before the time: asked again when that run ends', async () => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const runs = pengulangPenuh();
    await jual(1);
    api.posApi.submitTransaction.mockRejectedValueOnce(new NetworkError()).mockResolvedValue({ nota: 'S' });
    await syncPendingTransactions();
    // Another trigger's run starts before the row is due and is still pulling the catalogue when the timer fires.
    await vi.advanceTimersByTimeAsync(5_000);
    api.posApi.syncCatalog.mockImplementationOnce(() => new Promise((r) => setTimeout(() => r({ mode: 'delta', products: [] }), 15_000)));
    void performFullSync().catch(() => {});
    await vi.advanceTimersByTimeAsync(6_000);
    expect(runs).toEqual([10_250]);
    expect(await status()).toEqual([['N1-1', 'FAILED']]);
    // That run ends at 20 s without having read the row when it was due: the row goes a second later.
    await vi.advanceTimersByTimeAsync(10_000);
    await tungguSyncSelesai();
    expect(runs).toEqual([10_250, 21_000]);
    expect(await status()).toEqual([['N1-1', 'SYNCED']]);
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(400_000);
    expect(runs).toHaveLength(2);
  });

  it("of a later row is kept when an earlier row's time is served", async () => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const runs = pengulangPenuh();
    api.posApi.submitTransaction.mockRejectedValueOnce(new NetworkError()).mockRejectedValueOnce(new ApiError('Bad Gateway', 502)).mockResolvedValue({ nota: 'S' });
    await jual(1);
    await syncPendingTransactions();
    await vi.advanceTimersByTimeAsync(3_000);
    await jual(2);
    await syncPendingTransactions();
    // The first row's run, at 10.25 s, finds only that row due; the second's is due at 13.25 s.
    const kedua = async () => (await db.getTransactionById('N2-1'))?.status;
    await vi.advanceTimersByTimeAsync(8_000);
    await tungguSyncSelesai();
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(3);
    expect(await kedua()).toBe('FAILED');
    await vi.advanceTimersByTimeAsync(3_000);
    await tungguSyncSelesai();
    expect(runs).toEqual([10_250, 13_250]);
    expect(await kedua()).toBe('SYNCED');
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(4);
  });
});

describe('full synchronisation', () => {
  it('is single-flight, and paused during a store switch', async () => {
    let lepas!: () => void;
    api.posApi.syncCatalog.mockImplementation(() => new Promise((r) => (lepas = () => r({ mode: 'delta' }))));
    const a = performFullSync();
    const b = performFullSync();
    expect(b).toBe(a);
    await vi.waitFor(() => expect(lepas).toBeTypeOf('function'));
    jedaSync(true);
    await expect(performFullSync()).rejects.toThrow('Sinkronisasi dijeda saat pindah toko.');
    await expect(syncCatalogFromServer()).rejects.toThrow('Sinkronisasi dijeda saat pindah toko.');
    let selesai = false;
    const tunggu = tungguSyncSelesai().then(() => (selesai = true));
    await new Promise((r) => setTimeout(r, 20));
    expect(selesai).toBe(false);
    lepas();
    await tunggu;
    await expect(a).resolves.toEqual({ txSuccess: 0, txFailed: 0 });
    expect(useSyncStore.getState().syncing).toBe(false);
  });

  it('a failing catalogue pull fails the run after the queues went', async () => {
    await jual(1);
    api.posApi.submitTransaction.mockResolvedValue({ nota: 'S-1' });
    api.posApi.syncCatalog.mockResolvedValue('nope');
    await expect(performFullSync()).rejects.toThrow('Gagal sinkronisasi: respon katalog dari server tidak valid.');
    expect((await db.getTransactionById('N1-1'))!.status).toBe('SYNCED');
  });
});

describe('catalogue pull', () => {
  const penuh = {
    mode: 'full',
    products: [
      { kode: 'A', nama: 'Apel', terjual: 1, units: [{ namaSatuan: 'Dus', qtyDasar: 10, hargaJual: 9000 }] },
      { kode: 'B', nama: 'Bayam', terjual: 5 },
    ],
    categories: ['Buah'],
    prices: [{ kode_barang: 'A', kode_tipe: 'G', harga: 800 }],
    customers: [{ kode: 'C1', nama: 'Ani' }],
    kebijakan: { hargaBawahModal: 'IZINKAN', stokMinus: 'IZINKAN' },
    qris: { url: 'http://x/q.png' },
    lastNota: 'T-10',
    cursor: 'c1',
    serverTime: '2026-01-01T00:00:00Z',
  };

  it('full then delta: tombstones remove products with their children, policy kept or replaced', async () => {
    api.posApi.syncCatalog.mockResolvedValueOnce(penuh);
    await syncCatalogFromServer();
    expect(api.posApi.syncCatalog).toHaveBeenLastCalledWith(null, { mentah: true });
    expect(await db.getProductCount()).toBe(2);
    expect(await db.getSyncMeta('store_qris')).toBe('{"url":"http://x/q.png","label":null}');
    expect((await bacaKebijakanPos()).stokMinus).toBe('IZINKAN');

    api.posApi.syncCatalog.mockResolvedValueOnce({ mode: 'delta', products: [{ kode: 'C', nama: 'Cabai' }], tombstones: { products: ['A'], customers: ['C1'] }, cursor: 'c2' });
    await syncCatalogFromServer();
    expect(api.posApi.syncCatalog).toHaveBeenLastCalledWith('c1', { mentah: true });
    expect((await db.searchProducts('')).map((p) => p.kode)).toEqual(['B', 'C']);
    expect(await db.getProductUnits('A')).toEqual([]);
    expect(await db.getProductPrices('A')).toEqual([]);
    expect(await db.searchCustomers('')).toEqual([]);
    expect((await bacaKebijakanPos()).stokMinus).toBe('IZINKAN');
    expect(await db.getSyncMeta('catalog_cursor')).toBe('c2');

    api.posApi.syncCatalog.mockResolvedValueOnce({ mode: 'delta', kebijakan: null });
    await syncCatalogFromServer();
    expect(await bacaKebijakanPos()).toEqual({ hargaBawahModal: 'TOLAK', stokMinus: 'TOLAK' });
  });

  it('a full pull replaces the other tables in one transaction and lands its settings with the cursor in the last one', async () => {
    await db.upsertCategories(['Lama']);
    await db.upsertCustomers([{ kode: 'X9', nama: 'Lama' }]);
    await db.upsertProductUnits([{ kode_barang: 'Z', namaSatuan: 'Pak', qtyDasar: 6, hargaJual: 1 }]);
    api.posApi.syncCatalog.mockResolvedValueOnce(penuh);
    await db.profilTransaksi(true);
    await syncCatalogFromServer();
    const tx = await db.profilTransaksi(false);
    // The products, the other tables, the settings with the cursor (each with the pull's guard first).
    expect(tx.map((x) => x.langkah)).toEqual([2, 1 + 6 + 4, 1 + 5]);
    expect(await db.getCategories()).toEqual(['Buah']);
    expect((await db.searchCustomers('')).map((c) => c.kode)).toEqual(['C1']);
    expect(await db.getProductUnits('Z')).toEqual([]);
    expect(await db.getProductUnits('A')).toEqual([{ namaSatuan: 'Dus', qtyDasar: 10, hargaJual: 9000 }]);
    expect(await db.getProductPrices('A')).toEqual([{ kode_tipe: 'G', harga: 800 }]);
    expect([await db.getSyncMeta('last_nota'), await db.getSyncMeta('catalog_cursor'), await db.getSyncMeta('last_sync_time')]).toEqual(['T-10', 'c1', '2026-01-01T00:00:00Z']);
    expect((await bacaKebijakanPos()).stokMinus).toBe('IZINKAN');
  });

  // The page hands the answer's bytes to the database worker unread; an answer read already (as these tests
  // mostly give it) takes the same road. Either way the tables hold the same rows, across the bulk chunks.
  it.each([
    ['read', (v: unknown) => v],
    ['bytes', (v: unknown) => new TextEncoder().encode(JSON.stringify(v)).buffer],
  ])('a full pull of 2,600 products given as %s lands whole, chunk borders included', async (_, bentuk) => {
    const produk = Array.from({ length: 2_600 }, (_, i) => ({
      kode: `K${String(i).padStart(5, '0')}`,
      nama: `Barang ${i} – ☕`,
      hargajual: 1_000 + i,
      sisa: '1.5',
      skalaQty: 10,
      units: i % 1_000 === 999 ? [{ namaSatuan: 'Dus', qtyDasar: 12, hargaJual: 50_000 }] : [],
    }));
    api.posApi.syncCatalog.mockResolvedValueOnce(bentuk({ ...penuh, products: produk, prices: [{ kode_barang: 'K01000', kode_tipe: 'G', harga: 7 }] }));
    await syncCatalogFromServer();
    expect(await db.getProductCount()).toBe(2_600);
    const baris = await db.antre((d) => d.sql("SELECT kode, nama, hargajual, sisa FROM products WHERE kode IN ('K00000','K00999','K01000','K02599') ORDER BY kode"));
    expect(baris.rows).toEqual([
      { kode: 'K00000', nama: 'Barang 0 – ☕', hargajual: 1_000, sisa: 15 },
      { kode: 'K00999', nama: 'Barang 999 – ☕', hargajual: 1_999, sisa: 15 },
      { kode: 'K01000', nama: 'Barang 1000 – ☕', hargajual: 2_000, sisa: 15 },
      { kode: 'K02599', nama: 'Barang 2599 – ☕', hargajual: 3_599, sisa: 15 },
    ]);
    expect(await db.getProductUnits('K01999')).toEqual([{ namaSatuan: 'Dus', qtyDasar: 12, hargaJual: 50_000 }]);
    expect(await db.getProductPrices('K01000')).toEqual([{ kode_tipe: 'G', harga: 7 }]);
    expect((await db.searchCustomers('')).map((c) => c.kode)).toEqual(['C1']);
    expect(await db.getSyncMeta('catalog_cursor')).toBe('c1');
    // The indexes dropped for the bulk write are back.
    const indeks = await db.antre((d) => d.sql("SELECT count(*) AS n FROM sqlite_master WHERE type = 'index' AND tbl_name = 'products'"));
    expect(Number(indeks.rows[0]!.n)).toBeGreaterThanOrEqual(3);
  });

  it.each([
    ['an array', new TextEncoder().encode('[1,2]').buffer],
    ['no JSON (a proxy page)', new TextEncoder().encode('<html>Gateway</html>').buffer],
  ])('an answer whose bytes are %s fails the pull as invalid and writes nothing', async (_, isi) => {
    api.posApi.syncCatalog.mockResolvedValueOnce(isi);
    await expect(syncCatalogFromServer()).rejects.toThrow(PESAN_KATALOG_TIDAK_VALID);
    expect(await db.getProductCount()).toBe(0);
    expect(await db.getSyncMeta('catalog_cursor')).toBeNull();
  });

  it('an inactive customer is never kept on the device, in a full pull or a delta', async () => {
    api.posApi.syncCatalog.mockResolvedValueOnce({
      ...penuh,
      customers: [
        { kode: 'C1', nama: 'Ani', aktif: true },
        { kode: 'C2', nama: 'Budi', aktif: false },
        { kode: 'C3', nama: 'Citra' },
      ],
    });
    await syncCatalogFromServer();
    expect((await db.searchCustomers('')).map((c) => c.kode)).toEqual(['C1', 'C3']);
    api.posApi.syncCatalog.mockResolvedValueOnce({
      mode: 'delta',
      customers: [{ kode: 'C1', nama: 'Ani', aktif: false }, { kode: 'C4', nama: 'Dewi', aktif: false }, { kode: 'C2', nama: 'Budi', aktif: true }],
      cursor: 'c2',
    });
    await syncCatalogFromServer();
    expect((await db.searchCustomers('')).map((c) => c.kode)).toEqual(['C2', 'C3']);
  });

  it('a sales tombstone never removes a row that is not yet SYNCED', async () => {
    await jual(1);
    await jual(2);
    await db.updateTransactionStatus('N2-1', 'SYNCED', null, 'S-2');
    api.posApi.syncCatalog.mockResolvedValueOnce({ mode: 'delta', tombstones: { sales: ['N1', 'S-2'] } });
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    await syncCatalogFromServer();
    expect((await db.getAllTransactions()).map((r) => r.id)).toEqual(['N1-1']);
    expect(log).toHaveBeenCalledWith('[sync] 1 transaksi lokal dibuang: notanya sudah dihapus di cloud');
    log.mockRestore();
  });

  it('a logo larger than the limit is not stored', async () => {
    const besar = new Uint8Array(80_000);
    vi.stubGlobal('fetch', vi.fn(async () => new Response(besar, { status: 200 })));
    vi.stubGlobal(
      'FileReader',
      class {
        result: string | null = null;
        onload: (() => void) | null = null;
        onerror: (() => void) | null = null;
        readAsDataURL(b: Blob) {
          void b.arrayBuffer().then((x) => {
            this.result = 'data:image/png;base64,' + Buffer.from(x).toString('base64');
            this.onload?.();
          });
        }
      },
    );
    api.posApi.syncCatalog.mockResolvedValueOnce({ mode: 'delta', store: { nama: 'Toko', avatarUrl: 'http://h/logo.png' } });
    await syncCatalogFromServer();
    await vi.waitFor(async () => expect(await db.getSyncMeta('receipt_logo_status')).toMatch(/KEBESARAN/));
    expect(await db.getSyncMeta('receipt_logo_base64')).toBeNull();
    vi.unstubAllGlobals();
  });
});

describe('service and field sales', () => {
  it('a service sale takes its receipt number from the answer and keeps order warnings; a field sale its nota', async () => {
    await db.insertPendingService('layanan-1', { idempotencyKey: 'layanan-1', items: [1] }, '2026-01-01T00:00:00.000Z');
    await db.insertPendingSalesTx('sales-1', { items: [1] }, '2026-01-01T00:00:00.000Z');
    api.layananApi.checkout.mockResolvedValue({ ok: true, transaksi: [{ no: 123, nota: 'LY000123' }], orderWarnings: ['stok habis', 'talent sibuk'] });
    api.salesApi.checkout.mockResolvedValue({ ok: true, nota: 'S2601' });
    expect(await performFullSync()).toEqual({ txSuccess: 2, txFailed: 0 });
    const l = (await db.getServiceById('layanan-1'))!;
    expect([l.status, l.server_nota, l.error]).toEqual(['SYNCED', 'LY000123', 'Order tidak terproses — stok habis; talent sibuk']);
    expect(api.salesApi.checkout).toHaveBeenCalledWith({ items: [1], idempotencyKey: 'sales-1' });
    expect((await db.getSalesTxById('sales-1'))!.nota).toBe('S2601');
  });

  it("a field sale goes out only under its own salesman's session; another's waits for him, an old row goes with anyone", async () => {
    const { storageKeys } = await import('../api/config');
    const { simpanAman, hapusAman, pasangPenyimpanAmanWeb, buatPenyimpanWeb } = await import('../kv/penyimpan');
    const isi = new Map<string, string>();
    pasangPenyimpanAmanWeb(buatPenyimpanWeb({ getItem: (k) => isi.get(k) ?? null, setItem: (k, v) => void isi.set(k, v), removeItem: (k) => void isi.delete(k) }));
    const { syncPendingSalesTx, syncSingleSalesTx } = await import('.');
    await db.insertPendingSalesTx('sales-budi', { items: [1] }, '2026-01-01T00:00:00.000Z', { id: 'u-budi', nama: 'Budi' });
    await db.insertPendingSalesTx('sales-ani', { items: [2] }, '2026-01-01T00:00:01.000Z', { id: 'u-ani', nama: 'Ani' });
    await db.insertPendingSalesTx('sales-lama', { items: [3] }, '2026-01-01T00:00:02.000Z');
    api.salesApi.checkout.mockResolvedValue({ ok: true, nota: 'S2601' });
    await simpanAman(storageKeys.USER_ID, 'u-ani');
    try {
      expect(await syncPendingSalesTx()).toEqual({ txSuccess: 2, txFailed: 0 });
      expect(api.salesApi.checkout.mock.calls.map((c) => c[0].idempotencyKey)).toEqual(['sales-ani', 'sales-lama']);
      expect((await db.getSalesTxById('sales-budi'))!.status).toBe('PENDING');
      // Sending it by hand from Ani's session does not send it either.
      expect(await syncSingleSalesTx('sales-budi')).toEqual({ success: false, error: 'Menunggu Budi masuk' });
      expect(api.salesApi.checkout).toHaveBeenCalledTimes(2);
      await simpanAman(storageKeys.USER_ID, 'u-budi');
      expect(await syncPendingSalesTx()).toEqual({ txSuccess: 1, txFailed: 0 });
      expect((await db.getSalesTxById('sales-budi'))!.status).toBe('SYNCED');
    } finally {
      await hapusAman(storageKeys.USER_ID);
    }
  });

  it('a sale that charged orders is numbered by the smallest transaction the server answered', async () => {
    await db.insertPendingService('layanan-2', { idempotencyKey: 'layanan-2', items: [1] }, '2026-01-01T00:00:00.000Z');
    api.layananApi.checkout.mockResolvedValue({ ok: true, transaksi: [{ no: 17, nota: 'LY000017' }, { no: 12, nota: 'LY000012' }], orderWarnings: [] });
    const { syncPendingService } = await import('.');
    expect(await syncPendingService()).toEqual({ txSuccess: 1, txFailed: 0 });
    expect((await db.getServiceById('layanan-2'))!.server_nota).toBe('LY000012');
  });

  it('the service pass sends the due sales oldest first, each once', async () => {
    await db.insertPendingService('layanan-b', { items: [2] }, '2026-01-01T00:00:01.000Z');
    await db.insertPendingService('layanan-a', { items: [1] }, '2026-01-01T00:00:00.000Z');
    await db.insertPendingService('layanan-c', { items: [3] }, '2026-01-01T00:00:02.000Z');
    api.layananApi.checkout.mockResolvedValue({ ok: true, transaksi: [{ no: 1, nota: 'LY000001' }], orderWarnings: [] });
    const { syncPendingService } = await import('.');
    expect(await syncPendingService()).toEqual({ txSuccess: 3, txFailed: 0 });
    expect(api.layananApi.checkout.mock.calls.map((c) => c[0].idempotencyKey)).toEqual(['layanan-a', 'layanan-b', 'layanan-c']);
    expect(await syncPendingService()).toEqual({ txSuccess: 0, txFailed: 0 });
    expect(api.layananApi.checkout).toHaveBeenCalledTimes(3);
  });

  it('a service pass asked for while one runs waits for it: one follow-up for every caller, sending what was written meanwhile', async () => {
    for (const k of ['a', 'b', 'c']) await db.insertPendingService(`layanan-${k}`, { items: [k] }, `2026-01-01T00:00:0${'abc'.indexOf(k)}.000Z`);
    let diKirim = 0;
    let palingBanyak = 0;
    let lepasPertama!: () => void;
    const pertama = new Promise<void>((r) => (lepasPertama = r));
    api.layananApi.checkout.mockImplementation(async (p: { idempotencyKey: string }) => {
      palingBanyak = Math.max(palingBanyak, ++diKirim);
      if (p.idempotencyKey === 'layanan-a') await pertama;
      await new Promise((r) => setTimeout(r, 1));
      diKirim--;
      return { ok: true, transaksi: [{ no: 1, nota: 'LY000001' }], orderWarnings: [] };
    });
    const { syncPendingService, kirimAntreanLayanan } = await import('.');
    const satu = syncPendingService();
    await vi.waitFor(() => expect(api.layananApi.checkout).toHaveBeenCalledTimes(1));
    // A sale recorded meanwhile, then the recording's pass, the retry timer's and a full run's (which gives up).
    await db.insertPendingService('layanan-d', { items: ['d'] }, '2026-01-01T00:00:03.000Z');
    const dua = syncPendingService();
    const tiga = syncPendingService();
    const empat = kirimAntreanLayanan(() => true);
    expect(tiga).toBe(dua);
    expect(empat).toBe(dua);
    lepasPertama();
    expect(await satu).toEqual({ txSuccess: 3, txFailed: 0 });
    // The follow-up runs for the callers that did not give up and reads the queue afresh.
    expect(await dua).toEqual({ txSuccess: 1, txFailed: 0 });
    expect(palingBanyak).toBe(1);
    expect(api.layananApi.checkout.mock.calls.map((c) => c[0].idempotencyKey)).toEqual(['layanan-a', 'layanan-b', 'layanan-c', 'layanan-d']);
    // Once both have ended, a new pass starts at once.
    expect(await syncPendingService()).toEqual({ txSuccess: 0, txFailed: 0 });
  });

  it('a follow-up pass whose every caller gave up sends nothing', async () => {
    await db.insertPendingService('layanan-a', {}, '2026-01-01T00:00:00.000Z');
    await db.insertPendingService('layanan-b', {}, '2026-01-01T00:00:01.000Z');
    let lepas!: () => void;
    const tahan = new Promise<void>((r) => (lepas = r));
    api.layananApi.checkout.mockImplementationOnce(async () => {
      await tahan;
      throw new NetworkError();
    });
    const { kirimAntreanLayanan } = await import('.');
    let menyerah = false;
    const satu = kirimAntreanLayanan(() => menyerah);
    await vi.waitFor(() => expect(api.layananApi.checkout).toHaveBeenCalledTimes(1));
    const dua = kirimAntreanLayanan(() => true);
    menyerah = true;
    lepas();
    expect(await satu).toEqual({ txSuccess: 0, txFailed: 1 });
    expect(await dua).toEqual({ txSuccess: 0, txFailed: 0 });
    expect(api.layananApi.checkout).toHaveBeenCalledTimes(1);
    expect((await db.getServiceById('layanan-b'))!.status).toBe('PENDING');
  });

  it('an AUTH failure ends the service pass', async () => {
    await db.insertPendingService('layanan-1', {}, '2026-01-01T00:00:00.000Z');
    await db.insertPendingService('layanan-2', {}, '2026-01-01T00:00:01.000Z');
    api.layananApi.checkout.mockRejectedValue(new ApiError('Sesi berakhir', 401));
    const { syncPendingService } = await import('.');
    expect(await syncPendingService()).toEqual({ txSuccess: 0, txFailed: 1 });
    expect((await db.getServiceById('layanan-2'))!.status).toBe('PENDING');
  });
});

describe('writes', () => {
  it('an unknown kind dies; a stock write carries its key', async () => {
    await db.insertPendingTulis('tulis-1', 'STOK_MASUK', { cart: [] });
    await db.insertPendingTulis('tulis-2', 'ANEH', {});
    api.stockMoveApi.catatMasuk.mockResolvedValue('SM-1');
    expect(await syncPendingTulis()).toEqual({ txSuccess: 1, txFailed: 1 });
    expect(api.stockMoveApi.catatMasuk).toHaveBeenCalledWith({ cart: [], idempotencyKey: 'tulis-1' });
    const r = (await db.getTulisById('tulis-2'))!;
    expect([r.status, r.error]).toEqual(['DEAD', 'Jenis antrean tidak dikenal: ANEH']);
    expect((await db.getTulisById('tulis-1'))!.hasil).toBe('SM-1');
    expect(await syncSingleTulis('tulis-2')).toEqual({ success: false, error: 'Jenis antrean tidak dikenal' });
  });
});

describe('a clock moved forward, then back', () => {
  it('a row stamped meanwhile is due again, is sent, and no longer blocks a store switch', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const benar = Date.parse('2026-03-01T08:00:00Z');
    await db.setSyncMeta(db.KUNCI_PEMILIK_DATA, 'A');
    // A year ahead: the sale fails once and is stamped to wait until then.
    vi.setSystemTime(benar + 365 * 86_400_000);
    await jual(1);
    api.posApi.submitTransaction.mockRejectedValueOnce(new ApiError('Server sibuk', 503));
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 0, txFailed: 1 });
    vi.setSystemTime(benar);
    expect((await db.getPendingTransactions()).map((r) => r.id)).toEqual(['N1-1']);
    await expect(db.klaimDataLokal('B', 'A')).rejects.toBeInstanceOf(db.DataTokoLainBelumTerkirim);
    api.posApi.submitTransaction.mockResolvedValueOnce({ nota: 'S-1' });
    expect(await performFullSync()).toEqual({ txSuccess: 1, txFailed: 0 });
    expect(await db.klaimDataLokal('B', 'A')).toBe(true);
  });

  it.each([
    ['just failed', false, 20_000],
    ['at the longest back-off', false, 375_000],
    ['beyond the longest back-off', true, 376_000],
    ['a year ahead', true, 365 * 86_400_000],
  ])('a FAILED row stamped %s: due now %s', async (_, due, ahead) => {
    const now = Date.parse('2026-03-01T08:00:00Z');
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    await jual(1);
    await db.updateTransactionStatus('N1-1', 'FAILED', 'x', null, { nextAttemptAt: new Date(now + ahead).toISOString() });
    expect((await db.getPendingTransactions()).length).toBe(due ? 1 : 0);
    // No back-off the sync gives reaches beyond the bound.
    expect(backoffDelayMs(50, () => 0.999_999)).toBeLessThanOrEqual(db.TUNDA_TERPANJANG_MS);
  });

  it('pruning stamped in the future runs again once the clock is back', async () => {
    const benar = new Date('2026-03-01T08:00:00Z');
    const tua = new Date(benar.getTime() - 100 * 86_400_000).toISOString();
    expect(await db.pangkasAntreanTersinkron(new Date(benar.getTime() + 30 * 86_400_000))).toBe(0);
    await db.insertPendingTransaction('lama', 'L1', {}, tua);
    await db.antre((d) => d.sql("UPDATE pending_transactions SET status = 'SYNCED', synced_at = created_at"));
    expect(await db.pangkasAntreanTersinkron(benar)).toBe(1);
    expect(await db.pangkasAntreanTersinkron(new Date(benar.getTime() + 3_600_000))).toBe(0);
  });
});

describe('one send per row at a time', () => {
  const tunda = <T,>() => {
    let lepas!: (v: T) => void;
    let tolak!: (e: unknown) => void;
    const p = new Promise<T>((a, b) => ((lepas = a), (tolak = b)));
    return { p, lepas, tolak };
  };

  it('a retry by hand while a pass sends the row does not send it again, and a late refusal cannot undo the success', async () => {
    await jual(1);
    const pertama = tunda<{ nota: string }>();
    api.posApi.submitTransaction.mockReturnValueOnce(pertama.p).mockRejectedValue(new ApiError('Nota sudah tercatat', 409));
    const lintasan = syncPendingTransactions();
    await vi.waitFor(() => expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(1));
    expect(await syncSingleTransaction('N1-1')).toEqual({ success: false, error: PESAN_SEDANG_DIKIRIM });
    pertama.lepas({ nota: 'S-1' });
    expect(await lintasan).toEqual({ txSuccess: 1, txFailed: 0 });
    expect(await syncSingleTransaction('N1-1')).toEqual({ success: true });
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(1);
    const r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.server_nota, r.error]).toEqual(['SYNCED', 'S-1', null]);
  });

  it('two passes at once send each row once', async () => {
    for (let i = 0; i < 30; i++) await jual(i);
    const dikirim: string[] = [];
    api.posApi.submitTransactionBatch.mockImplementation(async (ps: any[]) => {
      dikirim.push(...ps.map((p) => p.transactionId));
      await new Promise((r) => setTimeout(r, 5));
      return { results: ps.map((p) => ({ idempotencyKey: p.transactionId, ok: true, nota: 'S' + p.transactionId })) };
    });
    const [a, b] = await Promise.all([syncPendingTransactions(), syncPendingTransactions()]);
    expect(a.txSuccess + b.txSuccess).toBe(30);
    expect(dikirim).toHaveLength(30);
    expect(new Set(dikirim).size).toBe(30);
  });

  it('an outcome lands only as its claim allows', async () => {
    await jual(1);
    const t0 = Date.parse('2026-03-01T08:00:00Z');
    const { klaim, rows } = await db.klaimAntrean('pending_transactions', ['N1-1'], 'putaran', t0);
    expect(rows.map((r) => r.status)).toEqual(['SYNCING']);
    // Taken already: neither a pass nor a retry by hand takes it again while the claim runs.
    expect((await db.klaimAntrean('pending_transactions', ['N1-1'], 'putaran', t0 + 1_000)).rows).toEqual([]);
    expect((await db.klaimAntrean('pending_transactions', ['N1-1'], 'manual', t0 + 1_000)).rows).toEqual([]);
    // Once the claim is over (the send was cut short), another one may take it; the first one's failure then
    // lands nowhere, its success still does.
    const kedua = await db.klaimAntrean('pending_transactions', ['N1-1'], 'putaran', t0 + db.SEWA_KLAIM_MS + 1);
    expect(kedua.rows).toHaveLength(1);
    await db.tulisHasilKlaim('pending_transactions', klaim, [{ id: 'N1-1', status: 'FAILED', error: 'telat', o: { bumpRetry: true } }]);
    let r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.retry_count]).toEqual(['SYNCING', 0]);
    await db.tulisHasilKlaim('pending_transactions', klaim, [{ id: 'N1-1', status: 'SYNCED', nomor: 'S-1' }]);
    await db.tulisHasilKlaim('pending_transactions', kedua.klaim, [{ id: 'N1-1', status: 'DEAD', error: 'Duplikat' }]);
    r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.server_nota, r.error]).toEqual(['SYNCED', 'S-1', null]);
  });
});

describe('nothing waits for ever', () => {
  it('a run that does not end is given up after its limit: callers and a store switch go on, the next run is a new one', async () => {
    vi.useFakeTimers();
    await jual(1);
    api.posApi.submitTransaction.mockReturnValue(new Promise(() => {}));
    const a = performFullSync();
    const ditolak = expect(a).rejects.toThrow(PESAN_SINKRON_TERLALU_LAMA);
    let tunggu = false;
    void tungguSyncSelesai().then(() => (tunggu = true));
    await vi.advanceTimersByTimeAsync(BATAS_SINKRON_MS);
    await ditolak;
    expect(tunggu).toBe(true);
    expect(useSyncStore.getState().syncing).toBe(false);
    // The run given up still holds its claim on the sale; once the claim is over the new run sends it.
    api.posApi.submitTransaction.mockResolvedValue({ nota: 'S-1' });
    const b = performFullSync();
    expect(b).not.toBe(a);
    await expect(b).resolves.toEqual({ txSuccess: 1, txFailed: 0 });
    expect((await db.getTransactionById('N1-1'))!.status).toBe('SYNCED');
  });
});

describe('a catalogue pull overtaken by a store switch or a sign-out', () => {
  const tunda = () => {
    let lepas!: (v: unknown) => void;
    return { p: new Promise((r) => (lepas = r)), lepas: (v: unknown) => lepas(v) };
  };
  const katalogA = { mode: 'full', products: [{ kode: 'A1', nama: 'Apel' }], categories: ['Buah'], cursor: 'a-9', lastNota: 'A-100' };
  const katalogB = { mode: 'full', products: [{ kode: 'B1', nama: 'Beras' }], categories: ['Sembako'], cursor: 'b-1' };

  beforeEach(async () => {
    setCachedAuthToken('token-1');
    setCachedStoreId('A');
    await db.setSyncMeta(db.KUNCI_PEMILIK_DATA, 'A');
  });

  it('a pull still on its way when the store changes writes nothing; the next store loads whole', async () => {
    const lambat = tunda();
    api.posApi.syncCatalog.mockReturnValueOnce(lambat.p).mockResolvedValueOnce(katalogB);
    const tarik = syncCatalogFromServer();
    await vi.waitFor(() => expect(api.posApi.syncCatalog).toHaveBeenCalledTimes(1));
    // The switch to B, as another tab (or a switch that did not wait for this pull) makes it.
    setCachedStoreId('B');
    expect(await db.klaimDataLokal('B', 'A')).toBe(true);
    lambat.lepas(katalogA);
    await tarik;
    expect(await db.getProductCount()).toBe(0);
    expect(await db.getSyncMeta('catalog_cursor')).toBeNull();
    expect(await db.getSyncMeta('last_nota')).toBeNull();
    await syncCatalogFromServer();
    expect(api.posApi.syncCatalog.mock.calls).toEqual([[null, { mentah: true }], [null, { mentah: true }]]);
    expect((await db.searchProducts('')).map((p) => p.kode)).toEqual(['B1']);
    expect(await db.getCategories()).toEqual(['Sembako']);
    expect(await db.getSyncMeta('catalog_cursor')).toBe('b-1');
  });

  it('a pull still on its way at sign-out writes nothing', async () => {
    const lambat = tunda();
    api.posApi.syncCatalog.mockReturnValueOnce(lambat.p);
    const tarik = syncCatalogFromServer();
    await vi.waitFor(() => expect(api.posApi.syncCatalog).toHaveBeenCalledTimes(1));
    setCachedAuthToken(null);
    setCachedAuthToken('token-pengguna-lain');
    lambat.lepas(katalogA);
    await tarik;
    expect(await db.getProductCount()).toBe(0);
    expect(await db.getSyncMeta('catalog_cursor')).toBeNull();
  });

  it('pulls run one at a time, and a store switch waits for the one queued behind the running one', async () => {
    const pertama = tunda();
    api.posApi.syncCatalog.mockReturnValueOnce(pertama.p).mockResolvedValueOnce({ mode: 'delta', cursor: 'a-10' });
    const satu = syncCatalogFromServer();
    const dua = syncCatalogFromServer();
    expect(syncCatalogFromServer()).toBe(dua);
    await vi.waitFor(() => expect(api.posApi.syncCatalog).toHaveBeenCalledTimes(1));
    let selesai = false;
    const tunggu = tungguSyncSelesai().then(() => (selesai = true));
    pertama.lepas(katalogA);
    await satu;
    expect(selesai).toBe(false);
    await dua;
    await tunggu;
    expect(api.posApi.syncCatalog.mock.calls).toEqual([[null, { mentah: true }], ['a-9', { mentah: true }]]);
    expect(await db.getSyncMeta('catalog_cursor')).toBe('a-10');
  });
});

describe('no store chosen', () => {
  beforeEach(() => setCachedStoreId(null));

  it('nothing that needs a store is sent: no queue, heartbeat, claim or catalogue; a retry by hand says why', async () => {
    await jual(1);
    await jual(2);
    await expect(performFullSync()).rejects.toThrow(PESAN_PILIH_TOKO);
    await expect(syncCatalogFromServer()).rejects.toThrow(PESAN_PILIH_TOKO);
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 0, txFailed: 0 });
    expect(await syncSingleTransaction('N1-1')).toEqual({ success: false, error: PESAN_PILIH_TOKO });
    expect(await syncDeviceClaim(2)).toBe(false);
    for (const f of [api.posApi.submitTransaction, api.posApi.submitTransactionBatch, api.posApi.deviceHeartbeat, api.posApi.claimDevice, api.posApi.syncCatalog])
      expect(f).not.toHaveBeenCalled();
    expect((await db.getAllTransactions({})).map((r) => [r.status, r.retry_count])).toEqual([
      ['PENDING', 0],
      ['PENDING', 0],
    ]);
  });

  it('a sale the server refused for want of a store waits, due at once, and goes out once when a store is chosen', async () => {
    setCachedStoreId('toko-1');
    await jual(1);
    api.posApi.submitTransaction.mockRejectedValueOnce(new ApiError('Belum ada toko yang dipilih.', 400, 'NO_STORE'));
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 0, txFailed: 1 });
    const r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.retry_count, r.next_attempt_at, r.error]).toEqual(['FAILED', 0, null, PESAN_TANPA_TOKO]);
    // Signed out and in again: no store, nothing goes.
    setCachedStoreId(null);
    await expect(performFullSync()).rejects.toThrow(PESAN_PILIH_TOKO);
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(1);
    // The store is chosen again.
    setCachedStoreId('toko-1');
    api.posApi.submitTransaction.mockResolvedValue({ nota: 'S-1' });
    expect(await performFullSync()).toEqual({ txSuccess: 1, txFailed: 0 });
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(2);
    expect((await db.getTransactionById('N1-1'))!.status).toBe('SYNCED');
  });

  it('a batch refused for want of a store: every row waits, and no further batch is sent', async () => {
    setCachedStoreId('toko-1');
    for (let i = 1; i <= 30; i++) await jual(i);
    api.posApi.submitTransactionBatch.mockRejectedValue(new ApiError('Belum ada toko yang dipilih.', 400, 'NO_STORE'));
    expect(await syncPendingTransactions()).toEqual({ txSuccess: 0, txFailed: 25 });
    expect(api.posApi.submitTransactionBatch).toHaveBeenCalledTimes(1);
    const rows = await db.getAllTransactions({});
    expect(rows.filter((r) => r.status === 'DEAD')).toHaveLength(0);
  });
});

describe('an outage with 50 queued sales', () => {
  afterEach(() => {
    aturPengulang(null);
    vi.restoreAllMocks();
  });

  // Every request fails without an answer until the outage ends; the server then takes each sale once. Meanwhile
  // the till keeps asking, as the pay screen, the online event, a reload or a focus would: every second.
  it.each([
    ['6 s', 6_000],
    ['60 s', 60_000],
    ['10 min', 600_000],
  ])('of %s: afterwards every sale is on the server once, none DEAD, and no row was sent before its time', async (_, lama) => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    for (let i = 1; i <= 50; i++) await db.insertPendingTransaction(`T${i}-1`, `T${i}`, { total: i }, new Date(Date.now() + i).toISOString());
    const t0 = Date.now();
    const akhir = t0 + lama;
    const server = new Map<string, number>();
    const kirimPada = new Map<string, number[]>();
    const catat = (id: string) => kirimPada.set(id, [...(kirimPada.get(id) ?? []), Date.now()]);
    const terima = (id: string) => server.set(id, (server.get(id) ?? 0) + 1);
    api.posApi.submitTransactionBatch.mockImplementation(async (rows: any[]) => {
      for (const r of rows) catat(r.transactionId);
      if (Date.now() < akhir) throw new NetworkError();
      for (const r of rows) terima(r.transactionId);
      return { results: rows.map((r) => ({ idempotencyKey: r.transactionId, ok: true, nota: `S${r.transactionId}` })) };
    });
    api.posApi.submitTransaction.mockImplementation(async (p: any) => {
      catat(p.transactionId);
      if (Date.now() < akhir) throw new NetworkError();
      terima(p.transactionId);
      return { nota: `S${p.transactionId}` };
    });
    aturPengulang(() => {
      void performFullSync().catch(() => {});
      return true;
    });
    await syncPendingTransactions();
    for (let t = 0; t < lama + 30_000; t += 1_000) {
      await vi.advanceTimersByTimeAsync(1_000);
      void syncPendingTransactions().catch(() => {});
      void performFullSync().catch(() => {});
    }
    await tungguSyncSelesai();
    const rows = await db.getAllTransactions({});
    expect(rows.filter((r) => r.status !== 'SYNCED').map((r) => [r.id, r.status])).toEqual([]);
    expect(rows.every((r) => r.retry_count === 0)).toBe(true);
    expect([...server.values()].every((n) => n === 1) && server.size === 50).toBe(true);
    // Each try came no sooner than the wait of the one before it (10 s at this spread), and the last one soon
    // after the connection was back.
    for (const [, kali] of kirimPada) {
      for (let i = 1; i < kali.length; i++) expect(kali[i]! - kali[i - 1]!).toBeGreaterThanOrEqual(10_000);
      expect(kali[kali.length - 1]!).toBeLessThanOrEqual(akhir + 11_000);
    }
  }, 120_000);

  it('server errors (5xx) still back off and count: the third makes the row DEAD', async () => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    await jual(1);
    api.posApi.submitTransaction.mockRejectedValue(new ApiError('Unavailable', 503));
    aturPengulang(() => {
      void performFullSync().catch(() => {});
      return true;
    });
    await syncPendingTransactions();
    await vi.advanceTimersByTimeAsync(60_000);
    await tungguSyncSelesai();
    const r = (await db.getTransactionById('N1-1'))!;
    expect([r.status, r.retry_count]).toEqual(['DEAD', 3]);
    expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(3);
  });
});
