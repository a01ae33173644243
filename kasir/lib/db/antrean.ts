// The four offline queue tables: inserts, due rows, history lists, status changes, server tombstones, pruning.
import { transactionTotalFromJson } from '../qty/totalTransaksi';
import { jam } from '../jam';
import type { Langkah, Nilai } from './pelaksana';
import { antre, antreTulis, potong, semua, tanda, type PenjagaTulis } from './inti';
import { GalatSql } from './saluran';
import { teksJsonBaris } from './teksJson';
import { META_PANGKAS_TERAKHIR, bacaMeta } from './meta';
import { QUEUE_TABLES, type TabelAntrean } from './skema';
import { SYARAT_DIKIRIM_PUTARAN, SYARAT_KLAIM_MANUAL, SYARAT_KLAIM_PUTARAN, waktuSyarat } from './syaratAntrean';
export { SEWA_KLAIM_MS, TUNDA_TERPANJANG_MS } from './syaratAntrean';

export type StatusAntrean = 'PENDING' | 'SYNCING' | 'SYNCED' | 'FAILED' | 'DEAD';

export const UMUR_SIMPAN_SYNCED_HARI = 90;
export const JEDA_PANGKAS_MS = 86_400_000;

export interface BarisAntrean {
  id: string;
  data: string;
  status: StatusAntrean;
  created_at: string;
  synced_at: string | null;
  error: string | null;
  retry_count: number;
  next_attempt_at: string | null;
}
export interface BarisTransaksi extends BarisAntrean {
  nota: string;
  server_nota: string | null;
}
export interface BarisLayanan extends BarisAntrean {
  server_nota: string | null;
}
export interface BarisSalesTx extends BarisAntrean {
  nota: string | null;
  /** The salesman whose session alone may send it; null on rows of older versions. */
  user_id?: string | null;
  user_nama?: string | null;
}
export interface BarisTulis extends BarisAntrean {
  jenis: string;
  hasil: string | null;
}

const kini = () => new Date().toISOString();
const json = (v: unknown) => (typeof v === 'string' ? v : JSON.stringify(v));

// ---- inserts ----

export function insertPendingTransaction(id: string, nota: string, payload: unknown, createdAt?: string): Promise<void> {
  return antre(async (db) => {
    await db.sql('INSERT INTO pending_transactions (id, nota, data, status, created_at) VALUES (?, ?, ?, ?, ?)', [
      id,
      nota,
      json(payload),
      'PENDING',
      createdAt ?? kini(),
    ]);
  });
}

function sisip(tabel: TabelAntrean, id: string, payload: unknown, createdAt?: string) {
  return antre(async (db) => {
    await db.sql(`INSERT INTO ${tabel} (id, data, status, created_at) VALUES (?, ?, 'PENDING', ?)`, [id, json(payload), createdAt ?? kini()]);
  });
}
export const insertPendingService = (id: string, payload: unknown, createdAt?: string) => sisip('pending_layanan', id, payload, createdAt);

/**
 * Queues a new service sale under a key made from the last one this device used (kept in `sync_meta` under
 * `metaKunci` as milliseconds), and keeps the new key's, in one turn of the database queue and one
 * transaction: the cashier's sale waits behind a background pass's statement once, not three times, and no
 * key is kept for a sale that was not written. Answers the row as written.
 */
