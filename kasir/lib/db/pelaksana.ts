// Runs SQL on one wa-sqlite connection. Shared by the page's database worker and by the tests, which run the
// same SQLite build in Node; everything here is plain data in, plain data out, so it crosses postMessage.

import { CariProduk, mengubahProduk, sqlCariProduk, type PermintaanCari, type PermintaanSaring } from './cariProduk';
import { TahapanKatalog, type RujukanTahap } from './tahapKatalog';
import { teksJsonBaris } from './teksJson';
import { ambilProfilVfs, aturProfilVfs, type ProfilVfs } from './profilVfs';
export { teksJsonBaris } from './teksJson';

export type Nilai = string | number | bigint | null | Uint8Array;
export type Baris = Record<string, Nilai>;

export interface Langkah {
  sql: string;
  /** Parameters of a single statement. */
  params?: Nilai[];
  /** The same statement run once per parameter list (prepared once). */
  banyak?: Nilai[][];
  /**
   * A condition of the whole transaction: when this statement answers no row, the transaction is rolled
   * back and fails with this message (the database is no longer in the state its writes were meant for).
   */
  wajibAda?: string;
  /** `banyak` taken from a staged catalogue pull (tahapKatalog.ts) instead of carried in the message. */
  dariTahap?: RujukanTahap;
  /**
   * The same write as one statement over all of `banyak` at once, handed over as one JSONB array of the row
   * lists (`?1`, read with `jsonb_each`): for rows of text, finite numbers and NULLs, which it stores exactly
   * as `sql` would. Binding 17 values a row one call at a time was a third of a large pull's write.
   */
  sqlJson?: string;
}

export interface Hasil {
  rows: Baris[];
  changes: number;
}

const SQLITE_ROW = 100;

/**
 * Where a transaction's time goes, kept only while the benchmarks ask for it (`op: 'profil'`): the BEGIN (the
 * file lock and the file system's metadata read), binding the values, the statements' own steps, the COMMIT
 * (the file system's writes), and the JSON text a staged write is handed over as.
 */
export interface ProfilTransaksi {
  langkah: number;
  baris: number;
  mulaiMs: number;
  ikatMs: number;
  jalanMs: number;
  commitMs: number;
  jsonMs: number;
  /** What the transaction asked of IndexedDB (the page's file system only; zeros elsewhere). */
  vfs?: ProfilVfs;
  /** Its begin and end in milliseconds since 1970 (`performance.timeOrigin` based), to set it on the page's clock. */
  pada?: number;
  usai?: number;
}

let profil: ProfilTransaksi[] | null = null;
let ikatMs = 0;
const kini = () => performance.now();

/* The wa-sqlite API object and a connection pointer; typed loosely on purpose (the build ships no types). */
export interface Koneksi {
  sqlite3: any;
  db: number;
}

// Plain reads the pages repeat (a scan's look-up, a search's rows, the change counter read before each
// search) are prepared once per connection and kept: preparing the scan's statement cost more than running it
// (0.1 ms against 0.01 in V8). Single statements only (no `;`), the most recently used kept; SQLite prepares
// a kept statement again by itself when the schema changes under it (an index dropped or built by a pull).
// The row writes of a transaction's steps are kept as well: a queue pass runs the same three statements for
// every batch (outcomes, older copies, next claim), and preparing them anew each time was a third of their
// time in the worker (the older copies' statement alone ~1 ms to prepare, 0.5 to run).
export const SIAP_MAKS = 64;
/** Statements that change rows only (no schema, no pragma). */
const TULISAN_KECIL = /^\s*(INSERT|UPDATE|DELETE|REPLACE)\b/i;
const siapPer = new WeakMap<Koneksi, Map<string, number>>();
const bolehSiap = (sql: string, tulisan: boolean) =>
  !sql.includes(';') && (/^\s*SELECT\b/i.test(sql) || /^\s*PRAGMA\s+data_version\s*$/i.test(sql) || (tulisan && TULISAN_KECIL.test(sql)));

