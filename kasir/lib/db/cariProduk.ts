// The cashier search, run beside the connection (in the worker): the catalogue's names, codes and barcodes
// are kept in memory, ranked there, and only the rows of the page that is shown are read from SQLite. A
// scan of the table with three LIKE patterns per row cost 40-150 ms at 50,000 products.
//
// The rules are those of the SQL form (see `searchProducts`): SQLite's lower() and LIKE fold ASCII letters
// only, so the texts here are folded the same way; an escaped LIKE pattern is a literal text, so
// containment is `includes` and the letters-in-order pattern is a greedy in-order search; names are
// ordered as SQLite's BINARY collation orders them (by code point), and equal names by code.
import type { Baris } from './pelaksana';

export interface PermintaanCari {
  /** The search word, already trimmed and lower-cased; not empty. */
  w: string;
  kategori: string | null;
  limit: number;
  offset: number;
}

interface Indeks {
  rowid: number[];
  kode: string[];
  nama: string[];
  namaL: string[];
  kodeL: (string | null)[];
  barcodeL: (string | null)[];
  kategori: (string | null)[];
}

// For a text of ASCII characters only, toLowerCase() folds exactly A-Z, and it is much the faster path.
const lipat = (s: string): string => (/^[\x00-\x7f]*$/.test(s) ? s.toLowerCase() : s.replace(/[A-Z]+/g, (x) => x.toLowerCase()));
const teks = (v: unknown): string | null => (v === null || v === undefined ? null : typeof v === 'string' ? v : String(v));

/** Code-point order: UTF-16 order except that a surrogate pair sorts after every other BMP character. */
export function bandingKodeTitik(a: string, b: string): number {
  if (a === b) return 0;
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(i);
    if (x !== y) {
      const xs = x >= 0xd800 && x <= 0xdfff;
      const ys = y >= 0xd800 && y <= 0xdfff;
      if (xs !== ys) return xs ? 1 : -1;
      return x - y;
    }
  }
  return a.length - b.length;
}

/** Whether the characters of `w` occur in `s` in this order, with anything between them. */
function berurutan(s: string, huruf: readonly string[]): boolean {
  let dari = 0;
  for (const h of huruf) {
    const i = s.indexOf(h, dari);
    if (i < 0) return false;
    dari = i + h.length;
  }
  return true;
}

/** The in-memory copy of the searched columns; any write that touches the products table drops it. */
export class CariProduk {
  private indeks: Indeks | null = null;
  private diubahPada = -Infinity;

  /** `tenangMs`: see `perluSql`. */
  constructor(private readonly tenangMs = 0) {}

  private versiData: number | null = null;

  lupakan(): void {
    this.indeks = null;
    this.diubahPada = Date.now();
  }

  /**
   * The database's change counter (`PRAGMA data_version`), read before each search: it moves when another
   * connection (another tab of the origin) commits, whose product writes this copy would not see and whose
   * wipe would leave its row ids pointing at other products. A changed counter counts as a write here.
   */
  periksaVersi(versi: number): void {
    if (this.versiData !== null && versi !== this.versiData && this.indeks) this.lupakan();
    this.versiData = versi;
  }

  /**
   * Whether this search should run as SQL instead: while a catalogue pull writes chunk after chunk (tens
   * of milliseconds apart), every chunk drops the copy, and reading 50,000 rows back for each search
   * between chunks (150-250 ms) would cost more than one scan in SQL (50-150 ms). So within `tenangMs` of
   * the last write SQL answers; the first search after that builds the copy again.
   */
  perluSql(): boolean {
    return this.indeks === null && Date.now() - this.diubahPada < this.tenangMs;
  }

  private async muat(ambil: (sql: string) => Promise<Baris[]>): Promise<Indeks> {
    if (this.indeks) return this.indeks;
    // One row of JSON for the whole table: stepping 50,000 rows one by one through the asynchronous build
    // cost about 300 ms, one aggregate and a JSON parse a fraction of that.
    const [satu] = await ambil('SELECT json_group_array(json_array(rowid, kode, nama, barcode, kategori)) AS j FROM products');
    const rows = JSON.parse(String(satu?.j ?? '[]')) as [number, unknown, unknown, unknown, unknown][];
    const x: Indeks = { rowid: [], kode: [], nama: [], namaL: [], kodeL: [], barcodeL: [], kategori: [] };
    for (const [r, kodeAsli, namaAsli, barcodeAsli, kategoriAsli] of rows) {
      const nama = teks(namaAsli) ?? '';
      const kode = teks(kodeAsli);
      const barcode = teks(barcodeAsli);
      x.rowid.push(Number(r));
      x.kode.push(kode ?? '');
      x.nama.push(nama);
      x.namaL.push(lipat(nama));
      x.kodeL.push(kode === null ? null : lipat(kode));
      x.barcodeL.push(barcode === null ? null : lipat(barcode));
      x.kategori.push(teks(kategoriAsli));
    }
    this.indeks = x;
    return x;
  }