export function insertPendingServiceBaru(
  metaKunci: string,
  kunci: (terakhirMs: number | null) => string,
  payload: (id: string) => unknown,
): Promise<BarisLayanan> {
  return antre(async (db) => {
    const lalu = Number(await bacaMeta(db, metaKunci));
    const id = kunci(Number.isFinite(lalu) && lalu > 0 ? lalu : null);
    const [tulis] = await db.tx([
      {
        sql: "INSERT INTO pending_layanan (id, data, status, created_at) VALUES (?, ?, 'PENDING', ?) RETURNING *",
        params: [id, json(payload(id)), kini()],
      },
      { sql: 'INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)', params: [metaKunci, id.replace(/^layanan-/, '')] },
    ]);
    return tulis!.rows[0] as unknown as BarisLayanan;
  });
}
export function insertPendingSalesTx(id: string, payload: unknown, createdAt?: string, pemilik?: { id: string; nama: string } | null): Promise<void> {
  if (!pemilik) return sisip('pending_sales_tx', id, payload, createdAt);
  return antre(async (db) => {
    await db.sql("INSERT INTO pending_sales_tx (id, data, status, created_at, user_id, user_nama) VALUES (?, ?, 'PENDING', ?, ?, ?)", [
      id,
      json(payload),
      createdAt ?? kini(),
      pemilik.id,
      pemilik.nama,
    ]);
  });
}
export function insertPendingTulis(id: string, jenis: string, payload: unknown): Promise<void> {
  return antre(async (db) => {
    await db.sql("INSERT INTO pending_tulis (id, jenis, data, status, created_at) VALUES (?, ?, ?, 'PENDING', ?)", [id, jenis, json(payload), kini()]);
  });
}

// ---- due rows ----

function jatuhTempo<T>(tabel: TabelAntrean): Promise<T[]> {
  return antre((db) =>
    semua<T>(db, `SELECT * FROM ${tabel} WHERE ${SYARAT_DIKIRIM_PUTARAN} ORDER BY created_at ASC`, waktuSyarat()),
  );
}
export const getPendingTransactions = () => jatuhTempo<BarisTransaksi>('pending_transactions');
export const getPendingServiceQueue = () => jatuhTempo<BarisLayanan>('pending_layanan');
/**
 * The ids of the service sales due, oldest first: a pass sends them one at a time and reads each row as it
 * claims it, so a long queue is not carried out of the database whole on every pass.
 */
export const getPendingServiceIds = () => idJatuhTempo('pending_layanan');
/**
 * The ids of the counter sales due, oldest first: a pass claims them a batch at a time, and the claim answers
 * each batch's rows; reading every due row whole first carried the payloads of the whole queue out of the
 * database for their ids alone.
 */
export const getPendingTransactionIds = () => idJatuhTempo('pending_transactions');
function idJatuhTempo(tabel: TabelAntrean): Promise<{ id: string }[]> {
  return antre((db) => semua<{ id: string }>(db, `SELECT id FROM ${tabel} WHERE ${SYARAT_DIKIRIM_PUTARAN} ORDER BY created_at ASC`, waktuSyarat()));
}
export const getPendingSalesTxQueue = () => jatuhTempo<BarisSalesTx>('pending_sales_tx');
export const getPendingTulisQueue = () => jatuhTempo<BarisTulis>('pending_tulis');

// ---- history lists ----

export interface SaringRiwayat {
  status?: StatusAntrean | null;
  start?: string | null;
  end?: string | null;
  search?: string | null;
  sort?: 'oldest' | 'newest' | string | null;
  limit?: number;
}

function riwayat<T>(tabel: 'pending_transactions' | 'pending_layanan', f: SaringRiwayat = {}): Promise<T[]> {
  const arah = f.sort === 'oldest' ? 'ASC' : 'DESC';
  const syarat: string[] = [];
  const params: Nilai[] = [];
  if (f.status) {
    params.push(f.status);
    syarat.push(`status = ?${params.length}`);
  }
  if (f.start) {
    params.push(f.start);
    syarat.push(`substr(created_at, 1, 10) >= ?${params.length}`);
  }
  if (f.end) {
    params.push(f.end);
    syarat.push(`substr(created_at, 1, 10) <= ?${params.length}`);
  }
  const w = (f.search ?? '').trim();
  if (w) {
    params.push(w);
    const i = params.length;
    syarat.push(
      tabel === 'pending_transactions'
        ? `(instr(nota, ?${i}) > 0 OR instr(coalesce(server_nota, ''), ?${i}) > 0)`
        : `instr(data, ?${i}) > 0`,
    );
  }
  params.push(f.limit ?? 100);
  const denganMati = !f.status || f.status === 'DEAD';
  const sql = `SELECT * FROM ${tabel} WHERE id IN (
      SELECT id FROM ${tabel} ${syarat.length ? 'WHERE ' + syarat.join(' AND ') : ''} ORDER BY created_at ${arah} LIMIT ?${params.length})
    ${denganMati ? "OR status = 'DEAD'" : ''}
    ORDER BY created_at ${arah}`;
  return antre((db) => semua<T>(db, sql, params));
}
export const getAllTransactions = (f?: SaringRiwayat) => riwayat<BarisTransaksi>('pending_transactions', f);
export const getAllService = (f?: SaringRiwayat) => riwayat<BarisLayanan>('pending_layanan', f);

