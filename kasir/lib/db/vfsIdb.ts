// The page's file system: the library's IndexedDB one, whose commit of a transaction SQLite writes in one
// batch (all of it or none) goes to IndexedDB as one transaction of requests made all at once.
//
// The library makes every request of a commit wait for the answer of the one before (a put per page, a
// metadata put before and after them, a delete of each page's older copy): a sale's 8 pages were 18
// requests one after the other, 5-6 ms of a 7 ms commit in Chromium, 11 of a queue batch's 13, where one
// IndexedDB transaction of one put commits durably in under a millisecond. Here the pages of a batch are
// kept until SQLite ends the batch, then put, the older copies deleted and the file's metadata written, in one
// transaction as durable as the library's; the library's own path stays for everything else (a transaction
// too large for SQLite to write in one batch, the journal, the file's reads and locks). What is stored is the
// same records the library would leave after its commit, so either path reads the other's file; and one
// IndexedDB transaction is all or nothing, so the marks the library writes for a commit split over several
// (its pending version) are not needed for this one.
import { IDBBatchAtomicVFS } from '@journeyapps/wa-sqlite/src/examples/IDBBatchAtomicVFS.js';
import { catatBaca, catatBlok, profilVfsAktif } from './profilVfs';

const SQLITE_OK = 0;
const SQLITE_IOERR_FSYNC = 1034;
const SQLITE_OPEN_MAIN_DB = 0x100;
const FCNTL_BEGIN_ATOMIC_WRITE = 31;
const FCNTL_COMMIT_ATOMIC_WRITE = 32;
const FCNTL_ROLLBACK_ATOMIC_WRITE = 33;

interface Metadata {
  name: string;
  fileSize: number;
  version: number;
  pendingVersion?: number;
}
/** The library's record of an open file (its fields as it names them). */
interface Berkas {
  path: string;
  flags: number;
  metadata: Metadata;
  rollback: Metadata | null;
  txOptions: { durability?: 'strict' | 'relaxed' | 'default' };
}
interface Batch {
  blok: Map<number, Uint8Array>;
  ukuranAwal: number;
}

// The library ships no types for its examples.
const Dasar = IDBBatchAtomicVFS as unknown as new (name: string, module: unknown, options: unknown) => {
  mapIdToFile: Map<number, Berkas>;
  lastError: unknown;
  isReady(): Promise<void>;
  hasAsyncMethod(m: string): boolean;
  jWrite(fileId: number, pData: Uint8Array, iOffset: number): number;
  jSync(fileId: number, flags: number): Promise<number>;
  jRead(fileId: number, pData: Uint8Array, iOffset: number): Promise<number>;
  jLock(fileId: number, lockType: number): Promise<number>;
  jUnlock(fileId: number, lockType: number): Promise<number>;
  jClose(fileId: number): Promise<number>;
  jFileControl(fileId: number, op: number, pArg: DataView): number | Promise<number>;
};

function bukaIdb(nama: string): Promise<IDBDatabase> {
  return new Promise((ok, gagal) => {
    // The library has opened (and made) the database already: this is a second connection to it.
    const r = indexedDB.open(nama);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => gagal(r.error);
  });
}

/** One batch's pages, the older copies' removal and the file's metadata, in one IndexedDB transaction. */
export function tulisBatch(db: IDBDatabase, berkas: Berkas, b: Batch): Promise<void> {
  const versi = berkas.metadata.version - 1;
  const meta: Metadata = { ...berkas.metadata, version: versi };
  delete meta.pendingVersion;
  return new Promise((ok, gagal) => {
    const tx = db.transaction(['blocks', 'metadata'], 'readwrite', berkas.txOptions as IDBTransactionOptions);
    tx.oncomplete = () => ok();
    tx.onabort = () => gagal(tx.error ?? new Error('IndexedDB transaction aborted'));
    try {
      const blocks = tx.objectStore('blocks');
      for (const [offset, data] of b.blok) {
        blocks.put({ path: berkas.path, offset: -offset, version: versi, data });
        // Versions count down: the copies left by earlier commits have higher ones.
        if (offset < b.ukuranAwal) blocks.delete(IDBKeyRange.bound([berkas.path, -offset, versi], [berkas.path, -offset, Infinity], true));
      }
      tx.objectStore('metadata').put(meta);
    } catch (e) {
      // A request refused outright must not leave the others to commit: pages of a version the metadata does
      // not name yet would be read as the file's newest.
      gagal(e);
      try {
        tx.abort();
      } catch {
        /* already ended */
      }
    }
  });
}

