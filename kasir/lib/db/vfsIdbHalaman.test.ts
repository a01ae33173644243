// The worker's IndexedDB file system (vfsIdb.ts) on an in-memory IndexedDB, with the page's SQLite
// build: what it stores must read back the same, also through the library's own file system (the stored
// format is shared, so a device's existing database opens unchanged), and a commit's pages must go to
// IndexedDB together instead of one round trip each.
import 'fake-indexeddb/auto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import pabrik from '@journeyapps/wa-sqlite/dist/wa-sqlite-async.mjs';
import * as SQLite from '@journeyapps/wa-sqlite';
import { IDBBatchAtomicVFS as VfsPustaka } from '@journeyapps/wa-sqlite/src/examples/IDBBatchAtomicVFS.js';
import { VfsIdb as VfsKami } from './vfsIdb';
import { aturUkuranHalamanBaru, UKURAN_HALAMAN_BARU } from './ukuranHalaman';

// Node has no Web Locks: one exclusive lock per name, granted in turn (the file system asks only for those).
// `lupakanKunci` is a closed tab: the locks it held are gone.
const kunci = new Map<string, Promise<unknown>>();
const lupakanKunci = () => kunci.clear();
(globalThis as any).navigator ??= {};
(globalThis as any).navigator.locks = {
  request(nama: string, a: any, b?: any) {
    const [opsi, fn] = typeof a === 'function' ? [{}, a] : [a ?? {}, b];
    const sebelum = kunci.get(nama);
    if (opsi.ifAvailable && sebelum) return Promise.resolve(fn(null));
    const jalan = (sebelum ?? Promise.resolve()).catch(() => {}).then(() => fn({ name: nama, mode: 'exclusive' }));
    const selesai = jalan.catch(() => {}).finally(() => {
      if (kunci.get(nama) === selesai) kunci.delete(nama);
    });
    kunci.set(nama, selesai);
    return jalan;
  },
};

// Browsers take the database's list of store names as the scope; this IndexedDB wants an array.
const transaksi = IDBDatabase.prototype.transaction;
IDBDatabase.prototype.transaction = function (this: IDBDatabase, nama: any, ...sisa: any[]) {
  return (transaksi as any).call(this, typeof nama === 'string' ? nama : [...nama], ...sisa);
};

const req = createRequire(import.meta.url);
let sqlite3: any;
let modul: any;
beforeAll(async () => {
  modul = await (pabrik as any)({ wasmBinary: readFileSync(req.resolve('@journeyapps/wa-sqlite/dist/wa-sqlite-async.wasm')) });
  sqlite3 = (SQLite as any).Factory(modul);
});

let nomor = 0;
const terbuka: { db: number; vfs: any }[] = [];
afterEach(async () => {
  for (const x of terbuka.splice(0)) {
    await sqlite3.close(x.db);
    x.vfs.close();
  }
});

/** A connection to `berkas` in the IndexedDB database `idb`, through one file system or the other. */
async function buka(Vfs: any, idb: string, berkas = 'uji.db') {
  const nama = `vfs${++nomor}`;
  const vfs = await Vfs.create(nama, modul, { idbName: idb, lockPolicy: 'exclusive' });
  sqlite3.vfs_register(vfs, false);
  const db = await sqlite3.open_v2(berkas, 0x06 /* READWRITE | CREATE */, nama);
  const x = { db, vfs };
  terbuka.push(x);
  return x;
}
async function tutup(x: { db: number; vfs: any }) {
  terbuka.splice(terbuka.indexOf(x), 1);
  await sqlite3.close(x.db);
  x.vfs.close();
}
async function baris(db: number, sql: string): Promise<unknown[][]> {
  const hasil: unknown[][] = [];
  await sqlite3.exec(db, sql, (r: unknown[]) => void hasil.push(r));
  return hasil;
}
const ISI = (dari: number, n: number) =>
  `WITH RECURSIVE s(i) AS (SELECT ${dari} UNION ALL SELECT i + 1 FROM s WHERE i < ${dari + n - 1})
   INSERT INTO products (kode, nama, barcode) SELECT printf('BRG%06d', i), 'Produk ' || i || ' ' || hex(randomblob(40)), printf('899%010d', i) FROM s`;
const SKEMA = 'CREATE TABLE products (kode TEXT PRIMARY KEY, nama TEXT NOT NULL, barcode TEXT); CREATE INDEX idx_b ON products(barcode)';
const ringkas = (db: number) => baris(db, 'SELECT count(*), sum(length(nama)), max(kode) FROM products');