export function getAllSalesTx(limit = 100): Promise<BarisSalesTx[]> {
  return antre((db) =>
    semua<BarisSalesTx>(
      db,
      `SELECT * FROM pending_sales_tx WHERE id IN (SELECT id FROM pending_sales_tx ORDER BY created_at DESC LIMIT ?) OR status = 'DEAD' ORDER BY created_at DESC`,
      [limit],
    ),
  );
}

export function getTulisBelumBeres(jenis: readonly string[]): Promise<BarisTulis[]> {
  if (!jenis.length) return Promise.resolve([]);
  return antre((db) =>
    semua<BarisTulis>(db, `SELECT * FROM pending_tulis WHERE jenis IN (${tanda(jenis.length)}) AND status <> 'SYNCED' ORDER BY created_at DESC`, [...jenis]),
  );
}

// ---- one row ----

function satuBaris<T>(tabel: TabelAntrean, id: string): Promise<T | null> {
  return antre(async (db) => (await semua<T>(db, `SELECT * FROM ${tabel} WHERE id = ?`, [id]))[0] ?? null);
}
export const getTransactionById = (id: string) => satuBaris<BarisTransaksi>('pending_transactions', id);
export const getServiceById = (id: string) => satuBaris<BarisLayanan>('pending_layanan', id);
export const getSalesTxById = (id: string) => satuBaris<BarisSalesTx>('pending_sales_tx', id);
export const getTulisById = (id: string) => satuBaris<BarisTulis>('pending_tulis', id);

// ---- status ----

/**
 * The condition "already sent" of the look-ups by sale number. The unary plus keeps SQLite from answering it
 * through the status index: without statistics (this database never gathers any) the planner takes
 * `status = 'SYNCED'` for a narrow condition and reads every sent sale, weeks of them, instead of the one
 * or two rows the indexes of both numbers lead to.
 */
const HANYA_TERKIRIM = "+status = 'SYNCED'";

export interface OpsiStatus {
  nextAttemptAt?: string | null;
  bumpRetry?: boolean;
}

function langkahStatus(
  tabel: TabelAntrean,
  kolomServer: 'server_nota' | 'nota' | 'hasil',
  id: string,
  status: StatusAntrean,
  error: string | null | undefined,
  nomorServer: string | null | undefined,
  o: OpsiStatus = {},
  klaim?: string,
): Langkah[] {
  const nomor = nomorServer === undefined || nomorServer === null || nomorServer === '' ? null : String(nomorServer);
  // The outcome of a claimed send: an acceptance is true whatever happened to the row meanwhile (another
  // page may have sent it too: the server recorded it once), so it lands unless the row is already SYNCED; a
  // failure lands only on the row still held by this very claim, so it never undoes a success or another
  // page's send.
  const syarat =
    klaim === undefined ? '' : status === 'SYNCED' ? ` AND status <> 'SYNCED'` : ` AND status = 'SYNCING' AND next_attempt_at = ?`;
  const langkah: Langkah[] = [
    {
      sql: `UPDATE ${tabel} SET status = ?, synced_at = ?, error = ?, next_attempt_at = ?, retry_count = retry_count + ?,
              ${kolomServer} = coalesce(?, ${kolomServer}) WHERE id = ?${syarat}`,
      params: [
        status,
        status === 'SYNCED' ? kini() : null,
        error ?? null,
        o.nextAttemptAt ?? null,
        o.bumpRetry ? 1 : 0,
        nomor,
        id,
        ...(klaim !== undefined && status !== 'SYNCED' ? [klaim] : []),
      ],
    },
  ];
  if (tabel === 'pending_transactions' && status === 'SYNCED' && nomor !== null) {
    // An older local copy of the same sale, already sent, goes.
    langkah.push({
      sql: `DELETE FROM pending_transactions WHERE ${HANYA_TERKIRIM} AND id <> ? AND (nota = ? OR server_nota = ?)`,
      params: [id, nomor, nomor],
    });
  }
  return langkah;
}

