// Opening the local database and the single serial queue that every operation runs in.
import type { Hasil, Langkah, Nilai, ProfilCari, ProfilTransaksi } from './pelaksana';
import { GalatPekerja, GalatSql, type Saluran } from './saluran';
import type { PermintaanCari, PermintaanSaring } from './cariProduk';
import type { TarikanTahap } from './tahapKatalog';
import { jalankanSkema } from './skema';
import { katalogBerubah, mengubahKatalog } from './generasiKatalog';

export const NAMA_DB = 'qiro_pos.db';
export const BATAS_BUKA_MS = 15_000;
export const PESAN_DB_TIDAK_MERESPONS = 'Database lokal tidak merespons dalam 15 detik (worker SQLite tidak menjawab).';

/**
 * How long one call may wait for its answer. The longest honest calls (rebuilding the catalogue indexes,
 * wiping a store's data, a statement waiting out another tab's file lock) take a few seconds; a worker that
 * has not answered after this is taken for dead.
 */
export const BATAS_PANGGILAN_MS = 30_000;
export const pesanDbMacet = (ms: number) =>
  `Database lokal tidak merespons dalam ${Math.round(ms / 1000)} detik (worker SQLite tidak menjawab).`;

export interface Db {
  sql(sql: string, params?: Nilai[]): Promise<Hasil>;
  tx(langkah: Langkah[]): Promise<Hasil[]>;
  cari(p: PermintaanCari): Promise<Hasil>;
  saring(p: PermintaanSaring): Promise<Hasil>;
  tahap(isi: unknown): Promise<TarikanTahap | null>;
  lepasTahap(tahap: number): Promise<void>;
  profil(aktif: boolean): Promise<ProfilTransaksi[]>;
  profilCari(aktif: boolean): Promise<ProfilCari[]>;
}

/** `batasKunciMs`: how long the worker's statements wait for another page's file lock (the worker's default otherwise). */
type PabrikSaluran = (batasKunciMs?: number) => Saluran & { tutup?: () => void };

let pabrik: PabrikSaluran = (batasKunciMs) => {
  // Loaded only in the page: the worker module makes no sense in tests.
  // eslint-disable-next-line @typescript-eslint/no-require-imports
  return require('./saluranPekerja').buatSaluranPekerja(batasKunciMs);
};

let batasPanggilanMs = BATAS_PANGGILAN_MS;
let batasKunciMs: number | undefined;

/** Shorter limits for tests that make a worker stop answering; applies to the next worker started. */
export function aturBatasWaktuDb(b: { panggilanMs?: number; kunciMs?: number }): void {
  if (b.panggilanMs !== undefined) batasPanggilanMs = b.panggilanMs;
  if (b.kunciMs !== undefined) batasKunciMs = b.kunciMs;
}

let terbuka: Db | null = null;
let membuka: Promise<Db> | null = null;
/** Ends the open worker, or the one still opening, failing whatever waits on it. */
let lepasSaatIni: ((e: Error) => void) | null = null;

export const PESAN_DB_DILEPAS = 'Database lokal dilepas karena halaman ditinggalkan.';

/**
 * Ends the worker and so gives up the database file's lock. A page the user leaves may live on in the
 * browser's back-forward cache with its worker frozen mid-way, still holding the lock, and the next page's
 * start-up would wait for it; the next call (a page restored from that cache) opens a fresh worker.
 */
export function lepasDatabase(): void {
  lepasSaatIni?.(new GalatPekerja(PESAN_DB_DILEPAS));
}

// Fires for every page left, also the one kept in the back-forward cache, while its scripts still run.
if (typeof globalThis.addEventListener === 'function') {
  globalThis.addEventListener('pagehide', lepasDatabase);
}

/** Tests (and tools) plug in their own connection; also forgets an open database. */
export function pasangPabrikSaluran(f: PabrikSaluran): void {
  pabrik = f;
  terbuka = null;
  membuka = null;
  lepasSaatIni = null;
  rantai = Promise.resolve();
  diAntrean = 0;
  antreanKe++;
  katalogBerubah();
}

/**
 * The open handle: every call is bounded in time. When a call is not answered in time, or the worker
 * reports its own failure, every call still waiting fails, the worker is ended, and the handle is dropped,
 * so the next call opens a fresh worker on the same file instead of queueing behind a dead one.
 */
