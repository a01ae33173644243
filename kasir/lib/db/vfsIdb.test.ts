// The page's IndexedDB file system, run in Node on an in-memory IndexedDB with the page's SQLite build: the
// commit written as one IndexedDB transaction must leave exactly what the library's own path leaves, read
// both ways, and store nothing of a commit IndexedDB refused.
import 'fake-indexeddb/auto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import pabrik from '@journeyapps/wa-sqlite/dist/wa-sqlite-async.mjs';
import * as SQLite from '@journeyapps/wa-sqlite';
import { IDBBatchAtomicVFS } from '@journeyapps/wa-sqlite/src/examples/IDBBatchAtomicVFS.js';
import { VfsIdb } from './vfsIdb';
import { buatPenanganPesan, type Jawaban } from './pelaksana';
import { buatSaluran } from './saluran';
import { bacaDasarNota, pasangPabrikSaluran, profilTransaksi, simpanPenjualan } from '.';

const req = createRequire(import.meta.url);
let biner: Uint8Array;

// Web Locks for one process: a lock per name, granted in request order (enough for one page's connection).
function pasangKunci() {
  const dipegang = new Map<string, Promise<void>>();
  const locks = {
    request(nama: string, opsi: { ifAvailable?: boolean }, fn: (l: unknown) => Promise<void> | void) {
      if (opsi.ifAvailable && dipegang.has(nama)) return Promise.resolve(fn(null));
      const sebelum = dipegang.get(nama) ?? Promise.resolve();
      let lepas!: () => void;
      const milik = new Promise<void>((r) => (lepas = r));
      const rantai = sebelum.then(() => milik);
      dipegang.set(nama, rantai);
      return sebelum.then(async () => {
        try {
          await fn({ name: nama });
        } finally {
          lepas();
          if (dipegang.get(nama) === rantai) dipegang.delete(nama);
        }
      });
    },
  };
  Object.defineProperty(globalThis, 'navigator', { value: { locks }, configurable: true });
}

beforeAll(() => {
  // The library names a transaction's stores by the database's own list, which browsers take as a sequence;
  // this IndexedDB wants an array.
  const tx = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (this: IDBDatabase, nama: any, ...a: any[]) {
    return (tx as any).call(this, typeof nama === 'string' || Array.isArray(nama) ? nama : [...nama], ...a);
  } as typeof tx;
  biner = readFileSync(req.resolve('@journeyapps/wa-sqlite/dist/wa-sqlite-async.wasm'));
  pasangKunci();
});

type Jenis = 'kita' | 'pustaka';
let nomor = 0;

/** A connection to `berkas` in IndexedDB database `idb`, through this file system or the library's. */
async function buka(jenis: Jenis, idb: string, eksklusif = true) {
  const berkas = 'kovra.db';
  const modul = await (pabrik as any)({ wasmBinary: biner });
  const sqlite3 = (SQLite as any).Factory(modul);
  const nama = `vfs-uji-${++nomor}`;
  const opsi = { lockPolicy: 'exclusive', idbName: idb };
  const vfs = jenis === 'kita' ? await VfsIdb.create(nama, modul, opsi) : await (IDBBatchAtomicVFS as any).create(nama, modul, opsi);
  sqlite3.vfs_register(vfs, false);
  const db = await sqlite3.open_v2(berkas, SQLite.SQLITE_OPEN_CREATE | SQLite.SQLITE_OPEN_READWRITE, nama).catch((e: unknown) => { throw new Error(String(vfs.lastError?.stack ?? e)); });
  const sql = async (teks: string, params: unknown[] = []) => {
    const rows: unknown[][] = [];
    for await (const st of sqlite3.statements(db, teks)) {
      if (params.length) sqlite3.bind_collection(st, params);
      while ((await sqlite3.step(st)) === SQLite.SQLITE_ROW) rows.push(sqlite3.row(st));
    }
    return rows;
  };
  await sql('PRAGMA synchronous = FULL');
  // As the page does: small writes keep the lock (a file made in this mode would keep its first journal open).
  if (eksklusif) await sql('PRAGMA locking_mode = EXCLUSIVE');
  return {
    sql,
    async tutup() {
      await sqlite3.close(db);
      vfs.close();
    },
  };
}

/** Every record of an IndexedDB database's two stores, in key order. */
async function isiIdb(nama: string) {
  const db = await new Promise<IDBDatabase>((ok, gagal) => {
    const r = indexedDB.open(nama);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => gagal(r.error);
  });
  const semua = (toko: string) =>
    new Promise<any[]>((ok, gagal) => {
      const r = db.transaction([toko], 'readonly').objectStore(toko).getAll();
      r.onsuccess = () => ok(r.result);
      r.onerror = () => gagal(r.error);
    });
  const hasil = { blocks: await semua('blocks'), metadata: await semua('metadata') };
  db.close();
  return {
    metadata: hasil.metadata,
    blocks: hasil.blocks.map((b) => ({ path: b.path, offset: b.offset, version: b.version, data: Buffer.from(b.data).toString('hex') })),
  };
}

