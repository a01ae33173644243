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
  kategori: (string | null)[];
  /** `topeng` of each folded name: two words a row. */
  topengNama: Int32Array;
  /** The codes, and apart from them the barcodes: a word of letters passes over every barcode of digits. */
  kode: KolomKode;
  barcode: KolomKode;
}

/** One of the columns a word may be held in besides the name: its folded texts and how to search them all. */
interface KolomKode {
  teks: (string | null)[];
  /** `topeng` of each row's text: two words a row. */
  topeng: Int32Array;
  /**
   * Every row's text in one, each followed by a separator (`PISAH`), and where each row's part starts: a word
   * with many candidate rows is looked for in it with one string search.
   */
  gabung: string;
  mulai: Int32Array;
  /** The bits of all the rows' texts together: a word holding a character none of them has is in none. */
  semua: [number, number];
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

/** A column's texts with their bits and their joined text (see `KolomKode`). */
function kolomKode(teks: (string | null)[]): KolomKode {
  const n = teks.length;
  const c: KolomKode = { teks, topeng: new Int32Array(n * 2), gabung: '', mulai: new Int32Array(n), semua: [0, 0] };
  const gabung: string[] = [];
  let panjang = 0;
  for (let i = 0; i < n; i++) {
    const t = teks[i] ?? '';
    const [a, d] = topeng(t);
    c.topeng[2 * i] = a;
    c.topeng[2 * i + 1] = d;
    c.semua[0] |= a;
    c.semua[1] |= d;
    c.mulai[i] = panjang;
    gabung.push(t + PISAH);
    panjang += t.length + 1;
  }
  c.gabung = gabung.join('');
  return c;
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
    const rowid: number[] = [];
    const bahanL: boolean[] = [];
    const namaL: string[] = [];
    const kategoriL: (string | null)[] = [];
    const kodeL: (string | null)[] = [];
    const barcodeL: (string | null)[] = [];
    const topengNama = new Int32Array(rows.length * 2);
    let i = 0;
    for (const [r, kodeAsli, namaAsli, barcodeAsli, kategoriAsli, bahan] of rows) {
      const nama = lipat(teks(namaAsli) ?? '');
      const kode = teks(kodeAsli);
      const barcode = teks(barcodeAsli);
      rowid.push(Number(r));
      bahanL.push(bahan === 1);
      namaL.push(nama);
      kodeL.push(kode === null ? null : lipat(kode));
      barcodeL.push(barcode === null ? null : lipat(barcode));
      kategoriL.push(teks(kategoriAsli));
      const tn = topeng(nama);
      topengNama[2 * i] = tn[0];
      topengNama[2 * i + 1] = tn[1];
      i++;
    }
    const x: Indeks = {
      rowid,
      bahan: bahanL,
      namaL,
      kategori: kategoriL,
      topengNama,
      kode: kolomKode(kodeL),
      barcode: kolomKode(barcodeL),
    };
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
    const { topengNama } = x;
    const diKode = this.cocokKode(x, w, ta, td);
    for (let i = 0; i < n; i++) {
      const bisaNama = ((ta & ~topengNama[2 * i]!) | (td & ~topengNama[2 * i + 1]!)) === 0;
      if ((bisaNama && x.namaL[i]!.includes(w)) || diKode[i]) hasil.push(x.rowid[i]!);
    }
    return hasil;
  }

  private bendera = new Uint8Array(0);

  /** For each row of the copy (1 or 0), whether its code or barcode holds `w`. */
  private cocokKode(x: Indeks, w: string, ta: number, td: number): Uint8Array {
    const n = x.rowid.length;
    if (this.bendera.length !== n) this.bendera = new Uint8Array(n);
    const b = this.bendera;
    b.fill(0);
    this.tandaiKolom(x.kode, b, w, ta, td);
    this.tandaiKolom(x.barcode, b, w, ta, td);
    return b;
  }

