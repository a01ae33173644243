// Opening the local database and the single serial queue that every operation runs in.
import type { Hasil, Langkah, Nilai } from './pelaksana';
import type { Saluran } from './saluran';
import type { PermintaanCari } from './cariProduk';
import { jalankanSkema } from './skema';

export const NAMA_DB = 'qiro_pos.db';
export const BATAS_BUKA_MS = 15_000;
export const PESAN_DB_TIDAK_MERESPONS = 'Database lokal tidak merespons dalam 15 detik (worker SQLite tidak menjawab).';

export interface Db {
  sql(sql: string, params?: Nilai[]): Promise<Hasil>;
  tx(langkah: Langkah[]): Promise<Hasil[]>;
  cari(p: PermintaanCari): Promise<Hasil>;
}

type PabrikSaluran = () => Saluran & { tutup?: () => void };

let pabrik: PabrikSaluran = () => {
  // Loaded only in the page: the worker module makes no sense in tests.
  // eslint-disable-next-line @typescript-eslint/no-require-imports
  return require('./saluranPekerja').buatSaluranPekerja();
};

let terbuka: Db | null = null;
let membuka: Promise<Db> | null = null;

/** Tests (and tools) plug in their own connection; also forgets an open database. */
export function pasangPabrikSaluran(f: PabrikSaluran): void {
  pabrik = f;
  terbuka = null;
  membuka = null;
  rantai = Promise.resolve();
}

export function getDatabase(): Promise<Db> {
  if (terbuka) return Promise.resolve(terbuka);
  if (membuka) return membuka;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let saluran: ReturnType<PabrikSaluran> | null = null;
  const percobaan = (async () => {
    saluran = pabrik();
    await saluran.buka(NAMA_DB);
    await jalankanSkema(saluran);
    return saluran as Db;
  })();
  const batas = new Promise<never>((_, tolak) => {
    timer = setTimeout(() => tolak(new Error(PESAN_DB_TIDAK_MERESPONS)), BATAS_BUKA_MS);
  });
  const ini: Promise<Db> = Promise.race([percobaan, batas]).then(
    (db) => {
      clearTimeout(timer);
      if (membuka === ini) {
        terbuka = db;
        membuka = null;
      }
      return db;
    },
    (e) => {
      clearTimeout(timer);
      if (membuka === ini) membuka = null;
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
  return ini;
}

let rantai: Promise<unknown> = Promise.resolve();

/** Appends an operation to the single queue: it runs after the previous one settled, whatever its outcome. */
export function antre<T>(kerja: (db: Db) => Promise<T>): Promise<T> {
  const hasil = rantai.then(() => getDatabase()).then(kerja);
  rantai = hasil.catch(() => {});
  return hasil;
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
