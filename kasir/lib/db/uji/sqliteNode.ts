// The page's SQLite build run inside Node for the tests: the same engine, on its in-memory file system.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import pabrik from '@journeyapps/wa-sqlite/dist/wa-sqlite-async.mjs';
import * as SQLite from '@journeyapps/wa-sqlite';
import { buatPenanganPesan, type Jawaban, type PilihanPenangan } from '../pelaksana';
import { buatSaluran, type Saluran } from '../saluran';
import { pasangPabrikSaluran } from '../inti';

const req = createRequire(import.meta.url);
let biner: Uint8Array | null = null;

export async function bukaNode() {
  biner ??= readFileSync(req.resolve('@journeyapps/wa-sqlite/dist/wa-sqlite-async.wasm'));
  const modul = await (pabrik as any)({ wasmBinary: biner });
  const sqlite3 = (SQLite as any).Factory(modul);
  // One connection per test database: a unique name on the default in-memory VFS would be shared per module.
  const db = await sqlite3.open_v2(':memory:');
  return { sqlite3, db };
}

/** A fresh, empty local database for each call; the module's functions then run on it. */
export function pakaiDbNode(pilihan: PilihanPenangan = {}): Saluran {
  const tangani = buatPenanganPesan(() => bukaNode(), pilihan);
  let dengar: (j: Jawaban) => void = () => {};
  const s = buatSaluran(
    (p) => void tangani(p).then((j) => dengar(j)),
    (fn) => {
      dengar = fn;
    },
    () => '',
  );
  pasangPabrikSaluran(() => s);
  return s;
}

/** Two pages of one origin: separate connections (each with its own message handler) to one database file. */
export async function duaKoneksiSatuBerkas(nama = 'bersama.db') {
  biner ??= readFileSync(req.resolve('@journeyapps/wa-sqlite/dist/wa-sqlite-async.wasm'));
  const modul = await (pabrik as any)({ wasmBinary: biner });
  const sqlite3 = (SQLite as any).Factory(modul);
  const buka = async () => ({ sqlite3, db: await sqlite3.open_v2(nama) });
  return [await buka(), await buka()] as const;
}