function bungkus(s: Saluran & { tutup?: () => void }): { db: Db; putus: (e: Error) => void } {
  // Calls waiting for their answer, oldest first (a Map keeps insertion order). One timer watches the oldest
  // instead of one timer per call: a scan look-up is a millisecond, and a timer each was measurable.
  const menunggu = new Map<number, { mulai: number; gagal: (e: unknown) => void }>();
  let idBerikut = 0;
  let pengawas: ReturnType<typeof setTimeout> | undefined;
  let putusKarena: Error | null = null;
  const batas = batasPanggilanMs;
  // A new connection may see what another page wrote meanwhile; and a write to the catalogue makes what was
  // read of it before old as it leaves (indeksPindai.ts).
  katalogBerubah();
  const db: Db = {
    sql: (sql, params) => {
      if (mengubahKatalog(sql)) katalogBerubah();
      return panggil(() => s.sql(sql, params));
    },
    tx: (langkah) => {
      if (langkah.some((l) => mengubahKatalog(l.sql))) katalogBerubah();
      return panggil(() => s.tx(langkah));
    },
    cari: (p) => panggil(() => s.cari(p)),
    saring: (p) => panggil(() => s.saring(p)),
    tahap: (isi) => panggil(() => s.tahap(isi)),
    lepasTahap: (tahap) => panggil(() => s.lepasTahap(tahap)),
    profil: (aktif) => (s.profil ? panggil(() => s.profil!(aktif)) : Promise.resolve([])),
    profilCari: (aktif) => (s.profilCari ? panggil(() => s.profilCari!(aktif)) : Promise.resolve([])),
  };
  function awasi() {
    pengawas = undefined;
    const tertua = menunggu.values().next().value;
    if (putusKarena || !tertua) return;
    const sisa = tertua.mulai + batas - Date.now();
    if (sisa <= 0) putus(new GalatPekerja(pesanDbMacet(batas)));
    else pengawas = setTimeout(awasi, sisa);
  }
  function putus(e: Error) {
    if (putusKarena) return;
    putusKarena = e;
    if (pengawas !== undefined) clearTimeout(pengawas);
    if (terbuka === db) terbuka = null;
    if (lepasSaatIni === putus) lepasSaatIni = null;
    try {
      s.tutup?.();
    } catch {
      /* already gone */
    }
    const semua = [...menunggu.values()];
    menunggu.clear();
    for (const w of semua) w.gagal(e);
  }
  // Dropped as soon as the worker reports its failure, so the next call starts a fresh one.
  s.padaMati?.(putus);
  function panggil<T>(f: () => Promise<T>): Promise<T> {
    if (putusKarena) return Promise.reject(putusKarena);
    return new Promise<T>((ok, gagal) => {
      const id = ++idBerikut;
      menunggu.set(id, { mulai: Date.now(), gagal });
      if (pengawas === undefined) pengawas = setTimeout(awasi, batas);
      f().then(
        (v) => {
          if (menunggu.delete(id)) ok(v);
        },
        (e) => {
          if (e instanceof GalatPekerja) putus(e);
          if (menunggu.delete(id)) gagal(e);
        },
      );
    });
  }
  return { db, putus };
}

export function getDatabase(): Promise<Db> {
  if (terbuka) return Promise.resolve(terbuka);
  if (membuka) return membuka;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let saluran: ReturnType<PabrikSaluran> | null = null;
  const percobaan = (async () => {
    saluran = pabrik(batasKunciMs);
    await saluran.buka(NAMA_DB);
    await jalankanSkema(saluran);
    return bungkus(saluran);
  })();
  let batalkan: (e: Error) => void = () => {};
  const batas = new Promise<never>((_, tolak) => {
    batalkan = tolak;
    timer = setTimeout(() => tolak(new Error(PESAN_DB_TIDAK_MERESPONS)), BATAS_BUKA_MS);
  });
  const ini: Promise<Db> = Promise.race([percobaan, batas]).then(
    ({ db, putus }) => {
      clearTimeout(timer);
      if (membuka === ini) {
        terbuka = db;
        membuka = null;
        lepasSaatIni = putus;
      }
      return db;
    },
    (e) => {
      clearTimeout(timer);
      if (membuka === ini) membuka = null;
      if (lepasSaatIni === batalkan) lepasSaatIni = null;
      // A worker that did not answer is dropped, so the next attempt starts a fresh one.
      try {
        (saluran as { tutup?: () => void } | null)?.tutup?.();
      } catch {
        /* nothing to release */
      }
      throw e;
    },
  );
  percobaan.catch(() => {});
  membuka = ini;
  lepasSaatIni = batalkan;
  return ini;
}

