// The database worker: SQLite (WebAssembly, asynchronous build) on IndexedDB pages. OPFS access handles are
// not an option here: the desktop shell's web view refuses them.
import pabrik from '@journeyapps/wa-sqlite/dist/wa-sqlite-async.mjs';
import * as SQLite from '@journeyapps/wa-sqlite';
import { VfsIdb } from './vfsIdb';
import { buatPenanganPesan, pasangHitungBerkas, type Pesan, type TulisanBerkas } from './pelaksana';
import { aturUkuranHalamanBaru } from './ukuranHalaman';

declare const self: { onmessage: ((ev: { data: Pesan }) => void) | null; postMessage(m: unknown): void; location: { href: string } };

// The bundler rewrites `import.meta` to this registry, which a worker bundle does not carry.
const g = globalThis as { __ExpoImportMetaRegistry?: { url: string } };
g.__ExpoImportMetaRegistry ??= { url: self.location.href };

// Another page of this origin may hold the file lock (a second tab, or one whose worker hangs): a statement
// waits this long for it and then fails with SQLITE_BUSY ("database is locked") instead of waiting forever.
const BATAS_KUNCI_MS = 10_000;

async function buka(nama: string, wasmUrl: string, batasKunciMs = BATAS_KUNCI_MS) {
  const modul = await pabrik({ locateFile: () => wasmUrl });
  const sqlite3 = SQLite.Factory(modul);
  const vfs = await VfsIdb.create('kovra-idb', modul, { lockPolicy: 'exclusive', lockTimeout: batasKunciMs });
  hitungTulisan(vfs);
  sqlite3.vfs_register(vfs, true);
  const db = await sqlite3.open_v2(nama);
  await aturUkuranHalamanBaru(sqlite3, db);
  return { sqlite3, db };
}

const FILE_UTAMA = 0x100; // SQLITE_OPEN_MAIN_DB

/**
 * For the benchmarks' profile: every page the file system writes is one IndexedDB record (and a page read that
 * misses SQLite's cache one read). Counted only while a profile is kept.
 */
function hitungTulisan(vfs: any): void {
  let aktif = false;
  let n: TulisanBerkas = { catatan: 0, bita: 0, ulang: 0, jurnal: 0, baca: 0 };
  const terlihat = new Set<number>();
  const tulis = vfs.jWrite.bind(vfs);
  const baca = vfs.jRead.bind(vfs);
  vfs.jWrite = (id: number, data: Uint8Array, offset: number) => {
    if (aktif) {
      if ((vfs.mapIdToFile.get(id)?.flags ?? 0) & FILE_UTAMA) {
        n.catatan++;
        n.bita += data.byteLength;
        if (terlihat.has(offset)) n.ulang++;
        else terlihat.add(offset);
      } else n.jurnal++;
    }
    return tulis(id, data, offset);
  };
  // Async as the original (the SQLite build asks each method whether it is, to know whether to wait).
  vfs.jRead = async (id: number, data: Uint8Array, offset: number) => {
    if (aktif) n.baca++;
    return baca(id, data, offset);
  };
  pasangHitungBerkas((perintah) => {
    const hasil = n;
    n = { catatan: 0, bita: 0, ulang: 0, jurnal: 0, baca: 0 };
    if (perintah !== 'ambil') terlihat.clear();
    aktif = perintah !== 'henti';
    return hasil;
  });
}

const tangani = buatPenanganPesan(buka, { lepasKunciSetelahMs: 2_000, lepasKunciSetelahTulisMs: 100, cariTenangMs: 500 });
self.onmessage = (ev) => {
  void tangani(ev.data).then((j) => self.postMessage(j));
};