async function siapkan(k: Koneksi, sql: string): Promise<number> {
  let peta = siapPer.get(k);
  if (!peta) siapPer.set(k, (peta = new Map()));
  const ada = peta.get(sql);
  if (ada !== undefined) {
    peta.delete(sql);
    peta.set(sql, ada);
    return ada;
  }
  let stmt = 0;
  for await (const s of k.sqlite3.statements(k.db, sql, { unscoped: true })) {
    stmt = s as number;
    break;
  }
  if (!stmt) return 0;
  peta.set(sql, stmt);
  if (peta.size > SIAP_MAKS) {
    const [lama, s] = peta.entries().next().value as [string, number];
    peta.delete(lama);
    await k.sqlite3.finalize(s);
  }
  return stmt;
}

/** How many statements the connection keeps prepared (tests). */
export const jumlahSiap = (k: Koneksi): number => siapPer.get(k)?.size ?? 0;

async function langkahkan(k: Koneksi, stmt: number, rows: Baris[]): Promise<void> {
  const { sqlite3 } = k;
  let kolom: string[] | null = null;
  while ((await sqlite3.step(stmt)) === SQLITE_ROW) {
    kolom ??= sqlite3.column_names(stmt) as string[];
    // row() copies a blob out of the WebAssembly memory, which the next step may overwrite.
    const nilai = sqlite3.row(stmt) as Nilai[];
    const b: Baris = {};
    for (let i = 0; i < kolom.length; i++) b[kolom[i]!] = nilai[i] ?? null;
    rows.push(b);
  }
}

/** `tulisanDisimpan`: a row write may be kept prepared too (a transaction's step). */
async function satu(k: Koneksi, sql: string, daftarParams: (Nilai[] | undefined)[], tulisanDisimpan = false): Promise<Hasil> {
  const { sqlite3, db } = k;
  const rows: Baris[] = [];
  let changes = 0;
  const siap = daftarParams.length === 1 && bolehSiap(sql, tulisanDisimpan) ? await siapkan(k, sql) : 0;
  if (siap) {
    const params = daftarParams[0];
    try {
      const t = profil ? kini() : 0;
      // A kept statement still holds the values of its last run: every run starts from NULLs.
      sqlite3.clear_bindings(siap);
      if (params && params.length) sqlite3.bind_collection(siap, params);
      if (profil) ikatMs += kini() - t;
      await langkahkan(k, siap, rows);
      changes += sqlite3.changes(db) as number;
    } finally {
      // Reset whatever the outcome, so that the kept statement holds no read open; a failed step reports its
      // error again here, which is already on its way.
      try {
        await sqlite3.reset(siap);
      } catch {
        /* the step's own error is the one thrown */
      }
    }
    return { rows, changes };
  }
  for await (const stmt of sqlite3.statements(db, sql)) {
    for (const [i, params] of daftarParams.entries()) {
      // wa-sqlite skips an undefined value (or one missing from a shorter list) and so keeps what the previous
      // row bound there: every row starts from NULLs.
      const t = profil ? kini() : 0;
      if (i > 0) sqlite3.clear_bindings(stmt);
      if (params && params.length) sqlite3.bind_collection(stmt, params);
      if (profil) ikatMs += kini() - t;
      await langkahkan(k, stmt, rows);
      changes += sqlite3.changes(db) as number;
      await sqlite3.reset(stmt);
    }
  }
  return { rows, changes };
}

/** One statement (or a parameterless script of several). */
export function jalankanSql(k: Koneksi, sql: string, params?: Nilai[]): Promise<Hasil> {
  return satu(k, sql, [params]);
}

function sebagaiJson(l: Langkah): { l: Langkah; ms: number } {
  if (!l.sqlJson || !l.banyak || l.banyak.length < 2) return { l, ms: 0 };
  const t0 = kini();
  const t = teksJsonBaris(l.banyak);
  return { l: t === null ? l : { ...l, sql: l.sqlJson, params: [t], banyak: undefined }, ms: kini() - t0 };
}

