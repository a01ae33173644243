import { beforeEach, describe, expect, it } from 'vitest';
import { pakaiDbNode } from '@/lib/db/uji/sqliteNode';
import {
  bacaDasarNota,
  getAllTransactions,
  getSyncMeta,
  insertPendingTransaction,
  NotaBasi,
  setSyncMeta,
  simpanPenjualan,
  type DasarNota,
} from '@/lib/db';
import { pasangPabrikSaluran } from '@/lib/db/inti';
import { nomoriDanSimpan } from './simpan';

const DES = new Date(2026, 11, 15, 10, 0, 0);
const JAN = new Date(2027, 0, 1, 0, 0, 1);

beforeEach(() => {
  pakaiDbNode();
});

const jual = (kini: Date, kursi: number | null, dasar?: DasarNota | null) =>
  nomoriDanSimpan({ kini, kursi, dasar, susun: (nota, transactionId) => ({ nota, transactionId, createdAt: kini.toISOString() }) });

const semuaNota = async () => (await getAllTransactions({ limit: 100, sort: 'oldest' })).map((r) => r.nota).sort();

describe('numbering and queueing a sale', () => {
  // What happens between reading the numbers ahead and paying: a catalogue pull stores the server's last
  // number, another tab queues a sale, the month turns.
  it.each<[string, (d: DasarNota) => Promise<unknown>, Date, string]>([
    ['nothing moved', async () => {}, DES, 'T261200043'],
    ['the server reported a higher last number', () => setSyncMeta('last_nota', 'T261200077'), DES, 'T261200078'],
    ['the server reported a lower one: the local queue still counts', () => setSyncMeta('last_nota', 'T261200002'), DES, 'T261200043'],
    ['another tab queued the next number', () => insertPendingTransaction('lain', 'T261200043', {}), DES, 'T261200044'],
    ['the month turned after the read', async () => {}, JAN, 'T270100001'],
  ])('read ahead, then %s', async (_n, antara, kini, want) => {
    await setSyncMeta('last_nota', 'T261200041');
    await insertPendingTransaction('lama', 'T261200042', {});
    const dasar = await bacaDasarNota('T2612');
    await antara(dasar);
    const { nota, payload } = await jual(kini, null, dasar);
    expect(nota).toBe(want);
    expect(payload.transactionId.startsWith(`${want}-`)).toBe(true);
    expect(await getSyncMeta('last_nota')).toBe(want);
    const disimpan = (await getAllTransactions({ limit: 100 })).find((r) => r.id === payload.transactionId)!;
    expect([disimpan.nota, disimpan.status, JSON.parse(disimpan.data).nota]).toEqual([want, 'PENDING', want]);
  });

  it('sales paid from numbers read long before never share a number', async () => {
    // Every read-ahead is taken before any sale, so all but the first are stale when used.
    const dulu = await Promise.all([1, 2, 3, 4].map(() => bacaDasarNota('K32612')));
    for (const d of dulu) await jual(DES, 3, d);
    await jual(DES, 3);
    expect(await semuaNota()).toEqual(['K3261200001', 'K3261200002', 'K3261200003', 'K3261200004', 'K3261200005']);
  });

  it('the record handed to the screen ends with the sale that was written, by the time the write has ended', async () => {
    // The dialog is built from it while the write runs, and shown when the write ends; a stale attempt's record
    // may or may not have been handed over before its write failed.
    await setSyncMeta('last_nota', 'T261200041');
    const dasar = await bacaDasarNota('T2612');
    await setSyncMeta('last_nota', 'T261200050');
    const dilihat: string[] = [];
    const { nota, payload } = await nomoriDanSimpan({
      kini: DES,
      kursi: null,
      dasar,
      susun: (nota, transactionId) => ({ nota, transactionId, createdAt: DES.toISOString() }),
      padaSusun: (nota, p) => dilihat.push(`${nota} ${p.transactionId}`),
    });
    expect(dilihat.length).toBeGreaterThanOrEqual(1);
    expect(dilihat.length).toBeLessThanOrEqual(2);
    if (dilihat.length === 2) expect(dilihat[0]!.startsWith('T261200042 ')).toBe(true);
    expect(dilihat.at(-1)).toBe(`${nota} ${payload.transactionId}`);
    expect(await semuaNota()).toEqual(['T261200051']);
  });

  it('nothing is handed to the screen while the sale is in the worker; the sale written comes with its answer', async () => {
    // The screen renders what it is handed: a render while the worker writes held the write's IndexedDB
    // requests (WebKitGTK) or the write's answer (Chromium).
    const s = pakaiDbNode();
    let tahan = false;
    let lepas!: () => void;
    const ditahan = new Promise<void>((r) => (lepas = r));
    pasangPabrikSaluran(() => ({
      ...s,
      tx: async (langkah) => {
        const h = await s.tx(langkah);
        if (tahan) await ditahan;
        return h;
      },
    }));
    await setSyncMeta('last_nota', 'T261200041');
    const dasar = await bacaDasarNota('T2612');
    tahan = true;
    const dilihat: string[] = [];
    const jalan = nomoriDanSimpan({
      kini: DES,
      kursi: null,
      dasar,
      susun: (nota, transactionId) => ({ nota, transactionId, createdAt: DES.toISOString() }),
      padaSusun: (nota) => dilihat.push(nota),
    });
    for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 5));
    expect(dilihat).toEqual([]);
    lepas();
    const { nota } = await jalan;
    expect(nota).toBe('T261200042');
    expect(dilihat).toEqual(['T261200042']);
  });

  it('a stale write stores neither the row nor the number; a repeated number stores neither either', async () => {
    await setSyncMeta('last_nota', 'T261200041');
    const dasar = await bacaDasarNota('T2612');
    await setSyncMeta('last_nota', 'T261200050');
    await expect(simpanPenjualan(dasar, { id: 'x-1', nota: 'T261200042', payload: {}, createdAt: DES.toISOString() })).rejects.toBeInstanceOf(NotaBasi);
    expect([await semuaNota(), await getSyncMeta('last_nota')]).toEqual([[], 'T261200050']);

    // The row is written first: a number already queued fails the whole write, the last number included.
    await insertPendingTransaction('ada', 'T261200051', {});
    const segar = await bacaDasarNota('T2612');
    await expect(simpanPenjualan(segar, { id: 'y-1', nota: 'T261200051', payload: {}, createdAt: DES.toISOString() })).rejects.toThrow(/constraint/i);
    expect([await semuaNota(), await getSyncMeta('last_nota')]).toEqual([['T261200051'], 'T261200050']);
  });
});
