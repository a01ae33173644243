// The cashier search, run beside the connection (in the worker): the catalogue's names, codes and barcodes
// are kept in memory, ranked there, and only the rows of the page that is shown are read from SQLite. A
// scan of the table with three LIKE patterns per row cost 40-150 ms at 50,000 products.
//
// The rules are those of the SQL form (see `searchProducts`): SQLite's lower() and LIKE fold ASCII letters
// only, so the texts here are folded the same way; an escaped LIKE pattern is a literal text, so
// containment is `includes` and the letters-in-order pattern is a greedy in-order search. The copy is read
// in the order of the ties (name, then code, as SQLite orders them), so a scan that puts each match in the
// bucket of its score yields every bucket already sorted: no comparison of names at search time.
import type { Baris, Nilai } from './pelaksana';

export interface PermintaanCari {
  /** The search word, already trimmed and lower-cased; not empty. */
  w: string;
  kategori: string | null;
  limit: number;
  offset: number;
  /** Only products offered for sale (raw materials left out). */
  jual?: boolean;
}

/**
 * The product list's search (`listLocalProducts`): rows whose name, code or barcode holds the word. `sql`
 * reads the rows with the row ids of the matches as JSON in ?1 (its own parameters follow from ?2); `pindai`
 * is the same query with the match as LIKE conditions, for when the copy is not to be used.
 */
export interface PermintaanSaring {
  /** The search word, already trimmed and lower-cased; not empty. */
  w: string;
  sql: string;
  params: Nilai[];
  pindai: { sql: string; params: Nilai[] };
}

interface Indeks {
  rowid: number[];
  bahan: boolean[];
  namaL: string[];
  kodeL: (string | null)[];
  barcodeL: (string | null)[];
  kategori: (string | null)[];
  /** `topeng` of each folded name, and of its code and barcode together: two words a row. */
  topengNama: Int32Array;
  topengKode: Int32Array;
  /**
   * Every row's folded code and barcode in one text, each followed by a separator (`PISAH`), and where each
   * row's part starts: a word with many candidate rows is looked for in it with one string search.
   */
  kodeGabung: string;
  mulaiKode: Int32Array;
}

/** Ends each code and barcode in the joined text; a word holding it is matched row by row instead. */
const PISAH = '\u0001';

/**
 * Which characters a text holds, as bits in two words: one per letter a-z, one for a space and one for
 * everything else in the first, one per digit in the second. A text that holds a word (or its characters in
 * order) holds each of its characters, so a row whose bits lack one of the word's is passed over without a
 * look at its texts: most rows of most words, which each cost two or three string searches before.
 */
export function topeng(s: string): [number, number] {
  let a = 0;
  let d = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c >= 97 && c <= 122) a |= 1 << (c - 97);
    else if (c >= 48 && c <= 57) d |= 1 << (c - 48);
    else a |= c === 32 ? 1 << 26 : 1 << 27;
  }
  return [a, d];
}

/**
 * Above this many rows whose bits allow a word in their code or barcode, the word is looked for in the
 * joined text of all of them at once (a search of one long text against two short ones a row: a digit word
 * allows nearly every row, and 100,000 short searches took 10-20 ms in WebKitGTK).
 */
export const BATAS_GABUNG_KODE = 2_000;

// For a text of ASCII characters only, toLowerCase() folds exactly A-Z, and it is much the faster path.
const lipat = (s: string): string => (/^[\x00-\x7f]*$/.test(s) ? s.toLowerCase() : s.replace(/[A-Z]+/g, (x) => x.toLowerCase()));
const teks = (v: unknown): string | null => (v === null || v === undefined ? null : typeof v === 'string' ? v : String(v));