function ubahStatus(
  tabel: TabelAntrean,
  kolomServer: 'server_nota' | 'nota' | 'hasil',
  id: string,
  status: StatusAntrean,
  error: string | null | undefined,
  nomorServer: string | null | undefined,
  o: OpsiStatus = {},
): Promise<void> {
  const langkah = langkahStatus(tabel, kolomServer, id, status, error, nomorServer, o);
  return antre(async (db) => {
    await db.tx(langkah);
  });
}

export interface UbahStatusTransaksi {
  id: string;
  status: StatusAntrean;
  error?: string | null;
  serverNota?: string | null;
  o?: OpsiStatus;
}

/** Several counter-sale status changes in one transaction (a batch's marks and results). */
export function updateTransactionStatuses(daftar: readonly UbahStatusTransaksi[]): Promise<void> {
  if (!daftar.length) return Promise.resolve();
  const langkah = daftar.flatMap((u) => langkahStatus('pending_transactions', 'server_nota', u.id, u.status, u.error, u.serverNota, u.o));
  return antre(async (db) => {
    await db.tx(langkah);
  });
}

// ---- claimed sends ----

const KOLOM_SERVER: Record<TabelAntrean, 'server_nota' | 'nota' | 'hasil'> = {
  pending_transactions: 'server_nota',
  pending_layanan: 'server_nota',
  pending_sales_tx: 'nota',
  pending_tulis: 'hasil',
};

export type CaraKlaim = 'putaran' | 'manual';

/**
 * Takes rows for sending in one conditional statement: only those that are still due (`putaran`, a pass of
 * the synchronisation) or still unsent and not being sent (`manual`, a retry by hand) become SYNCING, under a
 * claim that ends `SEWA_KLAIM_MS` from now. Answers the rows taken, as they are now, oldest first, and the
 * claim's end, which `tulisHasilKlaim` needs: whatever was not taken is being sent elsewhere or is done.
 */
export function klaimAntrean<T extends BarisAntrean>(
  tabel: TabelAntrean,
  ids: readonly string[],
  cara: CaraKlaim,
  now = jam(),
): Promise<{ rows: T[]; klaim: string }> {
  const k = langkahKlaim(tabel, ids, cara, now);
  if (!k.langkah) return Promise.resolve({ rows: [], klaim: k.klaim });
  const { sql, params } = k.langkah;
  return antre(async (db) => ({ rows: urutDibuat(await semua<T>(db, sql, params)), klaim: k.klaim }));
}

function langkahKlaim(tabel: TabelAntrean, ids: readonly string[], cara: CaraKlaim, now: number): { langkah: Langkah | null; klaim: string } {
  const [kini_, tunda, sewa] = waktuSyarat(now);
  if (!ids.length) return { langkah: null, klaim: sewa };
  const syarat = cara === 'putaran' ? SYARAT_KLAIM_PUTARAN : SYARAT_KLAIM_MANUAL;
  return {
    langkah: {
      sql: `UPDATE ${tabel} SET status = 'SYNCING', next_attempt_at = ?3 WHERE id IN (SELECT value FROM json_each(?4)) AND ${syarat} RETURNING *`,
      params: [kini_, tunda, sewa, JSON.stringify(ids)],
    },
    klaim: sewa,
  };
}

function urutDibuat<T extends { created_at: string }>(rows: T[]): T[] {
  return rows.sort((a, b) => (a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : 0));
}

export interface HasilKirim {
  id: string;
  status: StatusAntrean;
  error?: string | null;
  /** The server's receipt number or code (`server_nota`, `nota` of field sales, `hasil` of writes). */
  nomor?: string | null;
  o?: OpsiStatus;
}

/**
 * A batch's outcomes and the claim of the next batch's rows (as `klaimAntrean` takes them), in one transaction:
 * a long queue goes out in one commit per batch instead of two.
 */