describe('the IndexedDB file system', () => {
  it("sends a commit's pages to IndexedDB without waiting for each page's answer", async () => {
    const put = IDBObjectStore.prototype.put;
    let diJalan = 0;
    let puncak = 0;
    let jumlah = 0;
    IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...a: any[]) {
      const r = (put as any).apply(this, a) as IDBRequest;
      if (this.name === 'blocks') {
        jumlah++;
        puncak = Math.max(puncak, ++diJalan);
        r.addEventListener('success', () => diJalan--);
        r.addEventListener('error', () => diJalan--);
      }
      return r;
    };
    try {
      const x = await buka(VfsKami, 'idb-serentak');
      await baris(x.db, SKEMA);
      jumlah = 0;
      puncak = 0;
      await baris(x.db, `BEGIN; ${ISI(1, 3000)}; COMMIT`);
      const halaman = Number((await baris(x.db, 'PRAGMA page_count'))[0]![0]);
      expect(jumlah).toBeGreaterThanOrEqual(halaman - 5);
      // The library's queue had at most one page on its way at a time.
      expect(puncak).toBeGreaterThan(halaman / 2);
    } finally {
      IDBObjectStore.prototype.put = put;
    }
  });

  // Written by one, read and written again by the other: the stored format stays the library's.
  it.each([
    ['ours', VfsKami, VfsKami],
    ['the library written, ours reads', VfsPustaka, VfsKami],
    ['ours written, the library reads', VfsKami, VfsPustaka],
  ])('keeps what was committed across a reopen (%s)', async (_n, Tulis, Baca) => {
    const idb = `idb-buka-${nomor}`;
    const a = await buka(Tulis, idb);
    await baris(a.db, SKEMA);
    await baris(a.db, `BEGIN; ${ISI(1, 2000)}; COMMIT`);
    await baris(a.db, "UPDATE products SET nama = 'Diganti ' || kode WHERE kode <= 'BRG000500'");
    const sebelum = await ringkas(a.db);
    await tutup(a);

    const b = await buka(Baca, idb);
    expect(await ringkas(b.db)).toEqual(sebelum);
    expect(await baris(b.db, 'PRAGMA integrity_check')).toEqual([['ok']]);
    await baris(b.db, `BEGIN; ${ISI(2001, 1500)}; COMMIT`);
    const sesudah = await ringkas(b.db);
    await tutup(b);

    const c = await buka(Tulis, idb);
    expect(await ringkas(c.db)).toEqual(sesudah);
    expect((await ringkas(c.db))[0]![0]).toBe(3500);
    expect(await baris(c.db, 'PRAGMA integrity_check')).toEqual([['ok']]);
  });

  it('leaves the file as it was after a rollback, also of a transaction that spilled pages to the file', async () => {
    const idb = 'idb-batal';
    const a = await buka(VfsKami, idb);
    await baris(a.db, SKEMA);
    await baris(a.db, `BEGIN; ${ISI(1, 1000)}; COMMIT`);
    const awal = await ringkas(a.db);
    // A cache of a few pages makes SQLite write pages before the end of the transaction.
    for (const cache of [2000, 5]) {
      await baris(a.db, `PRAGMA cache_size = ${cache}`);
      await baris(a.db, `BEGIN; ${ISI(1001, 3000)}; DELETE FROM products WHERE kode <= 'BRG000300'`);
      await baris(a.db, 'ROLLBACK');
      expect(await ringkas(a.db)).toEqual(awal);
    }
    await tutup(a);
    const b = await buka(VfsKami, idb);
    expect(await ringkas(b.db)).toEqual(awal);
    expect(await baris(b.db, 'PRAGMA integrity_check')).toEqual([['ok']]);
  });

  it('drops the pages of a transaction that never committed (a closed tab) when the file is opened again', async () => {
    const idb = 'idb-putus';
    const a = await buka(VfsKami, idb);
    await baris(a.db, SKEMA);
    await baris(a.db, `BEGIN; ${ISI(1, 1000)}; COMMIT`);
    const awal = await ringkas(a.db);
    await baris(a.db, 'PRAGMA cache_size = 5');
    await baris(a.db, `BEGIN; ${ISI(1001, 3000)}`);
    // Abandoned mid-way: its pages already went to IndexedDB, its commit never came.
    terbuka.splice(terbuka.indexOf(a), 1);
    lupakanKunci();
    const b = await buka(VfsKami, idb);
    expect(await ringkas(b.db)).toEqual(awal);
    expect(await baris(b.db, 'PRAGMA integrity_check')).toEqual([['ok']]);
  });
});

describe('the page size of a file the worker opens', () => {
  const ukuran = async (db: number) => Number((await baris(db, 'PRAGMA page_size'))[0]![0]);

  it('makes a new file with large pages, which the library file system reads as well', async () => {
    const idb = 'idb-halaman-baru';
    const a = await buka(VfsKami, idb);
    await aturUkuranHalamanBaru(sqlite3, a.db);
    await baris(a.db, SKEMA);
    await baris(a.db, `BEGIN; ${ISI(1, 2000)}; COMMIT`);
    expect(await ukuran(a.db)).toBe(UKURAN_HALAMAN_BARU);
    const isi = await ringkas(a.db);
    await tutup(a);
    const b = await buka(VfsPustaka, idb);
    expect(await ukuran(b.db)).toBe(UKURAN_HALAMAN_BARU);
    expect(await ringkas(b.db)).toEqual(isi);
    expect(await baris(b.db, 'PRAGMA integrity_check')).toEqual([['ok']]);
  });

  // A device's database from before keeps its 4 KiB pages, its rows, and takes writes as before.
  it.each([
    ['written by the library file system', VfsPustaka],
    ['written by this one', VfsKami],
  ])('leaves an existing file of 4 KiB pages as it is (%s)', async (_n, Tulis) => {
    const idb = `idb-halaman-lama-${nomor}`;
    const a = await buka(Tulis, idb);
    await baris(a.db, SKEMA);
    await baris(a.db, `BEGIN; ${ISI(1, 1500)}; COMMIT`);
    expect(await ukuran(a.db)).toBe(4096);
    const isi = await ringkas(a.db);
    await tutup(a);

    const b = await buka(VfsKami, idb);
    await aturUkuranHalamanBaru(sqlite3, b.db);
    expect(await ukuran(b.db)).toBe(4096);
    expect(await ringkas(b.db)).toEqual(isi);
    await baris(b.db, `BEGIN; ${ISI(1501, 1500)}; COMMIT`);
    const sesudah = await ringkas(b.db);
    await tutup(b);

    const c = await buka(VfsKami, idb);
    await aturUkuranHalamanBaru(sqlite3, c.db);
    expect(await ukuran(c.db)).toBe(4096);
    expect(await ringkas(c.db)).toEqual(sesudah);
    expect((await ringkas(c.db))[0]![0]).toBe(3000);
    expect(await baris(c.db, 'PRAGMA integrity_check')).toEqual([['ok']]);
  });
});