  /**
   * Marks in `b` the rows whose text in this column holds `w`: row by row where the bits allow few rows,
   * else by searching the joined text once and marking the row of each place found.
   */
  private tandaiKolom(c: KolomKode, b: Uint8Array, w: string, ta: number, td: number): void {
    if (((ta & ~c.semua[0]) | (td & ~c.semua[1])) !== 0) return;
    const n = c.teks.length;
    const tp = c.topeng;
    const bisa = (i: number) => ((ta & ~tp[2 * i]!) | (td & ~tp[2 * i + 1]!)) === 0;
    let banyak = 0;
    for (let i = 0; i < n; i++) if (bisa(i)) banyak++;
    if (banyak === 0) return;
    if (banyak <= this.batasGabungKode || w.includes(PISAH)) {
      for (let i = 0; i < n && banyak > 0; i++) {
        if (!bisa(i)) continue;
        banyak--;
        const t = c.teks[i];
        if (t !== null && t !== undefined && t.includes(w)) b[i] = 1;
      }
      return;
    }
    const { gabung: teks, mulai } = c;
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
    const { urut, awal } = this.ember(x, p, huruf, kataW);
    // A negative limit means no limit, as SQLite reads LIMIT.
    const akhir = Math.min(urut.length, limit < 0 ? Infinity : offset + limit);
    const hasil: { rowid: number; skor: number }[] = [];
    let k = 0;
    for (let j = offset; j < akhir; j++) {
      while (awal[k + 1]! <= j) k++;
      hasil.push({ rowid: x.rowid[urut[j]!]!, skor: SKOR[k]! });
    }
    return hasil;
  }

  /**
   * The matches of a search best first: `urut` holds the rows of each score (`SKOR`) in the copy's order, those
   * of score k from `awal[k]` up to `awal[k + 1]`. A later page of the search just made (the cashier screen reads
   * its first screenful, then the rest from row 96; a scroll reads on) takes the ranking of that one: same
   * word, filters and copy. A first page always scans.
   */
  private terakhir: { x: Indeks; w: string; kategori: string | null; jual: boolean; urut: Int32Array; awal: Int32Array } | null = null;
  private cocokI = new Int32Array(0);
  private kelas = new Uint8Array(0);

  private ember(x: Indeks, p: PermintaanCari, huruf: readonly string[], kataW: string): { urut: Int32Array; awal: Int32Array } {
    const { w } = p;
    const jual = !!p.jual;
    const t = this.terakhir;
    if (p.offset > 0 && t && t.x === x && t.w === w && t.kategori === p.kategori && t.jual === jual) return t;
    // Each match is noted in the copy's order with its score (`cocokI`, `kelas`) and counted, and the matches
    // are then put in their score's place in one pass over them: a list per score grown match by match cost
    // most of a search whose word many rows hold (50,000 barcodes hold "89900000").
    const n = x.rowid.length;
    if (this.kelas.length !== n) {
      this.kelas = new Uint8Array(n);
      this.cocokI = new Int32Array(n);
    }
    const { kelas, cocokI } = this;
    let m = 0;
    const TIDAK: number = SKOR.length;
    const hitung = new Int32Array(TIDAK + 1);
    const [ta, td] = topeng(w);
    const { topengNama } = x;
    const kodeCocok = this.cocokKode(x, w, ta, td);
    const kodeL = x.kode.teks;
    const barcodeL = x.barcode.teks;
    const pw = w.length;
    for (let i = 0; i < n; i++) {
      let k: number = TIDAK;
      const bisaNama = ((ta & ~topengNama[2 * i]!) | (td & ~topengNama[2 * i + 1]!)) === 0;
      const diKode = kodeCocok[i] === 1;
      if ((bisaNama || diKode) && (p.kategori === null || x.kategori[i] === p.kategori) && !(jual && x.bahan[i])) {
        const nm = x.namaL[i]!;
        const kd = kodeL[i];
        const bc = barcodeL[i];
        const kodeSama = (kd != null && kd.length === pw && kd === w) || (bc != null && bc.length === pw && bc === w);
        // One search of the name answers the rules that need it to hold the word: where it is first found
        // tells whether the name is the word or begins with it, and a blank before a later place can only
        // come at or after the first.
        const di = bisaNama ? nm.indexOf(w) : -1;
        if (di === 0) k = nm.length === pw ? 0 : kodeSama ? 1 : 2;
        else if (kodeSama) k = 1;
        else if (di > 0) k = nm.charCodeAt(di - 1) === 32 || nm.indexOf(kataW, di) >= 0 ? 3 : 4;
        else if (diKode) k = 5;
        else if (bisaNama && berurutan(nm, huruf)) k = 6;
      }
      if (k === TIDAK) continue;
      cocokI[m] = i;
      kelas[m++] = k;
      hitung[k]!++;
    }
    const awal = new Int32Array(TIDAK + 1);
    for (let k = 0; k < TIDAK; k++) awal[k + 1] = awal[k]! + hitung[k]!;
    const urut = new Int32Array(awal[TIDAK]!);
    const tulis = awal.slice(0, TIDAK);
    for (let j = 0; j < m; j++) urut[tulis[kelas[j]!]!++] = cocokI[j]!;
    this.terakhir = { x, w, kategori: p.kategori, jual, urut, awal };
    return this.terakhir;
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