export function tulisHasilLaluKlaim<T extends BarisAntrean>(
  tabel: TabelAntrean,
  klaim: string,
  daftar: readonly HasilKirim[],
  idsBerikut: readonly string[],
  cara: CaraKlaim,
  now = jam(),
): Promise<{ rows: T[]; klaim: string }> {
  const k = langkahKlaim(tabel, idsBerikut, cara, now);
  const hasil = langkahHasilKlaim(tabel, klaim, daftar);
  if (!k.langkah) return tulisHasilKlaim(tabel, klaim, daftar).then(() => ({ rows: [], klaim: k.klaim }));
  return antre(async (db) => {
    const semuaHasil = await db.tx([...hasil, k.langkah!]);
    return { rows: urutDibuat(semuaHasil.at(-1)!.rows as unknown as T[]), klaim: k.klaim };
  });
}

/** Writes the outcomes of one claim's sends in one transaction; see `langkahStatus` for which ones land. */
export function tulisHasilKlaim(tabel: TabelAntrean, klaim: string, daftar: readonly HasilKirim[]): Promise<void> {
  if (!daftar.length) return Promise.resolve();
  const langkah = langkahHasilKlaim(tabel, klaim, daftar);
  return antre(async (db) => {
    await db.tx(langkah);
  });
}

/**
 * The statements of a claim's outcomes: for several, one UPDATE over all of them (and for accepted counter
 * sales one DELETE of the older sent copies) with the outcomes as one JSON text, instead of one or two
 * statements a row (each prepared, bound and stepped on its own: most of a batch's statement time). They
 * leave the table exactly as the row-by-row statements of `langkahStatus`, run in the list's order, do
 * (`satuSatu` gives those). Each row's UPDATE depends only on that row, so their order does not matter; a
 * DELETE, run row by row, saw the rows sent before it as sent and those after it not yet: the one DELETE
 * runs first, on the rows as they were, and takes from the rows of this list only those an earlier
 * acceptance would have made sent.
 */
export function langkahHasilKlaim(tabel: TabelAntrean, klaim: string, daftar: readonly HasilKirim[], satuSatu = false): Langkah[] {
  const kolomServer = KOLOM_SERVER[tabel];
  const perBaris = () => daftar.flatMap((h) => langkahStatus(tabel, kolomServer, h.id, h.status, h.error, h.nomor, h.o, klaim));
  if (satuSatu || daftar.length < 2 || new Set(daftar.map((h) => h.id)).size !== daftar.length) return perBaris();
  const baris: Nilai[][] = daftar.map((h) => {
    const nomor = h.nomor === undefined || h.nomor === null || h.nomor === '' ? null : String(h.nomor);
    return [h.id, h.status, h.status === 'SYNCED' ? kini() : null, h.error ?? null, h.o?.nextAttemptAt ?? null, h.o?.bumpRetry ? 1 : 0, nomor];
  });
  const teks = teksJsonBaris(baris);
  if (teks === null) return perBaris();
  const langkah: Langkah[] = [];
  if (tabel === 'pending_transactions' && baris.some((b) => b[1] === 'SYNCED' && b[6] !== null)) {
    // o: the outcomes in their order (k); j: an acceptance with the server's number; p: a row it removes (not
    // itself): one sent before this list, or one made sent by an acceptance earlier in it (i), whose number
    // then is i's own if i has one. The second part is joined in the order written (CROSS JOIN): the rows of
    // j's number first, by their indexes, then the outcomes among those of this list; left to itself the
    // planner looked up a row by id for every pair of acceptances (625 for a batch of 25, most of the
    // statement's time).
    langkah.push({
      sql: `DELETE FROM pending_transactions WHERE rowid IN (
          WITH o AS MATERIALIZED (SELECT key AS k, value->>0 AS id, value->>1 AS st, value->>6 AS nomor FROM jsonb_each(?1)),
            j AS MATERIALIZED (SELECT k, id, nomor FROM o WHERE st = 'SYNCED' AND nomor IS NOT NULL)
          SELECT p.rowid FROM j JOIN pending_transactions p ON (p.nota = j.nomor OR p.server_nota = j.nomor)
            WHERE p.id <> j.id AND ${HANYA_TERKIRIM}
          UNION ALL
          SELECT p.rowid FROM j CROSS JOIN pending_transactions p ON (p.nota = j.nomor OR p.server_nota = j.nomor) CROSS JOIN o i ON i.id = p.id
            WHERE i.k < j.k AND i.st = 'SYNCED' AND p.id <> j.id AND p.status <> 'SYNCED' AND (p.nota = j.nomor OR i.nomor IS NULL)
          UNION ALL
          SELECT p.rowid FROM j JOIN o i ON i.k < j.k AND i.st = 'SYNCED' AND i.nomor = j.nomor JOIN pending_transactions p ON p.id = i.id
            WHERE p.id <> j.id AND p.status <> 'SYNCED')`,
      params: [teks],
    });
  }
  langkah.push({
    sql: `UPDATE ${tabel} SET status = j.value->>1, synced_at = j.value->>2, error = j.value->>3, next_attempt_at = j.value->>4,
            retry_count = retry_count + (j.value->>5), ${kolomServer} = coalesce(j.value->>6, ${kolomServer})
          FROM jsonb_each(?1) j
          WHERE ${tabel}.id = j.value->>0
            AND CASE WHEN j.value->>1 = 'SYNCED' THEN ${tabel}.status <> 'SYNCED' ELSE ${tabel}.status = 'SYNCING' AND ${tabel}.next_attempt_at = ?2 END`,
    params: [teks, klaim],
  });
  return langkah;
}