// The same work as the page gives its database: small writes (a sale with its indexes and number, a batch's
// outcomes), a large one that SQLite cannot write as one batch, rows that shrink the file's use, a vacuum.
const KERJA: (string | [string, unknown[]])[] = [
  'CREATE TABLE jual (id TEXT PRIMARY KEY, nota TEXT UNIQUE NOT NULL, data TEXT NOT NULL, status TEXT NOT NULL, dibuat TEXT NOT NULL)',
  'CREATE INDEX jual_status ON jual(status)',
  'CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)',
  'PRAGMA locking_mode = EXCLUSIVE',
  ...Array.from({ length: 12 }, (_, i): [string, unknown[]] => [
    "BEGIN; INSERT INTO jual VALUES (?1, ?2, ?3, 'PENDING', ?4); INSERT OR REPLACE INTO meta VALUES ('last_nota', ?2); COMMIT",
    [`id-${i}`, `N${i}`, JSON.stringify({ items: Array.from({ length: 1 + (i % 4) * 30 }, (_, j) => ({ kode: `B${j}`, jumlah: j })) }), `2026-01-0${1 + (i % 9)}`],
  ]),
  "UPDATE jual SET status = 'SYNCED' WHERE rowid % 2 = 0",
  // A transaction larger than SQLite's cache: it spills, writes its journal and goes the library's way (in
  // normal locking mode, as the page runs its large writes).
  'PRAGMA locking_mode = NORMAL',
  'SELECT count(*) FROM sqlite_master',
  'PRAGMA cache_size = 10',
  "BEGIN; WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) INSERT INTO jual SELECT 'id-' || i, 'N' || i, printf('%.300c', 'x'), 'PENDING', '2026-02-01' FROM n; COMMIT",
  'PRAGMA cache_size = -2000',
  'PRAGMA locking_mode = EXCLUSIVE',
  "DELETE FROM jual WHERE status = 'SYNCED'",
  "UPDATE meta SET value = 'akhir' WHERE key = 'last_nota'",
  'VACUUM',
  "INSERT INTO jual VALUES ('id-z', 'NZ', '{}', 'PENDING', '2026-03-01')",
];

async function jalankan(k: Awaited<ReturnType<typeof buka>>, kerja: typeof KERJA) {
  for (const w of kerja) if (typeof w === 'string') await k.sql(w);
  else await k.sql(w[0], w[1]);
}

const isi = (k: Awaited<ReturnType<typeof buka>>) => k.sql("SELECT id, nota, data, status, dibuat FROM jual ORDER BY id").then(async (j) => ({ jual: j, meta: await k.sql('SELECT * FROM meta ORDER BY key') }));

