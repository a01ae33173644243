// The database worker: SQLite (WebAssembly, asynchronous build) on IndexedDB pages. OPFS access handles are
// not an option here: the desktop shell's web view refuses them.
import pabrik from '@journeyapps/wa-sqlite/dist/wa-sqlite-async.mjs';
import * as SQLite from '@journeyapps/wa-sqlite';
import { VfsIdb } from './vfsIdb';
import { buatPenanganPesan, type Pesan } from './pelaksana';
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
  sqlite3.vfs_register(vfs, true);
  const db = await sqlite3.open_v2(nama);
  await aturUkuranHalamanBaru(sqlite3, db);
  return { sqlite3, db };
}

const tangani = buatPenanganPesan(buka, { lepasKunciSetelahMs: 2_000, lepasKunciSetelahTulisMs: 100, cariTenangMs: 500 });
self.onmessage = (ev) => {
  void tangani(ev.data).then((j) => self.postMessage(j));
};