export const updateTransactionStatus = (id: string, status: StatusAntrean, error?: string | null, serverNota?: string | null, o?: OpsiStatus) =>
  ubahStatus('pending_transactions', 'server_nota', id, status, error, serverNota, o);
export const updateServiceStatus = (id: string, status: StatusAntrean, error?: string | null, serverNota?: string | null, o?: OpsiStatus) =>
  ubahStatus('pending_layanan', 'server_nota', id, status, error, serverNota, o);
export const updateSalesTxStatus = (id: string, status: StatusAntrean, o: OpsiStatus & { error?: string | null; nota?: string | null } = {}) =>
  ubahStatus('pending_sales_tx', 'nota', id, status, o.error, o.nota, o);
export const updateTulisStatus = (id: string, status: StatusAntrean, error?: string | null, o: OpsiStatus & { hasil?: string | null } = {}) =>
  ubahStatus('pending_tulis', 'hasil', id, status, error, o.hasil, o);

// ---- counts ----

async function hitung(sql: string, params?: Nilai[]): Promise<number> {
  return antre(async (db) => Number((await semua<{ n: number }>(db, sql, params))[0]?.n ?? 0));
}

export const getPendingCount = () =>
  hitung(`SELECT (SELECT count(*) FROM pending_transactions WHERE status IN ('PENDING','FAILED'))
               + (SELECT count(*) FROM pending_layanan WHERE status IN ('PENDING','FAILED')) AS n`);
export const getPendingSalesTxCount = () => hitung(`SELECT count(*) AS n FROM pending_sales_tx WHERE status IN ('PENDING','FAILED')`);
export const getPendingTulisCount = () => hitung(`SELECT count(*) AS n FROM pending_tulis WHERE status IN ('PENDING','FAILED')`);
/**
 * Every time a waiting row of any queue is due again (ISO times, each once, earliest first): a failed row's
 * wait, or the end of the claim of a send a reload cut short. Waits are kept with the rows, their timers only
 * in the page: a page that starts afresh (a reload during an outage) reads them from here.
 */
export function getWaktuUlangSemua(): Promise<string[]> {
  return antre(async (db) => {
    const r = await semua<{ t: string }>(
      db,
      `SELECT DISTINCT t FROM (${QUEUE_TABLES.map((t) => `SELECT next_attempt_at AS t FROM ${t} WHERE status IN ('FAILED', 'SYNCING') AND next_attempt_at IS NOT NULL`).join(' UNION ALL ')}) ORDER BY t`,
    );
    return r.map((x) => x.t);
  });
}