  /** Rowids of the requested page and their scores, best first (LIMIT and OFFSET as SQLite reads them). */
  async cari(ambil: (sql: string) => Promise<Baris[]>, p: PermintaanCari): Promise<{ rowid: number; skor: number }[]> {
    const x = await this.muat(ambil);
    const { w } = p;
    const huruf = Array.from(w);
    const kataW = ' ' + w;
    const offset = Math.max(0, Math.trunc(p.offset));
    const limit = Math.trunc(p.limit);
    if (limit === 0) return [];
    const lebihBaik = (a: { i: number; skor: number }, b: { i: number; skor: number }) =>
      a.skor !== b.skor ? a.skor > b.skor : (bandingKodeTitik(x.nama[a.i]!, x.nama[b.i]!) || bandingKodeTitik(x.kode[a.i]!, x.kode[b.i]!)) < 0;
    // A negative limit means no limit: every match is sorted. Otherwise only the best `perlu` entries are
    // kept, sorted; most candidates lose against the last of them at once.
    const perlu = limit < 0 ? Infinity : offset + limit;
    const terbaik: { i: number; skor: number }[] = [];
    const n = x.rowid.length;
    for (let i = 0; i < n; i++) {
      if (p.kategori !== null && x.kategori[i] !== p.kategori) continue;
      const nm = x.namaL[i]!;
      const kd = x.kodeL[i];
      const bc = x.barcodeL[i];
      const diKode = (kd !== null && kd!.includes(w)) || (bc !== null && bc!.includes(w));
      if (!diKode && !berurutan(nm, huruf)) continue;
      let skor: number;
      if (nm === w) skor = 100;
      else if (kd === w || bc === w) skor = 95;
      else if (nm.startsWith(w)) skor = 80;
      else if (nm.includes(kataW)) skor = 70;
      else if (nm.includes(w)) skor = 50;
      else if (diKode) skor = 40;
      else skor = 30;
      const calon = { i, skor };
      if (perlu === Infinity) {
        terbaik.push(calon);
        continue;
      }
      if (terbaik.length === perlu && !lebihBaik(calon, terbaik[perlu - 1]!)) continue;
      let j = terbaik.length;
      while (j > 0 && lebihBaik(calon, terbaik[j - 1]!)) j--;
      terbaik.splice(j, 0, calon);
      if (terbaik.length > perlu) terbaik.pop();
    }
    if (perlu === Infinity) terbaik.sort((a, b) => (lebihBaik(a, b) ? -1 : lebihBaik(b, a) ? 1 : 0));
    return terbaik.slice(offset).map((t) => ({ rowid: x.rowid[t.i]!, skor: t.skor }));
  }
}

/** Whether a statement may change the products table (and so the in-memory copy). */
export function mengubahProduk(sql: string): boolean {
  return /products/i.test(sql) && !/^\s*SELECT\b/i.test(sql);
}

const E = "ESCAPE '\\'";

/** Escapes the LIKE wildcards of a search word (used with ESCAPE '\'). */
export function escLike(s: string): string {
  return s.replace(/[\\%_]/g, (c) => '\\' + c);
}

export function polaBerurutan(w: string): string {
  return '%' + Array.from(w, escLike).join('%') + '%';
}

/** The same search as one SQL statement over the table (the `cari` rules, the same order). */
export function sqlCariProduk(p: PermintaanCari): { sql: string; params: (string | number)[] } {
  const { w } = p;
  const params: (string | number)[] = [w, escLike(w) + '%', '% ' + escLike(w) + '%', '%' + escLike(w) + '%', polaBerurutan(w)];
  const syarat = [`(nama LIKE ?5 ${E} OR kode LIKE ?4 ${E} OR barcode LIKE ?4 ${E})`];
  if (p.kategori !== null) {
    params.push(p.kategori);
    syarat.push(`kategori = ?${params.length}`);
  }
  params.push(p.limit, p.offset);
  // LIKE folds ASCII letters exactly as lower() does, so the patterns are matched against the columns
  // themselves: a lower() call per row would double the cost of a scan of the whole catalogue.
  const sql = `SELECT *, CASE
      WHEN lower(nama) = ?1 THEN 100
      WHEN lower(kode) = ?1 OR lower(barcode) = ?1 THEN 95
      WHEN nama LIKE ?2 ${E} THEN 80
      WHEN nama LIKE ?3 ${E} THEN 70
      WHEN nama LIKE ?4 ${E} THEN 50
      WHEN kode LIKE ?4 ${E} OR barcode LIKE ?4 ${E} THEN 40
      ELSE 30 END AS match_score
    FROM products WHERE ${syarat.join(' AND ')}
    ORDER BY match_score DESC, nama ASC, kode ASC LIMIT ?${params.length - 1} OFFSET ?${params.length}`;
  return { sql, params };
}