export class VfsIdb extends Dasar {
  private idb: IDBDatabase | null = null;
  private batch = new Map<number, Batch>();
  /** A batch handed to IndexedDB whose commit SQLite has not waited for yet (its sync does). */
  private berjalan: Promise<void> | null = null;

  // Answers the file system as `vfs_register` takes it (the library's type of it is not exported).
  static async create(name: string, module: unknown, options: { idbName?: string; [pilihan: string]: unknown } = {}): Promise<any> {
    const vfs = new VfsIdb(name, module, options);
    await vfs.isReady();
    vfs.idb = await bukaIdb(options.idbName ?? name);
    return vfs;
  }

  // The methods below that wait are asynchronous in the library too; said so here whatever the build makes
  // of this file's async functions.
  hasAsyncMethod(m: string): boolean {
    return m === 'xSync' || m === 'xRead' || m === 'xLock' || m === 'xUnlock' || m === 'xClose' || super.hasAsyncMethod(m);
  }

  private async tunggu(): Promise<number> {
    const p = this.berjalan;
    if (!p) return SQLITE_OK;
    this.berjalan = null;
    try {
      await p;
      return SQLITE_OK;
    } catch (e) {
      this.lastError = e;
      return SQLITE_IOERR_FSYNC;
    }
  }

  jWrite(fileId: number, pData: Uint8Array, iOffset: number): number {
    const b = this.batch.get(fileId);
    const berkas = this.mapIdToFile.get(fileId);
    if (profilVfsAktif() && berkas) catatBlok(pData.byteLength, iOffset, Boolean(berkas.flags & SQLITE_OPEN_MAIN_DB));
    if (!b || !berkas) return super.jWrite(fileId, pData, iOffset);
    // pData is a view of SQLite's memory: copied now, as the library does.
    b.blok.set(iOffset, pData.slice());
    if (berkas.metadata.fileSize < iOffset + pData.byteLength) berkas.metadata.fileSize = iOffset + pData.byteLength;
    return SQLITE_OK;
  }

  jFileControl(fileId: number, op: number, pArg: DataView): number | Promise<number> {
    const berkas = this.mapIdToFile.get(fileId);
    if (berkas && berkas.flags & SQLITE_OPEN_MAIN_DB && this.idb) {
      if (op === FCNTL_BEGIN_ATOMIC_WRITE) {
        // Only a batch the library has not begun writing itself, and none while an earlier one still commits.
        if (!berkas.rollback && !this.berjalan) this.batch.set(fileId, { blok: new Map(), ukuranAwal: berkas.metadata.fileSize });
        return SQLITE_OK;
      }
      const b = this.batch.get(fileId);
      if (b && op === FCNTL_COMMIT_ATOMIC_WRITE) {
        this.batch.delete(fileId);
        if (!b.blok.size) return SQLITE_OK;
        const versiAwal = berkas.metadata.version;
        const tulis = tulisBatch(this.idb, berkas, b);
        berkas.metadata.version = versiAwal - 1;
        this.berjalan = tulis.catch((e) => {
          // Nothing of it was stored: the file is as it was.
          berkas.metadata.version = versiAwal;
          berkas.metadata.fileSize = b.ukuranAwal;
          throw e;
        });
        return SQLITE_OK;
      }
      if (b && op === FCNTL_ROLLBACK_ATOMIC_WRITE) {
        this.batch.delete(fileId);
        berkas.metadata.fileSize = b.ukuranAwal;
        return SQLITE_OK;
      }
    }
    return super.jFileControl(fileId, op, pArg);
  }

  async jSync(fileId: number, flags: number): Promise<number> {
    const r = await this.tunggu();
    if (r !== SQLITE_OK) return r;
    return super.jSync(fileId, flags);
  }

  // A commit SQLite did not sync (no durability asked for) is waited for before the file is used again.
  async jRead(fileId: number, pData: Uint8Array, iOffset: number): Promise<number> {
    catatBaca();
    const r = await this.tunggu();
    return r !== SQLITE_OK ? r : super.jRead(fileId, pData, iOffset);
  }

  async jLock(fileId: number, lockType: number): Promise<number> {
    const r = await this.tunggu();
    return r !== SQLITE_OK ? r : super.jLock(fileId, lockType);
  }

  async jUnlock(fileId: number, lockType: number): Promise<number> {
    const r = await this.tunggu();
    return r !== SQLITE_OK ? r : super.jUnlock(fileId, lockType);
  }

  async jClose(fileId: number): Promise<number> {
    const r = await this.tunggu();
    return r !== SQLITE_OK ? r : super.jClose(fileId);
  }
}