export const getUnsentQueueCount = () =>
  hitung(`SELECT ${QUEUE_TABLES.map((t) => `(SELECT count(*) FROM ${t} WHERE status <> 'SYNCED')`).join(' + ')} AS n`);

export function getDeadCounts(): Promise<{ pos: number; layanan: number; sales: number }> {
  return antre(async (db) => {
    const r = (
      await semua<{ pos: number; layanan: number; sales: number }>(
        db,
        `SELECT (SELECT count(*) FROM pending_transactions WHERE status = 'DEAD') AS pos,
                (SELECT count(*) FROM pending_layanan WHERE status = 'DEAD') AS layanan,
                (SELECT count(*) FROM pending_sales_tx WHERE status = 'DEAD') AS sales`,
      )
    )[0]!;
    return { pos: Number(r.pos), layanan: Number(r.layanan), sales: Number(r.sales) };
  });
}

export function getTodayStats(now: Date = new Date()): Promise<{ count: number; total: number }> {
  const tengahMalam = new Date(now.getFullYear(), now.getMonth(), now.getDate()).toISOString();
  return antre(async (db) => {
    const rows = await semua<{ data: string }>(db, 'SELECT data FROM pending_transactions WHERE created_at >= ?', [tengahMalam]);
    let total = 0;
    for (const r of rows) {
      try {
        total += transactionTotalFromJson(r.data);
      } catch {
        /* an unreadable payload adds nothing */
      }
    }
    return { count: rows.length, total };
  });
}

// Read when a sale is numbered and again inside the transaction that queues it. The range lets SQLite read
// only this prefix's numbers from the number index, not every sale kept (months of them); the prefix test
// stays the exact condition. Every number of the prefix sorts below the prefix followed by the highest code
// point, which no sale number holds.
const SQL_NOTA_LOKAL = `SELECT nota FROM pending_transactions
  WHERE nota >= ?1 AND nota < ?1 || char(1114111) AND substr(nota, 1, length(?1)) = ?1
  ORDER BY length(nota) DESC, nota DESC LIMIT 1`;

export function getNotaLokalTerakhir(awalan: string): Promise<string | null> {
  return antre(async (db) => (await semua<{ nota: string }>(db, SQL_NOTA_LOKAL, [awalan]))[0]?.nota ?? null);
}

/** What the next sale number of a prefix is made from: the server's last number and the highest queued one. */
export interface DasarNota {
  awalan: string;
  terakhir: string | null;
  lokal: string | null;
}

const SQL_NOTA_TERAKHIR = "SELECT value FROM sync_meta WHERE key = 'last_nota'";

/** Both numbers in one read. */
export function bacaDasarNota(awalan: string): Promise<DasarNota> {
  return antre(async (db) => {
    const r = (await db.sql(`SELECT (${SQL_NOTA_TERAKHIR}) AS terakhir, (${SQL_NOTA_LOKAL}) AS lokal`, [awalan])).rows[0];
    return { awalan, terakhir: (r?.terakhir as string | null) ?? null, lokal: (r?.lokal as string | null) ?? null };
  });
}

export const PESAN_NOTA_BASI = 'Nomor nota terakhir sudah berubah sejak dibaca; nota disusun ulang.';

/** The numbers a sale was numbered from are no longer the stored ones; nothing was written. */
export class NotaBasi extends Error {
  override name = 'NotaBasi';
}

/**
 * Queues a counter sale and records its number as the last one, in one transaction, and only while the
 * numbers it was made from (`dasar`, perhaps read well before) are still the stored ones: a catalogue pull
 * or another tab may have moved them since. Then `NotaBasi`, and neither the row nor the number is written.
 */
