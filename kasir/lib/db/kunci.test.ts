// The worker keeps the file lock between reads and small writes while busy and gives it up when idle; large
// writes, schema changes, and write-ahead logging above all, never run in exclusive mode.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { bukaNode } from './uji/sqliteNode';
import { buatPenanganPesan, type Pesan } from './pelaksana';

afterEach(() => {
  vi.useRealTimers();
});

async function penangan(pilihan: { lepasKunciSetelahTulisMs?: number } = {}) {
  const log: string[] = [];
  const k = await bukaNode();
  const asli = k.sqlite3;
  // Every statement run, in order: a statement prepared for one run when it is prepared, one the worker keeps
  // prepared (`unscoped`) each time it is run again, which starts by clearing its bindings.
  const kept = new Set<number>();
  k.sqlite3 = new Proxy(asli, {
    get: (t, nama) =>
      nama === 'statements'
        ? (db: number, sql: string, o?: { unscoped?: boolean }) => {
            if (!o?.unscoped) {
              log.push(sql);
              return t.statements(db, sql, o);
            }
            return (async function* () {
              for await (const s of t.statements(db, sql, o)) {
                kept.add(s);
                yield s;
              }
            })();
          }
        : nama === 'clear_bindings'
          ? (stmt: number) => {
              if (kept.has(stmt)) log.push(t.sql(stmt));
              return t.clear_bindings(stmt);
            }
          : t[nama],
  });
  const tangani = buatPenanganPesan(async () => k, { lepasKunciSetelahMs: 1_000, ...pilihan });
  let id = 0;
  const kirim = async (isi: Record<string, unknown>) => {
    const j = await tangani({ id: ++id, ...isi } as Pesan);
    expect(j.ok).toBe(true);
  };
  await kirim({ op: 'buka', nama: 'x', wasmUrl: '' });
  return { log, kirim };
}

describe('file lock of the worker', () => {
  it('reads and a small write keep it, and it is given up after the idle time', async () => {
    vi.useFakeTimers();
    const { log, kirim } = await penangan();
    await kirim({ op: 'sql', sql: 'CREATE TABLE products (kode TEXT PRIMARY KEY, nama TEXT, barcode TEXT, kategori TEXT, item_type TEXT)' });
    await kirim({ op: 'sql', sql: 'SELECT 1' });
    await kirim({ op: 'sql', sql: 'SELECT 2' });
    await kirim({ op: 'tx', langkah: [{ sql: 'INSERT INTO products VALUES (1, 2, 3, 4, NULL)' }] });
    await vi.advanceTimersByTimeAsync(999);
    await kirim({ op: 'cari', w: 'x', kategori: null, limit: 20, offset: 0 });
    expect(log).toEqual([
      'CREATE TABLE products (kode TEXT PRIMARY KEY, nama TEXT, barcode TEXT, kategori TEXT, item_type TEXT)',
      'PRAGMA locking_mode = EXCLUSIVE',
      'SELECT 1',
      'SELECT 2',
      'BEGIN IMMEDIATE',
      'INSERT INTO products VALUES (1, 2, 3, 4, NULL)',
      'COMMIT',
      'PRAGMA data_version',
      "SELECT json_group_array(json_array(rowid, kode, nama, barcode, kategori, item_type = 'RAW_MATERIAL') ORDER BY nama ASC, kode ASC) AS j FROM products",
    ]);
    log.length = 0;
    await vi.advanceTimersByTimeAsync(1_000);
    expect(log).toEqual(['PRAGMA locking_mode = NORMAL', 'SELECT count(*) FROM sqlite_master']);
    log.length = 0;
    await vi.advanceTimersByTimeAsync(5_000);
    await kirim({ op: 'sql', sql: 'PRAGMA journal_mode = WAL' });
    await kirim({ op: 'sql', sql: 'SELECT 3' });
    expect(log).toEqual(['PRAGMA journal_mode = WAL', 'PRAGMA locking_mode = EXCLUSIVE', 'SELECT 3']);
  });

  const baris = (n: number) => Array.from({ length: n }, (_, i) => [String(i)]);
  it.each([
    ['a schema change', { op: 'sql', sql: 'CREATE TABLE u (a)' }, ['CREATE TABLE u (a)']],
    ['a pragma', { op: 'sql', sql: 'PRAGMA cache_size = -1000' }, ['PRAGMA cache_size = -1000']],
    ['an index build in a transaction', { op: 'tx', langkah: [{ sql: 'CREATE INDEX i ON t (a)' }] }, ['BEGIN IMMEDIATE', 'CREATE INDEX i ON t (a)', 'COMMIT']],
    ['a write of more than 250 rows', { op: 'tx', langkah: [{ sql: 'INSERT INTO t VALUES (?)', banyak: baris(251) }] }, ['BEGIN IMMEDIATE', 'INSERT INTO t VALUES (?)', 'COMMIT']],
    [
      'a list write as one JSON text',
      { op: 'tx', langkah: [{ sql: 'INSERT INTO t VALUES (?)', sqlJson: 'INSERT INTO t SELECT value->>0 FROM jsonb_each(?1)', banyak: baris(3) }] },
      ['BEGIN IMMEDIATE', 'INSERT INTO t SELECT value->>0 FROM jsonb_each(?1)', 'COMMIT'],
    ],
  ])('%s runs in normal mode, and the next small write takes the lock again', async (_, pesan, sql) => {
    const { log, kirim } = await penangan();
    await kirim({ op: 'sql', sql: 'CREATE TABLE t (a)' });
    await kirim({ op: 'tx', langkah: [{ sql: 'INSERT INTO t VALUES (?)', banyak: baris(250) }] });
    log.length = 0;
    await kirim(pesan);
    await kirim({ op: 'sql', sql: "UPDATE t SET a = 'x' WHERE a = '1'" });
    expect(log).toEqual(['PRAGMA locking_mode = NORMAL', ...sql, 'PRAGMA locking_mode = EXCLUSIVE', "UPDATE t SET a = 'x' WHERE a = '1'"]);
  });

  it('after a write it is given up after the shorter idle time of writes, after a read after that of reads', async () => {
    vi.useFakeTimers();
    const { log, kirim } = await penangan({ lepasKunciSetelahTulisMs: 100 });
    await kirim({ op: 'sql', sql: 'CREATE TABLE t (a)' });
    await kirim({ op: 'sql', sql: 'SELECT 1' });
    await kirim({ op: 'tx', langkah: [{ sql: 'INSERT INTO t VALUES (1)' }] });
    log.length = 0;
    await vi.advanceTimersByTimeAsync(99);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(['PRAGMA locking_mode = NORMAL', 'SELECT count(*) FROM sqlite_master']);
    await kirim({ op: 'sql', sql: "UPDATE t SET a = 2" });
    await kirim({ op: 'sql', sql: 'SELECT 2' });
    log.length = 0;
    await vi.advanceTimersByTimeAsync(999);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(['PRAGMA locking_mode = NORMAL', 'SELECT count(*) FROM sqlite_master']);
  });

  it('a journal-mode request never runs in exclusive mode', async () => {
    const { log, kirim } = await penangan();
    await kirim({ op: 'sql', sql: 'SELECT 1' });
    await kirim({ op: 'sql', sql: 'PRAGMA journal_mode = WAL' });
    expect(log).toEqual(['PRAGMA locking_mode = EXCLUSIVE', 'SELECT 1', 'PRAGMA locking_mode = NORMAL', 'PRAGMA journal_mode = WAL']);
  });
});