/** Several steps in one transaction: all of them or none. */
export async function jalankanTransaksi(k: Koneksi, daftar: Langkah[]): Promise<Hasil[]> {
  let jsonMs = 0;
  const langkah = daftar.map((l) => {
    const j = sebagaiJson(l);
    jsonMs += j.ms;
    return j.l;
  });
  const t0 = profil ? kini() : 0;
  if (profil) ambilProfilVfs();
  await satu(k, 'BEGIN IMMEDIATE', [undefined]);
  try {
    const t1 = profil ? kini() : 0;
    ikatMs = 0;
    const hasil: Hasil[] = [];
    for (const l of langkah) {
      const h = await satu(k, l.sql, l.banyak ?? [l.params], true);
      if (l.wajibAda !== undefined && !h.rows.length) throw new Error(l.wajibAda);
      hasil.push(h);
    }
    const t2 = profil ? kini() : 0;
    await satu(k, 'COMMIT', [undefined]);
    profil?.push({
      langkah: langkah.length,
      baris: daftar.reduce((n, l) => n + (l.banyak?.length ?? 1), 0),
      mulaiMs: t1 - t0,
      ikatMs,
      jalanMs: t2 - t1 - ikatMs,
      commitMs: kini() - t2,
      jsonMs,
      vfs: ambilProfilVfs(),
      pada: performance.timeOrigin + t0,
      usai: performance.timeOrigin + kini(),
    });
    return hasil;
  } catch (e) {
    try {
      await satu(k, 'ROLLBACK', [undefined]);
    } catch {
      /* the failed statement may already have ended the transaction */
    }
    throw e;
  }
}

/** What crosses from the page to the worker. */
export type Pesan =
  | { id: number; op: 'buka'; nama: string; wasmUrl: string; batasKunciMs?: number }
  | { id: number; op: 'sql'; sql: string; params?: Nilai[] }
  | { id: number; op: 'tx'; langkah: Langkah[] }
  | ({ id: number; op: 'cari' } & PermintaanCari)
  | ({ id: number; op: 'saring' } & PermintaanSaring)
  /** Stages a catalogue pull's answer (its bytes, or the answer read) and answers its `TarikanTahap`. */
  | { id: number; op: 'tahap'; isi: unknown }
  | { id: number; op: 'lepasTahap'; tahap: number }
  /** Starts (or ends) keeping each transaction's profile; answers what was kept since the last call. */
  | { id: number; op: 'profil'; aktif: boolean }
  /** The same for each cashier search (`ProfilCari`). */
  | { id: number; op: 'profilCari'; aktif: boolean };

export type Jawaban = { id: number; ok: true; hasil: unknown } | { id: number; ok: false; pesan: string; kode?: number };

export interface PilihanPenangan {
  /**
   * Keep the file lock between reads while busy, and give it up after this many idle milliseconds.
   * On the IndexedDB file system every transaction otherwise takes a Web Lock and reads the file's metadata
   * back from IndexedDB before its first page (about 6-11 ms in Chromium, 50 ms in WebKitGTK), which was
   * most of a scan look-up. Commits still wait for IndexedDB as before; another page of the same origin
   * (a second tab) waits for the lock only while this one is busy.
   */
  lepasKunciSetelahMs?: number;
  /**
   * After a write the lock goes sooner: another page's statement then waits at most this long (a write's
   * lock is kept only through a run of writes, such as the batches of a queue pass, each following the
   * previous one's request). The idle time of reads by default.
   */
  lepasKunciSetelahTulisMs?: number;
  /** Searches within this many milliseconds of a write to the products table run as SQL (`perluSql`). */
  cariTenangMs?: number;
  /** Above this many candidate rows a search looks for the word in all codes at once (`BATAS_GABUNG_KODE` by default). */
  batasGabungKode?: number;
  /** Above this many matches the list's search scans the table (`BATAS_COCOK_SARING` by default). */
  batasCocokSaring?: number;
}