let rantai: Promise<unknown> = Promise.resolve();
/**
 * Operations queued and not yet settled, counted per queue (a test's new connection starts a new one); reads
 * queued as such (`hanyaBaca`) are not counted.
 */
let diAntrean = 0;
let antreanKe = 0;

/**
 * Appends an operation to the single queue: it runs after the previous one settled, whatever its outcome.
 * `hanyaBaca`: the operation sends nothing but plain SELECTs (it changes nothing an operation after it reads).
 */
export function antre<T>(kerja: (db: Db) => Promise<T>, opsi?: { hanyaBaca?: boolean }): Promise<T> {
  const dihitung = !opsi?.hanyaBaca;
  if (dihitung) diAntrean++;
  const ke = antreanKe;
  const hasil = rantai.then(() => getDatabase()).then(kerja);
  // Counted out ahead of whatever awaits the operation (reactions run in the order they were added).
  const keluar = () => {
    if (dihitung && ke === antreanKe) diAntrean--;
  };
  hasil.then(keluar, keluar);
  rantai = hasil.catch(() => {});
  return hasil;
}

/**
 * Whether nothing but plain reads waits in the queue or runs: every write queued so far has then been sent (a
 * write moves the catalogue's generation as it is sent), so an operation queued now would see the database as
 * it is.
 */
export const antreanDiam = (): boolean => diAntrean === 0;

/**
 * A condition on a series of writes that belong together (a catalogue pull): checked in the page right
 * before each of them, and in the database as the first statement of each one's transaction.
 */
export interface PenjagaTulis {
  berlaku(): boolean;
  /** Answers a row while the database is still in the state the writes were meant for (`wajibAda` set). */
  syarat: Langkah;
}

/** The writes of a pull whose store or owner changed meanwhile: they were dropped, nothing was written. */
export class TulisanBasi extends Error {
  override name = 'TulisanBasi';
}

/** One transaction in the queue; with a guard, written only while the guard holds, else `TulisanBasi`. */
export function antreTulis(penjaga: PenjagaTulis | undefined, langkah: Langkah[]): Promise<Hasil[]> {
  return antre(async (db) => {
    if (!penjaga) return db.tx(langkah);
    if (!penjaga.berlaku()) throw new TulisanBasi(penjaga.syarat.wajibAda);
    try {
      return (await db.tx([penjaga.syarat, ...langkah])).slice(1);
    } catch (e) {
      if (e instanceof GalatSql && e.message === penjaga.syarat.wajibAda) throw new TulisanBasi(e.message);
      throw e;
    }
  });
}

export async function semua<T = Record<string, any>>(db: Db, sql: string, params?: Nilai[]): Promise<T[]> {
  return (await db.sql(sql, params)).rows as T[];
}

export function potong<T>(daftar: readonly T[], ukuran: number): T[][] {
  const hasil: T[][] = [];
  for (let i = 0; i < daftar.length; i += ukuran) hasil.push(daftar.slice(i, i + ukuran));
  return hasil;
}

export function tanda(n: number): string {
  return Array.from({ length: n }, () => '?').join(',');
}

/**
 * The benchmarks' profile of the worker's transactions (pelaksana.ts): starts keeping it, or ends it, and
 * answers what was kept since the last call. Queued like any operation, so it sees every write before it.
 */
export const profilTransaksi = (aktif: boolean): Promise<ProfilTransaksi[]> => antre((db) => db.profil(aktif));
/** The same for the cashier searches: where each one's time went in the worker (pelaksana.ts, `ProfilCari`). */
export const profilCari = (aktif: boolean): Promise<ProfilCari[]> => antre((db) => db.profilCari(aktif));
