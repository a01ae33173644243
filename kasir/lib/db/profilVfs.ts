// What a transaction asks of IndexedDB, kept only while the benchmarks profile the worker (`op: 'profil'`):
// the database pages the file system writes (blocks and bytes), the IndexedDB requests and transactions it
// makes, and how long those transactions took from their first request to their last one and from their last
// request to their commit. Plain counters: the page's file system fills them, the message handler reads them.

export interface ProfilVfs {
  /** Pages of the database file written (one block each) and their bytes. */
  blok: number;
  bytes: number;
  /** Of those, pages this profile saw written already (rewritten by a later transaction). */
  ulang: number;
  /** Writes to other files (a rollback journal that spilled). */
  jurnal: number;
  /** Pages SQLite read back from the file system (missed its cache). */
  dibaca: number;
  /** IndexedDB requests by kind, and the IndexedDB transactions that carried them. */
  put: number;
  hapus: number;
  baca: number;
  transaksiIdb: number;
  /** Summed over those transactions: opened to last request answered, and last request to `complete`. */
  permintaanMs: number;
  selesaiMs: number;
}

const kosong = (): ProfilVfs => ({ blok: 0, bytes: 0, ulang: 0, jurnal: 0, dibaca: 0, put: 0, hapus: 0, baca: 0, transaksiIdb: 0, permintaanMs: 0, selesaiMs: 0 });

let aktif = false;
let kini = kosong();
let terpasang = false;
const terlihat = new Set<number>();

export const profilVfsAktif = () => aktif;

/** Counts a write of the file system: a page of the database file at `offset`, or a write to another file. */
export function catatBlok(bytes: number, offset: number, fileUtama: boolean): void {
  if (!aktif) return;
  if (!fileUtama) {
    kini.jurnal++;
    return;
  }
  kini.blok++;
  kini.bytes += bytes;
  if (terlihat.has(offset)) kini.ulang++;
  else terlihat.add(offset);
}

/** Counts a page read from the file system. */
export function catatBaca(): void {
  if (aktif) kini.dibaca++;
}

/** Starts a transaction's counters; answers those of the one before. */
export function ambilProfilVfs(): ProfilVfs {
  const x = kini;
  kini = kosong();
  return x;
}

// The requests are counted on IndexedDB's own prototypes, patched once and counting only while profiling:
// the file system of the library chains them itself, out of reach.
function pasang(): void {
  const g = globalThis as unknown as { IDBObjectStore?: { prototype: Record<string, unknown> }; IDBDatabase?: { prototype: Record<string, unknown> } };
  if (terpasang || !g.IDBObjectStore || !g.IDBDatabase) return;
  terpasang = true;
  const toko = g.IDBObjectStore.prototype;
  const bungkus = (nama: string, f: (p: ProfilVfs) => void) => {
    const asli = toko[nama] as (...a: unknown[]) => unknown;
    toko[nama] = function (this: unknown, ...a: unknown[]) {
      if (aktif) f(kini);
      return asli.apply(this, a);
    };
  };
  bungkus('put', (p) => p.put++);
  bungkus('delete', (p) => p.hapus++);
  bungkus('get', (p) => p.baca++);
  const db = g.IDBDatabase.prototype;
  const buatTx = db.transaction as (...a: unknown[]) => { mode: string; addEventListener(n: string, f: () => void): void; objectStore(n: string): unknown };
  db.transaction = function (this: unknown, ...a: unknown[]) {
    const tx = buatTx.apply(this, a);
    if (!aktif) return tx;
    const p = kini;
    const t0 = performance.now();
    let akhir = t0;
    p.transaksiIdb++;
    // The last request's answer: every request of the library's file system goes through its object stores.
    const toko_ = tx.objectStore.bind(tx) as (n: string) => Record<string, unknown>;
    (tx as unknown as { objectStore: (n: string) => unknown }).objectStore = (n: string) => {
      const s = toko_(n);
      return new Proxy(s, {
        get(t, k) {
          const v = Reflect.get(t, k, t);
          if (typeof v !== 'function') return v;
          return (...args: unknown[]) => {
            const r = (v as (...x: unknown[]) => { addEventListener?: (n: string, f: () => void) => void }).apply(t, args);
            r?.addEventListener?.('success', () => {
              akhir = performance.now();
            });
            return r;
          };
        },
      });
    };
    tx.addEventListener('complete', () => {
      const t = performance.now();
      p.permintaanMs += akhir - t0;
      p.selesaiMs += t - akhir;
    });
    return tx;
  };
}

export function aturProfilVfs(nyala: boolean): void {
  if (nyala) pasang();
  aktif = nyala;
  kini = kosong();
  terlihat.clear();
}