// With at most this many parameter lists a step (`TULISAN_KECIL` statements).
export const BATAS_BARIS_EKSKLUSIF = 250;
const langkahKecil = (l: Langkah) =>
  !l.dariTahap && !l.sqlJson && (l.banyak?.length ?? 1) <= BATAS_BARIS_EKSKLUSIF && (TULISAN_KECIL.test(l.sql) || /^\s*SELECT\b/i.test(l.sql));

/** Serialises the messages of one connection: the async build must never be re-entered. */
export function buatPenanganPesan(
  buka: (nama: string, wasmUrl: string, batasKunciMs?: number) => Promise<Koneksi>,
  pilihan: PilihanPenangan = {},
) {
  let koneksi: Promise<Koneksi> | null = null;
  let rantai: Promise<unknown> = Promise.resolve();
  const cari = new CariProduk(pilihan.cariTenangMs ?? 0, pilihan.batasGabungKode);
  const tahapan = new TahapanKatalog();
  let eksklusif = false;
  let menunggu = 0;
  let pewaktu: ReturnType<typeof setTimeout> | undefined;
  const jeda = pilihan.lepasKunciSetelahMs;
  const jedaTulis = pilihan.lepasKunciSetelahTulisMs ?? jeda;
  let terakhirTulis = false;

  // Queued like any message, so it never runs inside another one; NORMAL takes effect when the next read
  // ends, which the one below is.
  const lepasKunci = () => {
    pewaktu = undefined;
    rantai = rantai.then(async () => {
      if (!eksklusif || menunggu > 0 || !koneksi) return;
      try {
        const k = await koneksi;
        eksklusif = false;
        await jalankanSql(k, 'PRAGMA locking_mode = NORMAL');
        await jalankanSql(k, 'SELECT count(*) FROM sqlite_master');
      } catch {
        /* the next message tries again */
      }
    });
  };

  // Reads and small writes (a queue batch's outcomes and claim, a sale, a setting) run in exclusive mode:
  // otherwise each transaction takes the Web Lock and reads the file's metadata back from IndexedDB, and after
  // it SQLite reads its first page again to know whether its cache still holds (7-8 ms a transaction in
  // Chromium, half of a sale batch's commit). A small write's rollback journal stays in memory and the
  // batch-atomic commit does without it. A large one (a catalogue chunk, an index build) may spill the cache
  // and so write its journal to a file, which exclusive mode would then keep open for every later transaction,
  // each then written twice (2.5 times slower): those run in normal mode, where the journal goes with its
  // transaction. And a request for write-ahead logging must never run in exclusive mode: SQLite would grant it
  // without shared memory and move the database into a log file.
  const aturKunci = async (k: Koneksi, p: Pesan) => {
    const tetap = p.op === 'cari' || p.op === 'saring' || (p.op === 'sql' && (/^\s*SELECT\b/i.test(p.sql) || TULISAN_KECIL.test(p.sql))) || (p.op === 'tx' && p.langkah.every(langkahKecil));
    try {
      if (tetap && !eksklusif) {
        await jalankanSql(k, 'PRAGMA locking_mode = EXCLUSIVE');
        eksklusif = true;
      } else if (!tetap && eksklusif) {
        // The lock goes when the statement that follows ends its transaction.
        eksklusif = false;
        await jalankanSql(k, 'PRAGMA locking_mode = NORMAL');
      }
    } catch {
      /* the statement runs all the same */
    }
  };

  return (p: Pesan): Promise<Jawaban> => {
    // Staging touches no connection; it runs as it arrives (the writes that name it come after its answer).
    if (p.op === 'profil') {
      const kumpulan = profil ?? [];
      profil = p.aktif ? [] : null;
      aturProfilVfs(p.aktif);
      return Promise.resolve({ id: p.id, ok: true, hasil: kumpulan });
    }
    if (p.op === 'profilCari') {
      const kumpulan = profilCari ?? [];
      profilCari = p.aktif ? [] : null;
      return Promise.resolve({ id: p.id, ok: true, hasil: kumpulan });
    }
    if (p.op === 'tahap') {
      try {
        return Promise.resolve({ id: p.id, ok: true, hasil: tahapan.tahap(p.isi) });
      } catch (e) {
        return Promise.resolve({ id: p.id, ok: false, pesan: String((e as Error)?.message ?? e) });
      }
    }
    menunggu++;
    if (pewaktu !== undefined) clearTimeout(pewaktu);
    pewaktu = undefined;
    const kerja = rantai.then(async (): Promise<Jawaban> => {
      try {
        // Released in order, after every write queued before it; no statement runs for it.
        if (p.op === 'lepasTahap') {
          tahapan.lepas(p.tahap);
          if (!tahapan.banyak) cari.tarikanUsai();
          return { id: p.id, ok: true, hasil: null };
        }
        if (jeda !== undefined && p.op !== 'buka' && koneksi) await aturKunci(await koneksi, p);
        terakhirTulis = p.op === 'tx' || (p.op === 'sql' && TULISAN_KECIL.test(p.sql));
        if (p.op === 'buka') {
          koneksi ??= buka(p.nama, p.wasmUrl, p.batasKunciMs);
          try {
            await koneksi;
          } catch (e) {
            koneksi = null;
            throw e;
          }
          return { id: p.id, ok: true, hasil: null };
        }
        if (!koneksi) throw new Error('Database lokal belum dibuka');
        const k = await koneksi;
        if (p.op === 'cari') return { id: p.id, ok: true, hasil: await cariProduk(k, cari, p) };
        if (p.op === 'saring') return { id: p.id, ok: true, hasil: await saringProduk(k, cari, p, pilihan.batasCocokSaring ?? BATAS_COCOK_SARING) };

        // Dropped before the write runs, whatever its outcome: the next search reads the table again.
        if (p.op === 'sql' ? mengubahProduk(p.sql) : p.langkah.some((l) => mengubahProduk(l.sql))) cari.lupakan();
        const hasil =
          p.op === 'sql'
            ? await jalankanSql(k, p.sql, p.params)
            : await jalankanTransaksi(
                k,
                p.langkah.map((l) => (l.dariTahap ? { ...l, banyak: tahapan.baris(l.dariTahap) } : l)),
              );
        return { id: p.id, ok: true, hasil };
      } catch (e) {
        const err = e as { message?: unknown; code?: unknown };
        return {
          id: p.id,
          ok: false,
          pesan: typeof err?.message === 'string' ? err.message : String(e),
          ...(typeof err?.code === 'number' ? { kode: err.code } : {}),
        };
      }
    });
    rantai = kerja;
    void kerja.then(() => {
      menunggu--;
      if (jeda !== undefined && menunggu === 0 && eksklusif && pewaktu === undefined) pewaktu = setTimeout(lepasKunci, terakhirTulis ? jedaTulis : jeda);
    });
    return kerja;
  };
}