/** The scores of the ranking, best first (see `searchProducts`). */
const SKOR = [100, 95, 80, 70, 50, 40, 30] as const;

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
  /** `batasGabungKode`: see `BATAS_GABUNG_KODE`. */
  constructor(
    private readonly tenangMs = 0,
    private readonly batasGabungKode = BATAS_GABUNG_KODE,
  ) {}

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

  /**
   * Every staged pull has been released: its chunks are all written, so no write is coming that would drop
   * a copy read now, and the next search reads it instead of waiting out `tenangMs` in SQL (right after a
   * full pull that was every search of the first half second, 20-40 ms each at 50,000 products).
   */
  tarikanUsai(): void {
    this.diubahPada = -Infinity;
  }

  private async muat(ambil: (sql: string) => Promise<Baris[]>): Promise<Indeks> {
    if (this.indeks) return this.indeks;
    // One row of JSON for the whole table: stepping 50,000 rows one by one through the asynchronous build
    // cost about 300 ms, one aggregate and a JSON parse a fraction of that.
    const [satu] = await ambil(
      "SELECT json_group_array(json_array(rowid, kode, nama, barcode, kategori, item_type = 'RAW_MATERIAL') ORDER BY nama ASC, kode ASC) AS j FROM products",
    );
    const rows = JSON.parse(String(satu?.j ?? '[]')) as [number, unknown, unknown, unknown, unknown, unknown][];
    const x: Indeks = {
      rowid: [],
      bahan: [],
      namaL: [],
      kodeL: [],
      barcodeL: [],
      kategori: [],
      topengNama: new Int32Array(rows.length * 2),
      topengKode: new Int32Array(rows.length * 2),
      kodeGabung: '',
      mulaiKode: new Int32Array(rows.length),
    };
    const gabung: string[] = [];
    let panjang = 0;
    let i = 0;
    for (const [r, kodeAsli, namaAsli, barcodeAsli, kategoriAsli, bahan] of rows) {
      const nama = lipat(teks(namaAsli) ?? '');
      const kode = teks(kodeAsli);
      const barcode = teks(barcodeAsli);
      const kodeL = kode === null ? null : lipat(kode);
      const barcodeL = barcode === null ? null : lipat(barcode);
      x.rowid.push(Number(r));
      x.bahan.push(bahan === 1);
      x.namaL.push(nama);
      x.kodeL.push(kodeL);
      x.barcodeL.push(barcodeL);
      x.kategori.push(teks(kategoriAsli));
      const tn = topeng(nama);
      const tk = topeng((kodeL ?? '') + (barcodeL ?? ''));
      x.topengNama[2 * i] = tn[0];
      x.topengNama[2 * i + 1] = tn[1];
      x.topengKode[2 * i] = tk[0];
      x.topengKode[2 * i + 1] = tk[1];
      x.mulaiKode[i] = panjang;
      const bagian = (kodeL ?? '') + PISAH + (barcodeL ?? '') + PISAH;
      gabung.push(bagian);
      panjang += bagian.length;
      i++;
    }
    x.kodeGabung = gabung.join('');
    this.indeks = x;
    return x;
  }

  /**
   * Row ids of the products whose name, code or barcode holds `w` (LIKE '%w%' with the word's wildcards
   * escaped), in the copy's order.
   */
  async cocok(ambil: (sql: string) => Promise<Baris[]>, w: string): Promise<number[]> {
    const x = await this.muat(ambil);
    const hasil: number[] = [];
    const n = x.rowid.length;
    const [ta, td] = topeng(w);
    const { topengNama, topengKode } = x;
    const diKode = this.cocokKode(x, w, ta, td);
    for (let i = 0; i < n; i++) {
      const bisaNama = ((ta & ~topengNama[2 * i]!) | (td & ~topengNama[2 * i + 1]!)) === 0;
      if ((bisaNama && x.namaL[i]!.includes(w)) || diKode[i]) hasil.push(x.rowid[i]!);
    }
    return hasil;
  }

  private bendera = new Uint8Array(0);

  /**
   * For each row of the copy (1 or 0), whether its code or barcode holds `w`: row by row where the bits
   * allow few rows, else by searching the joined text once and marking the row of each place found.
   */
  private cocokKode(x: Indeks, w: string, ta: number, td: number): Uint8Array {
    const n = x.rowid.length;
    if (this.bendera.length !== n) this.bendera = new Uint8Array(n);
    const b = this.bendera;
    b.fill(0);
    const { topengKode } = x;
    const bisa = (i: number) => ((ta & ~topengKode[2 * i]!) | (td & ~topengKode[2 * i + 1]!)) === 0;
    let banyak = 0;
    for (let i = 0; i < n; i++) if (bisa(i)) banyak++;
    if (banyak <= this.batasGabungKode || w.includes(PISAH)) {
      for (let i = 0; i < n && banyak > 0; i++) {
        if (!bisa(i)) continue;
        banyak--;
        const kd = x.kodeL[i];
        const bc = x.barcodeL[i];
        if ((kd !== null && kd.includes(w)) || (bc !== null && bc.includes(w))) b[i] = 1;
      }
      return b;
    }
    const { kodeGabung: teks, mulaiKode: mulai } = x;
    // A place found lies in the part of the last row starting at or before it (a match never crosses a
    // separator, which the word does not hold); places come in order, so the row walks forward only, and a
    // row found once is passed over to the end of its part.
    let r = 0;
    for (let at = teks.indexOf(w); at >= 0; ) {
      while (r + 1 < n && mulai[r + 1]! <= at) r++;
      b[r] = 1;
      if (r + 1 >= n) break;
      at = teks.indexOf(w, mulai[r + 1]!);
    }
    return b;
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
    const ember = this.ember(x, p, huruf, kataW);
    // A negative limit means no limit, as SQLite reads LIMIT.
    const akhir = limit < 0 ? Infinity : offset + limit;
    const hasil: { rowid: number; skor: number }[] = [];
    let urutan = 0;
    for (let k = 0; k < SKOR.length && urutan < akhir; k++) {
      const e = ember[k]!;
      if (urutan + e.length <= offset) {
        urutan += e.length;
        continue;
      }
      for (let j = Math.max(0, offset - urutan); j < e.length && urutan + j < akhir; j++) hasil.push({ rowid: x.rowid[e[j]!]!, skor: SKOR[k]! });
      urutan += e.length;
    }
    return hasil;
  }

  /**
   * The matches of a search by score, each bucket in the copy's order. A later page of the search just made
   * (the cashier screen reads its first screenful, then the rest from row 96; a scroll reads on) takes the
   * buckets of that one: same word, filters and copy. A first page always scans.
   */
  private terakhir: { x: Indeks; w: string; kategori: string | null; jual: boolean; ember: number[][] } | null = null;

  private ember(x: Indeks, p: PermintaanCari, huruf: readonly string[], kataW: string): number[][] {
    const { w } = p;
    const jual = !!p.jual;
    const t = this.terakhir;
    if (p.offset > 0 && t && t.x === x && t.w === w && t.kategori === p.kategori && t.jual === jual) return t.ember;
    // Scores best first; a match goes to its score's bucket, and buckets fill in the copy's (tie) order.
    // Inserting each match into a sorted list of the page instead cost 100-170 ms for a one-letter word
    // with a 1,500-row page at 50,000 products.
    const ember: number[][] = SKOR.map(() => []);
    const n = x.rowid.length;
    const [ta, td] = topeng(w);
    const { topengNama } = x;
    const kodeCocok = this.cocokKode(x, w, ta, td);
    for (let i = 0; i < n; i++) {
      const bisaNama = ((ta & ~topengNama[2 * i]!) | (td & ~topengNama[2 * i + 1]!)) === 0;
      const diKode = kodeCocok[i] === 1;
      if (!bisaNama && !diKode) continue;
      if (p.kategori !== null && x.kategori[i] !== p.kategori) continue;
      if (jual && x.bahan[i]) continue;
      const nm = x.namaL[i]!;
      const kd = x.kodeL[i];
      const bc = x.barcodeL[i];
      let k: number;
      if (!bisaNama) {
        // The name cannot hold the word: only the code's two scores are left.
        ember[kd === w || bc === w ? 1 : 5]!.push(i);
        continue;
      }
      if (!diKode && !berurutan(nm, huruf)) continue;
      if (nm === w) k = 0;
      else if (kd === w || bc === w) k = 1;
      else if (nm.startsWith(w)) k = 2;
      else if (nm.includes(kataW)) k = 3;
      else if (nm.includes(w)) k = 4;
      else if (diKode) k = 5;
      else k = 6;
      ember[k]!.push(i);
    }
    this.terakhir = { x, w, kategori: p.kategori, jual, ember };
    return ember;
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
  if (p.jual) syarat.push("item_type IS NOT 'RAW_MATERIAL'");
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
