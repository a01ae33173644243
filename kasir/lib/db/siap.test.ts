// The worker keeps the plain reads it repeats prepared: a kept statement must answer exactly what a statement
// prepared afresh would, whatever ran before it.
import { describe, expect, it } from 'vitest';
import { bukaNode, duaKoneksiSatuBerkas } from './uji/sqliteNode';
import { jalankanSql, jalankanTransaksi, jumlahSiap, SIAP_MAKS, type Koneksi } from './pelaksana';

const baris = async (k: Koneksi, sql: string, params?: (string | number | null)[]) => (await jalankanSql(k, sql, params)).rows;

describe('statements kept prepared', () => {
  it('a run starts from NULLs, never with the values of the run before', async () => {
    const k = await bukaNode();
    expect(await baris(k, 'SELECT ?1 AS a, ?2 AS b', [1, 'dua'])).toEqual([{ a: 1, b: 'dua' }]);
    expect(await baris(k, 'SELECT ?1 AS a, ?2 AS b', [3])).toEqual([{ a: 3, b: null }]);
    expect(await baris(k, 'SELECT ?1 AS a, ?2 AS b')).toEqual([{ a: null, b: null }]);
    expect(jumlahSiap(k)).toBe(1);
  });

  it('follows the schema: a column added, a table dropped and made again with other columns, an index dropped and built', async () => {
    const k = await bukaNode();
    await jalankanSql(k, 'CREATE TABLE t (a)');
    await jalankanSql(k, "INSERT INTO t VALUES ('x')");
    expect(await baris(k, 'SELECT * FROM t')).toEqual([{ a: 'x' }]);
    await jalankanSql(k, 'ALTER TABLE t ADD COLUMN b INTEGER DEFAULT 7');
    expect(await baris(k, 'SELECT * FROM t')).toEqual([{ a: 'x', b: 7 }]);
    await jalankanSql(k, 'DROP TABLE t');
    await expect(jalankanSql(k, 'SELECT * FROM t')).rejects.toThrow(/no such table/);
    await jalankanSql(k, 'CREATE TABLE t (c, d)');
    await jalankanSql(k, "INSERT INTO t VALUES ('y', 'z')");
    expect(await baris(k, 'SELECT * FROM t')).toEqual([{ c: 'y', d: 'z' }]);
    const rencana = async () => (await baris(k, 'EXPLAIN QUERY PLAN SELECT c FROM t WHERE d = ?1', ['z'])).map((r) => r.detail);
    await jalankanSql(k, 'CREATE INDEX t_d ON t (d)');
    expect(await baris(k, 'SELECT c FROM t WHERE d = ?1', ['z'])).toEqual([{ c: 'y' }]);
    expect(await rencana()).toEqual([expect.stringContaining('USING INDEX t_d')]);
    await jalankanSql(k, 'DROP INDEX t_d');
    expect(await baris(k, 'SELECT c FROM t WHERE d = ?1', ['z'])).toEqual([{ c: 'y' }]);
    expect(await rencana()).toEqual(['SCAN t']);
  });

  it('a failed run leaves no read open and the statement usable: another connection writes, the next run answers', async () => {
    const [a, b] = await duaKoneksiSatuBerkas(`siap-${Math.random()}.db`);
    await jalankanSql(a, 'CREATE TABLE t (j)');
    await jalankanSql(a, `INSERT INTO t VALUES ('{"x":1}')`);
    const sql = 'SELECT json_extract(?1, j) AS v FROM t';
    await expect(jalankanSql(a, sql, ['{"x":2}'])).rejects.toThrow();
    await jalankanTransaksi(b, [{ sql: "UPDATE t SET j = '$.x'" }]);
    expect(await baris(a, sql, ['{"x":2}'])).toEqual([{ v: 2 }]);
    await expect(jalankanSql(a, sql, ['bukan json'])).rejects.toThrow(/JSON/);
    await jalankanTransaksi(b, [{ sql: 'INSERT INTO t VALUES (?)', banyak: [['$.x']] }]);
    expect(await baris(a, sql, ['{"x":3}'])).toEqual([{ v: 3 }, { v: 3 }]);
  });

  it('keeps at most its limit, the most recently used; every statement still answers its own rows', async () => {
    const k = await bukaNode();
    const n = SIAP_MAKS + 20;
    for (let r = 0; r < 2; r++)
      for (let i = 0; i < n; i++) expect(await baris(k, `SELECT ${i} AS i, ?1 AS p`, [r])).toEqual([{ i, p: r }]);
    expect(jumlahSiap(k)).toBe(SIAP_MAKS);
    // The one used last stays through a run of others.
    for (let i = 0; i < SIAP_MAKS - 1; i++) await baris(k, `SELECT ${i} AS i`);
    expect(await baris(k, `SELECT ${n - 1} AS i, ?1 AS p`, [9])).toEqual([{ i: n - 1, p: 9 }]);
  });

  it("a transaction's row writes are kept, and each run answers as a fresh statement would: rows, changes, failures", async () => {
    const k = await bukaNode();
    await jalankanSql(k, 'CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER NOT NULL)');
    const tambah = { sql: 'INSERT INTO t (id, n) VALUES (?1, ?2) RETURNING id, n' };
    const naik = { sql: 'UPDATE t SET n = n + ?2 WHERE id = ?1 RETURNING n' };
    expect((await jalankanTransaksi(k, [{ ...tambah, params: ['a', 1] }, { ...naik, params: ['a', 10] }])).map((h) => [h.rows, h.changes])).toEqual([
      [[{ id: 'a', n: 1 }], 1],
      [[{ n: 11 }], 1],
    ]);
    expect(jumlahSiap(k)).toBe(2);
    // A step that fails rolls back the whole transaction and leaves the kept statements usable.
    await expect(jalankanTransaksi(k, [{ ...tambah, params: ['b', 2] }, { ...tambah, params: ['a', 3] }])).rejects.toThrow(/UNIQUE/);
    await expect(jalankanTransaksi(k, [{ ...tambah, params: ['c', null] }])).rejects.toThrow(/NOT NULL/);
    expect(await baris(k, 'SELECT id, n FROM t ORDER BY id')).toEqual([{ id: 'a', n: 11 }]);
    expect((await jalankanTransaksi(k, [{ ...naik, params: ['zz', 1] }, { ...tambah, params: ['b', 5] }])).map((h) => [h.rows, h.changes])).toEqual([
      [[], 0],
      [[{ id: 'b', n: 5 }], 1],
    ]);
    // Unbound values start from NULL in a kept write as in a kept read.
    await expect(jalankanTransaksi(k, [{ ...tambah, params: ['d'] }])).rejects.toThrow(/NOT NULL/);
    expect(await baris(k, 'SELECT id, n FROM t ORDER BY id')).toEqual([{ id: 'a', n: 11 }, { id: 'b', n: 5 }]);
    expect(jumlahSiap(k)).toBe(3);
  });

  it('scripts, writes and pragmas other than the change counter are prepared for their run only', async () => {
    const k = await bukaNode();
    expect(await baris(k, 'SELECT 1 AS a; SELECT 2 AS a')).toEqual([{ a: 1 }, { a: 2 }]);
    await jalankanSql(k, 'CREATE TABLE t (a)');
    await jalankanSql(k, 'INSERT INTO t VALUES (?1)', [1]);
    await jalankanSql(k, 'PRAGMA cache_size = -1000');
    expect(jumlahSiap(k)).toBe(0);
    expect(await baris(k, "SELECT 'a;b' AS s")).toEqual([{ s: 'a;b' }]);
    expect(jumlahSiap(k)).toBe(0);
    const v1 = (await baris(k, 'PRAGMA data_version'))[0]!.data_version;
    expect((await baris(k, 'PRAGMA data_version'))[0]!.data_version).toBe(v1);
    expect(jumlahSiap(k)).toBe(1);
  });
});