// Above this many matches the list's search scans the table instead: looking up each match by its row id
// then costs as much as reading the table once.
export const BATAS_COCOK_SARING = 10_000;

/**
 * The product list's search: the matches found in the in-memory copy, then its query over those rows only
 * (every other condition, the order and the count stay SQL's). A scan with three LIKE patterns a row cost
 * 40-160 ms at 50,000 products in WebKitGTK.
 */
async function saringProduk(k: Koneksi, cari: CariProduk, p: PermintaanSaring, batas: number): Promise<Hasil> {
  cari.periksaVersi(Number((await jalankanSql(k, 'PRAGMA data_version')).rows[0]?.data_version ?? 0));
  if (cari.perluSql()) return jalankanSql(k, p.pindai.sql, p.pindai.params);
  const id = await cari.cocok(async (sql) => (await jalankanSql(k, sql)).rows, p.w);
  if (id.length > batas) return jalankanSql(k, p.pindai.sql, p.pindai.params);
  return jalankanSql(k, p.sql, [JSON.stringify(id), ...p.params]);
}

/**
 * The rows of a search's page, found by their row ids (`?1`, a JSON array in the ranking's order), each with
 * its place in that array first: the ids lead the join and each product is one look-up by its row id. The
 * rows are put in order by that place, so the statement needs no sort; a row gone meanwhile drops out, as it
 * always did.
 */