export function simpanPenjualan(
  dasar: DasarNota,
  jual: { id: string; nota: string; payload: unknown; createdAt: string },
): Promise<void> {
  return antre(async (db) => {
    try {
      await db.tx([
        {
          sql: `SELECT 1 WHERE (${SQL_NOTA_TERAKHIR}) IS ?2 AND (${SQL_NOTA_LOKAL}) IS ?3`,
          params: [dasar.awalan, dasar.terakhir, dasar.lokal],
          wajibAda: PESAN_NOTA_BASI,
        },
        {
          sql: "INSERT INTO pending_transactions (id, nota, data, status, created_at) VALUES (?, ?, ?, 'PENDING', ?)",
          params: [jual.id, jual.nota, json(jual.payload), jual.createdAt],
        },
        // Updated in place: a replace deletes the row and inserts it anew under a new row id, which also
        // rewrites the key's index page (one more page in the sale's commit).
        {
          sql: "INSERT INTO sync_meta (key, value) VALUES ('last_nota', ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
          params: [jual.nota],
        },
      ]);
    } catch (e) {
      if (e instanceof GalatSql && e.message === PESAN_NOTA_BASI) throw new NotaBasi(e.message);
      throw e;
    }
  });
}

// ---- drop a DEAD row ----

function buangMati(tabel: TabelAntrean, id: string): Promise<boolean> {
  return antre(async (db) => (await db.sql(`DELETE FROM ${tabel} WHERE id = ? AND status = 'DEAD'`, [id])).changes > 0);
}
export const buangTransaksiMati = (id: string) => buangMati('pending_transactions', id);
export const buangTulisMati = (id: string) => buangMati('pending_tulis', id);

// ---- tombstones from the server: only rows already SYNCED ----

export function hapusTransaksiTersinkron(notas: readonly string[], penjaga?: PenjagaTulis): Promise<number> {
  if (!notas.length) return Promise.resolve(0);
  const langkah = potong(notas, 250).map((b) => ({
    sql: `DELETE FROM pending_transactions WHERE ${HANYA_TERKIRIM} AND (nota IN (${tanda(b.length)}) OR server_nota IN (${tanda(b.length)}))`,
    params: [...b, ...b],
  }));
  return antreTulis(penjaga, langkah).then((h) => h.reduce((a, x) => a + x.changes, 0));
}

export function hapusTransaksiTersinkronSebelum(daftar: readonly { nota: string; deletedAt: string }[], penjaga?: PenjagaTulis): Promise<number> {
  if (!daftar.length) return Promise.resolve(0);
  return antreTulis(penjaga, [
    {
      // Compared as times: the server may write its offset differently from the device.
      sql: `DELETE FROM pending_transactions WHERE ${HANYA_TERKIRIM} AND (nota = ?1 OR server_nota = ?1) AND julianday(created_at) < julianday(?2)`,
      banyak: daftar.map((d) => [String(d.nota), String(d.deletedAt)]),
    },
  ]).then((h) => h[0]!.changes);
}

export function hapusLayananTersinkron(ids: readonly string[], penjaga?: PenjagaTulis): Promise<number> {
  if (!ids.length) return Promise.resolve(0);
  const langkah = potong(ids, 250).map((b) => ({
    sql: `DELETE FROM pending_layanan WHERE status = 'SYNCED' AND id IN (${tanda(b.length)})`,
    params: [...b],
  }));
  return antreTulis(penjaga, langkah).then((h) => h.reduce((a, x) => a + x.changes, 0));
}

// ---- pruning ----

export function pangkasAntreanTersinkron(now: Date = new Date()): Promise<number> {
  return antre(async (db) => {
    const terakhir = Date.parse((await bacaMeta(db, META_PANGKAS_TERAKHIR)) ?? '');
    // A stamp ahead of now was written while the clock ran ahead: it must not hold pruning off until then.
    if (Number.isFinite(terakhir) && terakhir <= now.getTime() && now.getTime() - terakhir < JEDA_PANGKAS_MS) return 0;
    const batas = new Date(now.getTime() - UMUR_SIMPAN_SYNCED_HARI * 86_400_000).toISOString();
    const hasil = await db.tx([
      ...QUEUE_TABLES.map((t) => ({
        sql: `DELETE FROM ${t} WHERE status = 'SYNCED' AND created_at < ?1 AND coalesce(synced_at, created_at) < ?1`,
        params: [batas],
      })),
      { sql: 'INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)', params: [META_PANGKAS_TERAKHIR, now.toISOString()] },
    ]);
    return hasil.slice(0, QUEUE_TABLES.length).reduce((a, h) => a + h.changes, 0);
  });
}