describe('IndexedDB file system', () => {
  afterEach(() => vi.restoreAllMocks());

  it('leaves record for record what the library leaves, through small batches, a spilled transaction and a vacuum', async () => {
    const hasil: Record<Jenis, { idb: Awaited<ReturnType<typeof isiIdb>>; isi: unknown }> = {} as never;
    for (const jenis of ['pustaka', 'kita'] as const) {
      const idb = `sama-${jenis}`;
      const k = await buka(jenis, idb, false);
      await jalankan(k, KERJA);
      expect(await k.sql('PRAGMA integrity_check')).toEqual([['ok']]);
      const i = await isi(k);
      await k.tutup();
      hasil[jenis] = { idb: await isiIdb(idb), isi: i };
    }
    expect(hasil.kita.isi).toEqual(hasil.pustaka.isi);
    expect((hasil.kita.isi as { jual: unknown[] }).jual.length).toBe(1 + 1401 + 6);
    expect(hasil.kita.idb).toEqual(hasil.pustaka.idb);
    // One copy of each page, no commit left half-marked.
    const blok = hasil.kita.idb.blocks.filter((b) => b.path === '/kovra.db');
    expect(new Set(blok.map((b) => b.offset)).size).toBe(blok.length);
    expect(hasil.kita.idb.metadata.every((m: { pendingVersion?: number }) => m.pendingVersion === undefined)).toBe(true);
  });

  it.each([
    ['the library', 'pustaka', 'kita'],
    ['this file system', 'kita', 'pustaka'],
  ] as const)('reads a file written by %s, and writes on where it left off', async (_n, pertama, kedua) => {
    const idb = `silang-${pertama}`;
    const a = await buka(pertama, idb, false);
    await jalankan(a, KERJA.slice(0, 9));
    const sebelum = await isi(a);
    await a.tutup();
    const b = await buka(kedua, idb);
    expect(await isi(b)).toEqual(sebelum);
    await jalankan(b, KERJA.slice(9));
    const sesudah = await isi(b);
    await b.tutup();
    const c = await buka(pertama, idb);
    expect(await isi(c)).toEqual(sesudah);
    expect(await c.sql('PRAGMA integrity_check')).toEqual([['ok']]);
    await c.tutup();
  });

  it('writes a small commit as one IndexedDB transaction', async () => {
    const k = await buka('kita', 'satu-tx', false);
    await jalankan(k, KERJA.slice(0, 6));
    const tx = vi.spyOn(IDBDatabase.prototype, 'transaction');
    const [sql, params] = KERJA[6] as [string, unknown[]];
    await k.sql(sql, params);
    expect(tx.mock.calls.filter((c) => c[1] === 'readwrite')).toHaveLength(1);
    await k.tutup();
  });

  it.each([
    // The file's metadata is the commit's last request: the pages before it must not be kept.
    ['a request IndexedDB refuses', () => {
      const asli = IDBObjectStore.prototype.put;
      vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...a: any[]) {
        if (this.name === 'metadata') throw new DOMException('ditolak', 'DataError');
        return (asli as any).apply(this, a);
      });
    }],
    ['a transaction IndexedDB aborts', () => {
      const asli = IDBDatabase.prototype.transaction;
      vi.spyOn(IDBDatabase.prototype, 'transaction').mockImplementationOnce(function (this: IDBDatabase, ...a: any[]) {
        const tx = (asli as any).apply(this, a) as IDBTransaction;
        queueMicrotask(() => tx.abort());
        return tx;
      });
    }],
  ])('stores nothing of a commit that fails with %s, and goes on from the file as it was', async (_n, gagalkan) => {
    const idb = `gagal-${nomor}`;
    const k = await buka('kita', idb, false);
    await jalankan(k, KERJA.slice(0, 8));
    const sebelum = await isi(k);
    const rekaman = await isiIdb(idb);
    gagalkan();
    await expect(k.sql("BEGIN; INSERT INTO jual VALUES ('id-x', 'NX', '{}', 'PENDING', '2026-04-01'); INSERT OR REPLACE INTO meta VALUES ('last_nota', 'NX'); COMMIT")).rejects.toThrow();
    await k.sql('ROLLBACK').catch(() => {});
    vi.restoreAllMocks();
    expect(await isiIdb(idb)).toEqual(rekaman);
    expect(await isi(k)).toEqual(sebelum);
    // The next commit goes through, and a fresh connection reads it.
    await k.sql("INSERT INTO jual VALUES ('id-y', 'NY', '{}', 'PENDING', '2026-04-02')");
    await k.tutup();
    const baru = await buka('pustaka', idb);
    const akhir = await isi(baru);
    expect(akhir.jual.map((r) => r[0])).toEqual([...sebelum.jual.map((r) => r[0]), 'id-y'].sort());
    expect(await baru.sql('PRAGMA integrity_check')).toEqual([['ok']]);
    await baru.tutup();
  });
});

describe("the page's database on it", () => {
  it("writes a sale's commit as one IndexedDB transaction of 7 pages: the row, its five index entries' pages, the last number", async () => {
    const modul = await (pabrik as any)({ wasmBinary: biner });
    const sqlite3 = (SQLite as any).Factory(modul);
    const vfs = await VfsIdb.create('vfs-halaman', modul, { lockPolicy: 'exclusive', idbName: 'halaman' });
    sqlite3.vfs_register(vfs, false);
    const db = await sqlite3.open_v2('kovra.db', SQLite.SQLITE_OPEN_CREATE | SQLite.SQLITE_OPEN_READWRITE, 'vfs-halaman');
    // As the page's worker: small writes in exclusive mode.
    const tangani = buatPenanganPesan(async () => ({ sqlite3, db }), { lepasKunciSetelahMs: 2_000, lepasKunciSetelahTulisMs: 100 });
    let dengar: (j: Jawaban) => void = () => {};
    pasangPabrikSaluran(() =>
      buatSaluran(
        (p) => void tangani(p).then((j) => dengar(j)),
        (fn) => {
          dengar = fn;
        },
        () => '',
      ),
    );
    const awalan = 'T-';
    const jual = async (i: number) => {
      const nota = `${awalan}${String(i).padStart(4, '0')}`;
      const payload = { nota, items: [{ kode: 'B1', jumlah: 1, harga: 1000 }] };
      await simpanPenjualan(await bacaDasarNota(awalan), { id: `${nota}-x`, nota, payload, createdAt: `2026-05-01T10:00:0${i}.000Z` });
    };
    await jual(1);
    await profilTransaksi(true);
    for (let i = 2; i <= 4; i++) await jual(i);
    const px = await profilTransaksi(false);
    expect(px.map((x) => [x.vfs?.blok, x.vfs?.transaksiIdb])).toEqual([
      [7, 1],
      [7, 1],
      [7, 1],
    ]);
    expect((await bacaDasarNota(awalan)).terakhir).toBe('T-0004');
  });
});