export const SQL_BARIS_CARI = 'SELECT j.key AS urutan_cari, p.* FROM json_each(?1) AS j CROSS JOIN products AS p ON p.rowid = j.value';

/**
 * A search page's rows in the ranking's order, with their scores: each row built once, the table's columns
 * and then `match_score`, as `SELECT *, … AS match_score` names them.
 */
async function bacaBarisCari(k: Koneksi, urut: readonly { rowid: number; skor: number }[]): Promise<Baris[]> {
  const { sqlite3 } = k;
  const stmt = await siapkan(k, SQL_BARIS_CARI);
  const tempat: (Baris | undefined)[] = new Array(urut.length);
  try {
    sqlite3.clear_bindings(stmt);
    sqlite3.bind_collection(stmt, [JSON.stringify(urut.map((u) => u.rowid))]);
    let kolom: string[] | null = null;
    while ((await sqlite3.step(stmt)) === SQLITE_ROW) {
      kolom ??= sqlite3.column_names(stmt) as string[];
      const nilai = sqlite3.row(stmt) as Nilai[];
      const ke = Number(nilai[0]);
      const b: Baris = {};
      for (let i = 1; i < kolom.length; i++) b[kolom[i]!] = nilai[i] ?? null;
      b.match_score = urut[ke]!.skor;
      tempat[ke] = b;
    }
  } finally {
    try {
      await sqlite3.reset(stmt);
    } catch {
      /* the step's own error is the one thrown */
    }
  }
  const hasil: Baris[] = [];
  for (const b of tempat) if (b) hasil.push(b);
  return hasil;
}

/** Where a search's time went in the worker, kept while the benchmarks ask for it (`op: 'profilCari'`). */
export interface ProfilCari {
  /** The change counter read. */
  versiMs: number;
  /** Ranking in the copy (reading the copy first when it was dropped). */
  pilihMs: number;
  /** The page's rows read from SQLite. */
  bacaMs: number;
  baris: number;
  limit: number;
  offset: number;
  /** Answered by the SQL form (right after a write). */
  sql: boolean;
}
let profilCari: ProfilCari[] | null = null;

/** The cashier search: ranked in memory, then the rows of the requested page read whole, with their score. */
async function cariProduk(k: Koneksi, cari: CariProduk, p: PermintaanCari): Promise<Hasil> {
  const t0 = profilCari ? kini() : 0;
  cari.periksaVersi(Number((await jalankanSql(k, 'PRAGMA data_version')).rows[0]?.data_version ?? 0));
  const t1 = profilCari ? kini() : 0;
  if (cari.perluSql()) {
    const { sql, params } = sqlCariProduk(p);
    const h = await jalankanSql(k, sql, params);
    profilCari?.push({ versiMs: t1 - t0, pilihMs: 0, bacaMs: kini() - t1, baris: h.rows.length, limit: p.limit, offset: p.offset, sql: true });
    return h;
  }
  const urut = await cari.cari(async (sql) => (await jalankanSql(k, sql)).rows, p);
  const t2 = profilCari ? kini() : 0;
  const rows = urut.length ? await bacaBarisCari(k, urut) : [];
  profilCari?.push({ versiMs: t1 - t0, pilihMs: t2 - t1, bacaMs: kini() - t2, baris: rows.length, limit: p.limit, offset: p.offset, sql: false });
  return { rows, changes: 0 };
}
