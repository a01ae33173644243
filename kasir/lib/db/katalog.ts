// The local catalogue: writes in chunks so that searches interleave with a long pull, and the searches.
import type { Langkah, Nilai } from './pelaksana';
import { antre, antreTulis, potong, semua, tanda, type Db, type PenjagaTulis } from './inti';
import { INDEKS_PRODUK } from './skema';
import { generasiKatalog } from './generasiKatalog';
import { escLike } from './cariProduk';
import {
  barisHarga,
  barisPelanggan,
  barisProduk,
  barisSatuan,
  type BarisProduk,
  type BarisSatuan,
  type HargaServer,
  type PelangganServer,
  type ProdukServer,
} from './barisKatalog';
import type { DaftarTahap, TarikanTahap } from './tahapKatalog';
import { cariDiIndeks, SQL_SATUAN_JSON } from './indeksPindai';

export const CHUNK_DELTA = 250;

export * from './barisKatalog';
export type { TarikanTahap } from './tahapKatalog';

/** `INSERT OR REPLACE INTO tabel (kolom)` of one row list each, as the statement over a JSON array of them. */
export const sisipJson = (tabel: string, kolom: readonly string[]) =>
  `INSERT OR REPLACE INTO ${tabel} (${kolom.join(', ')}) SELECT ${kolom.map((_, i) => `value->>${i}`).join(', ')} FROM jsonb_each(?1)`;

const KOLOM_PRODUK = [
  'kode', 'nama', 'barcode', 'hargajual', 'hargabeli', 'sisa', 'satuan', 'kategori', 'avatar', 'avatar_thumb_url',
  'avatar_url', 'terjual', 'skala_qty', 'rugi', 'item_type', 'batch_tracked', 'updated_at',
];
const SQL_PRODUK = `INSERT OR REPLACE INTO products (${KOLOM_PRODUK.join(', ')}) VALUES (${tanda(KOLOM_PRODUK.length)})`;
// The same write as one statement over the chunk's rows (pelaksana.ts, `sqlJson`).
const SQL_PRODUK_JSON = sisipJson('products', KOLOM_PRODUK);

// Rows at and above which a write of products drops the name, barcode and category indexes and builds them
// again after its last chunk, provided the table holds at most twice as many rows already.
export const AMBANG_TANPA_INDEKS = 2_500;
// Chunks of such a bulk write: without the indexes a chunk touches only the table's own pages, and what is
// left of its cost is the commit (one IndexedDB transaction each), so fewer, larger chunks; still small
// enough that a search waits for at most one of them.
export const CHUNK_MASSAL = 1_000;
// A first load (the catalogue empty when the write starts) has nothing yet to search between its chunks; what
// waits there is the rest of the queue (a sale, a queue send). Each transaction costs a file lock and a read of
// the file's metadata back from IndexedDB besides its commit, about 60-80 ms in WebKitGTK: 50 of them were half
// of a 50,000-product first load there. At this size another operation waits at most about 0.3 s.
export const CHUNK_MUAT_AWAL = 5_000;

/** A staged pull's list (tahapKatalog.ts): its writes name ranges of the rows the worker holds. */
export interface DaftarTertahap {
  tahap: number;
  jumlah: number;
}
const diTahap = (v: unknown): v is DaftarTertahap => !Array.isArray(v);

/**
 * A guard (a catalogue pull's) makes every chunk conditional: see `penjagaKatalog`. The products come as a
 * list, or as a staged pull's products (written from the rows the worker holds).
 */
export async function upsertProducts(daftar: readonly ProdukServer[] | DaftarTertahap, penjaga?: PenjagaTulis): Promise<void> {
  const jumlah = diTahap(daftar) ? daftar.jumlah : daftar.length;
  // Catalogues arrive in code order, so each chunk of 250 rows lands in a few pages of the table but in
  // hundreds of pages of the name and barcode indexes, each of which IndexedDB then stores anew: that was
  // most of a large pull. Building the indexes once at the end costs about as much as a few chunks.
  // Meanwhile the searches between chunks give the same answers, only slower; a pull that is cut short
  // (a reload, a crash) leaves them to the next open, which creates missing indexes.
  const ada = jumlah >= AMBANG_TANPA_INDEKS ? await getProductCount() : 0;
  const tanpaIndeks = jumlah >= AMBANG_TANPA_INDEKS && ada <= jumlah * 2;
  if (tanpaIndeks) await antreTulis(penjaga, INDEKS_PRODUK.map((x) => ({ sql: `DROP INDEX IF EXISTS ${x.nama}` })));
  try {
    const ukuran = !tanpaIndeks ? CHUNK_DELTA : ada === 0 ? CHUNK_MUAT_AWAL : CHUNK_MASSAL;
    const cap = new Date().toISOString();
    // One queue item per chunk, each queued when the previous one is done: operations that arrive meanwhile
    // (a cashier's search) run between chunks instead of after the whole pull.
    for (let i = 0; i < jumlah; i += ukuran)
      await antreTulis(penjaga, [
        diTahap(daftar)
          ? { sql: SQL_PRODUK, sqlJson: SQL_PRODUK_JSON, dariTahap: { tahap: daftar.tahap, daftar: 'produk', mulai: i, akhir: i + ukuran } }
          : { sql: SQL_PRODUK, sqlJson: SQL_PRODUK_JSON, banyak: daftar.slice(i, i + ukuran).map((p) => barisProduk(p, cap)) },
      ]);
  } finally {
    if (tanpaIndeks) await antre((db) => db.tx(INDEKS_PRODUK.map((x) => ({ sql: x.buat }))));
  }
}

function langkahGanti(tabel: string, kolom: string[], baris: Nilai[][] | { daftar: DaftarTahap; tahap: DaftarTertahap }): Langkah[] {
  const sisip = `INSERT OR REPLACE INTO ${tabel} (${kolom.join(',')}) VALUES (${tanda(kolom.length)})`;
  const sqlJson = sisipJson(tabel, kolom);
  const isi: Langkah[] = Array.isArray(baris)
    ? baris.length
      ? [{ sql: sisip, sqlJson, banyak: baris }]
      : []
    : baris.tahap.jumlah
      ? [{ sql: sisip, sqlJson, dariTahap: { tahap: baris.tahap.tahap, daftar: baris.daftar } }]
      : [];
  return [{ sql: `DELETE FROM ${tabel}` }, ...isi];
}

function gantiSeluruh(tabel: string, kolom: string[], baris: Nilai[][] | { daftar: DaftarTahap; tahap: DaftarTertahap }, penjaga?: PenjagaTulis) {
  return antreTulis(penjaga, langkahGanti(tabel, kolom, baris)).then(() => undefined);
}

const KOLOM_SATUAN = ['kode_barang', 'nama_satuan', 'qty_dasar', 'harga_jual'];
const KOLOM_HARGA = ['kode_barang', 'kode_tipe', 'harga'];
const KOLOM_PELANGGAN = ['kode', 'nama', 'kode_tipe_harga'];

/** Each of these replaces the whole table, from a list or from a staged pull's list. */
export const upsertProductUnits = (daftar: readonly BarisSatuan[] | DaftarTertahap, penjaga?: PenjagaTulis) =>
  gantiSeluruh('product_units', KOLOM_SATUAN, diTahap(daftar) ? { daftar: 'satuan', tahap: daftar } : daftar.map(barisSatuan), penjaga);
export const upsertProductPrices = (daftar: readonly HargaServer[] | DaftarTertahap, penjaga?: PenjagaTulis) =>
  gantiSeluruh('product_prices', KOLOM_HARGA, diTahap(daftar) ? { daftar: 'harga', tahap: daftar } : daftar.map(barisHarga), penjaga);
export const upsertCustomers = (daftar: readonly PelangganServer[] | DaftarTertahap, penjaga?: PenjagaTulis) =>
  gantiSeluruh('customers', KOLOM_PELANGGAN, diTahap(daftar) ? { daftar: 'pelanggan', tahap: daftar } : daftar.map(barisPelanggan), penjaga);

/** Stages a pull's answer (its bytes, or the answer read) in the database worker; null when it is no JSON object. */
export const tahapkanTarikan = (isi: unknown): Promise<TarikanTahap | null> => antre((db) => db.tahap(isi));
/** Lets the worker drop a staged pull once its writes are done (or given up). */
export const lepasTarikan = (tahap: number): Promise<void> => antre((db) => db.lepasTahap(tahap));

export const upsertCategories = (daftar: readonly string[], penjaga?: PenjagaTulis) =>
  gantiSeluruh('categories', ['nama'], daftar.map((x) => [x]), penjaga);
export const upsertPriceTypes = (daftar: readonly { kode: string; nama: string }[], penjaga?: PenjagaTulis) =>
  gantiSeluruh('price_types', ['kode', 'nama'], daftar.map((x) => [x.kode, x.nama ?? '']), penjaga);
export const upsertPaymentMethods = (daftar: readonly { nama: string }[], penjaga?: PenjagaTulis) =>
  gantiSeluruh('payment_methods', ['nama'], daftar.map((x) => [x.nama]), penjaga);

/** What a full pull replaces besides the products: each table whole, all of them in one transaction. */
export interface TabelKatalogPenuh {
  kategori: readonly string[];
  tipeHarga: readonly { kode: string; nama: string }[];
  metodeBayar: readonly { nama: string }[];
  satuan: readonly BarisSatuan[] | DaftarTertahap;
  harga: readonly HargaServer[] | DaftarTertahap;
  pelanggan: readonly PelangganServer[] | DaftarTertahap;
}

/**
 * A full pull's other tables in one transaction (they were six, each a commit of its own: 25-45 ms apiece in
 * WebKitGTK). As before, each table ends up holding exactly the pull's rows.
 */
export function gantiTabelKatalogPenuh(t: TabelKatalogPenuh, penjaga?: PenjagaTulis): Promise<void> {
  const langkah = [
    ...langkahGanti('categories', ['nama'], t.kategori.map((x) => [x])),
    ...langkahGanti('price_types', ['kode', 'nama'], t.tipeHarga.map((x) => [x.kode, x.nama ?? ''])),
    ...langkahGanti('payment_methods', ['nama'], t.metodeBayar.map((x) => [x.nama])),
    ...langkahGanti('product_units', KOLOM_SATUAN, diTahap(t.satuan) ? { daftar: 'satuan', tahap: t.satuan } : t.satuan.map(barisSatuan)),
    ...langkahGanti('product_prices', KOLOM_HARGA, diTahap(t.harga) ? { daftar: 'harga', tahap: t.harga } : t.harga.map(barisHarga)),
    ...langkahGanti('customers', KOLOM_PELANGGAN, diTahap(t.pelanggan) ? { daftar: 'pelanggan', tahap: t.pelanggan } : t.pelanggan.map(barisPelanggan)),
  ];
  return antreTulis(penjaga, langkah).then(() => undefined);
}

export async function upsertCustomersDelta(daftar: readonly PelangganServer[], penjaga?: PenjagaTulis): Promise<void> {
  if (!daftar.length) return;
  await antreTulis(penjaga, [
    { sql: 'INSERT OR REPLACE INTO customers (kode, nama, kode_tipe_harga) VALUES (?,?,?)', banyak: daftar.map(barisPelanggan) },
  ]);
}

export async function replaceProductChildrenFor(
  kode: readonly string[],
  harga: readonly HargaServer[],
  satuan: readonly BarisSatuan[],
  penjaga?: PenjagaTulis,
): Promise<void> {
  if (!kode.length) return;
  for (const bagian of potong(kode, CHUNK_DELTA)) {
    const ada = new Set(bagian);
    const h = harga.filter((x) => ada.has(x.kode_barang));
    const u = satuan.filter((x) => ada.has(x.kode_barang));
    await antreTulis(penjaga, [
      { sql: `DELETE FROM product_prices WHERE kode_barang IN (${tanda(bagian.length)})`, params: bagian },
      { sql: `DELETE FROM product_units WHERE kode_barang IN (${tanda(bagian.length)})`, params: bagian },
      ...(h.length ? [{ sql: 'INSERT OR REPLACE INTO product_prices (kode_barang, kode_tipe, harga) VALUES (?,?,?)', banyak: h.map(barisHarga) }] : []),
      ...(u.length
        ? [{ sql: 'INSERT OR REPLACE INTO product_units (kode_barang, nama_satuan, qty_dasar, harga_jual) VALUES (?,?,?,?)', banyak: u.map(barisSatuan) }]
        : []),
    ]);
  }
}

export async function deleteCatalogEntries(produk: readonly string[], pelanggan: readonly string[], penjaga?: PenjagaTulis): Promise<void> {
  if (!produk.length && !pelanggan.length) return;
  const langkah: Langkah[] = [];
  for (const b of potong(produk, CHUNK_DELTA)) {
    const q = tanda(b.length);
    langkah.push(
      { sql: `DELETE FROM products WHERE kode IN (${q})`, params: b },
      { sql: `DELETE FROM product_prices WHERE kode_barang IN (${q})`, params: b },
      { sql: `DELETE FROM product_units WHERE kode_barang IN (${q})`, params: b },
    );
  }
  for (const b of potong(pelanggan, CHUNK_DELTA)) langkah.push({ sql: `DELETE FROM customers WHERE kode IN (${tanda(b.length)})`, params: b });
  await antreTulis(penjaga, langkah);
}

// ---- searches ----

export { escLike, polaBerurutan } from './cariProduk';

const E = "ESCAPE '\\'";

// With a search word the ranking runs beside the connection (cariProduk.ts), by these rules: a row matches
// when its name holds the word's characters in order (LIKE '%k%p%i%'), or its code or barcode holds the word;
// score: name = word 100, code or barcode = word 95, name begins with it 80, a word of the name does 70,
// name holds it 50, code or barcode holds it 40, else 30; by score, then name (then code). LIKE folds ASCII
// letters only, as lower() does, and the word's %, _ and backslash are literal.
// Selling (the cashier's search, scan and grid) never offers raw materials; `semuaJenis` (stock lines) does.
export function searchProducts(
  query: string | null | undefined,
  category?: string | null,
  limit = 20,
  offset = 0,
  opsi: { semuaJenis?: boolean } = {},
): Promise<BarisProduk[]> {
  const w = (query ?? '').trim().toLowerCase();
  const kategori = category && category !== 'all' ? category : null;
  const jual = !opsi.semuaJenis;
  if (w) return antre(async (db) => (await db.cari({ w, kategori, limit, offset, ...(jual ? { jual } : {}) })).rows as unknown as BarisProduk[]);
  // Without a word every row scores 0: the name index gives the order.
  const params: Nilai[] = [];
  const syarat: string[] = [];
  if (kategori) {
    params.push(kategori);
    syarat.push('kategori = ?1');
  }
  if (jual) syarat.push(SYARAT_DIJUAL);
  params.push(limit, offset);
  const sql = `SELECT *, 0 AS match_score FROM products ${syarat.length ? 'WHERE ' + syarat.join(' AND ') : ''}
    ORDER BY nama ASC, kode ASC LIMIT ?${params.length - 1} OFFSET ?${params.length}`;
  return antre((db) => semua<BarisProduk>(db, sql, params));
}

export const SYARAT_DIJUAL = "item_type IS NOT 'RAW_MATERIAL'";

export interface SaringProduk {
  search?: string | null;
  category?: string | null;
  stok?: 'habis' | 'ada' | null;
  minPrice?: number | null;
  maxPrice?: number | null;
  sort?: string | null;
  limit?: number;
  offset?: number;
}

const URUTAN: Record<string, string> = {
  name: 'nama ASC',
  price_low: 'hargajual ASC, nama ASC',
  price_high: 'hargajual DESC, nama ASC',
  // Stock is stored at each product's scale: only the real quantity compares across scales.
  stock_low: 'CAST(sisa AS REAL) / skala_qty ASC, nama ASC',
  stock_high: 'CAST(sisa AS REAL) / skala_qty DESC, nama ASC',
  latest: 'updated_at IS NULL, updated_at DESC, nama ASC',
};

export function listLocalProducts(f: SaringProduk = {}): Promise<{ rows: BarisProduk[]; total: number }> {
  const w = (f.search ?? '').trim().toLowerCase();
  // The same query in two forms: `pindai` matches the word with LIKE over every row; the other one (`?1`
  // holds the row ids of the matches, found beside the connection) reads only the matching rows.
  const bangun = (pindai: boolean) => {
    const params: Nilai[] = pindai ? [] : [null];
    const syarat: string[] = [];
    let skor = '0';
    if (w) {
      const a = params.length + 1;
      params.push(w, escLike(w) + '%');
      skor = `CASE WHEN lower(nama) = ?${a} THEN 100 WHEN lower(kode) = ?${a} THEN 95 WHEN nama LIKE ?${a + 1} ${E} THEN 80 ELSE 30 END`;
      if (pindai) {
        params.push('%' + escLike(w) + '%');
        syarat.push(`(nama LIKE ?${a + 2} ${E} OR kode LIKE ?${a + 2} ${E} OR barcode LIKE ?${a + 2} ${E})`);
      } else syarat.push('rowid IN (SELECT value FROM json_each(?1))');
    }
    if (f.category && f.category !== 'all') {
      params.push(f.category);
      syarat.push(`kategori = ?${params.length}`);
    }
    if (f.stok === 'habis') syarat.push('sisa <= 0');
    else if (f.stok === 'ada') syarat.push('sisa > 0');
    if (typeof f.minPrice === 'number' && Number.isFinite(f.minPrice)) {
      params.push(f.minPrice);
      syarat.push(`hargajual >= ?${params.length}`);
    }
    if (typeof f.maxPrice === 'number' && Number.isFinite(f.maxPrice)) {
      params.push(f.maxPrice);
      syarat.push(`hargajual <= ?${params.length}`);
    }
    const where = syarat.length ? 'WHERE ' + syarat.join(' AND ') : '';
    // Only the table's own keys: an inherited name ("constructor") would put a function's text into the SQL.
    const urutan = f.sort && Object.prototype.hasOwnProperty.call(URUTAN, f.sort) ? URUTAN[f.sort]! : URUTAN.name!;
    const urut = (w ? 'match_score DESC, ' : '') + urutan;
    const p2 = [...params, f.limit ?? 60, f.offset ?? 0];
    return { skor, where, urut, params, p2 };
  };
  const pindai = bangun(true);
  const hitung = (db: Db) =>
    semua<{ n: number }>(db, `SELECT count(*) AS n FROM products ${pindai.where}`, pindai.params).then((r) => Number(r[0]?.n ?? 0));
  return antre(async (db) => {
    if (!w) {
      // The name index gives the page; counting reads the table once more.
      const { where, urut, p2 } = pindai;
      const rows = await semua<BarisProduk>(db, `SELECT *, 0 AS match_score FROM products ${where} ORDER BY ${urut} LIMIT ?${p2.length - 1} OFFSET ?${p2.length}`, p2);
      return { rows, total: await hitung(db) };
    }
    // The count rides on the page's query instead of a second pass.
    const sql = (q: ReturnType<typeof bangun>) =>
      `SELECT *, ${q.skor} AS match_score, count(*) OVER () AS jumlah_cocok FROM products ${q.where} ORDER BY ${q.urut} LIMIT ?${q.p2.length - 1} OFFSET ?${q.p2.length}`;
    const cocok = bangun(false);
    const rows = (await db.saring({ w, sql: sql(cocok), params: cocok.p2.slice(1), pindai: { sql: sql(pindai), params: pindai.p2 } }))
      .rows as unknown as (BarisProduk & { jumlah_cocok?: number })[];
    // A page past the last match has no row to carry the count.
    const total = rows.length ? Number(rows[0]!.jumlah_cocok) : (f.offset ?? 0) > 0 ? await hitung(db) : 0;
    for (const r of rows) delete r.jumlah_cocok;
    return { rows, total };
  });
}

export function findProductByScan(teks: string | null | undefined, opsi: { semuaJenis?: boolean } = {}): Promise<BarisProduk | null> {
  const s = (teks ?? '').trim();
  if (!s) return Promise.resolve(null);
  const dariIndeks = cariDiIndeks(s, opsi.semuaJenis);
  if (dariIndeks !== undefined) return Promise.resolve(dariIndeks?.produk ?? null);
  return cariPindaiDb(s, opsi);
}

/** The scan's look-up in the database itself (what the page's copy answers for, indeksPindai.ts). */
export function cariPindaiDb(s: string, opsi: { semuaJenis?: boolean } = {}): Promise<BarisProduk | null> {
  const jual = opsi.semuaJenis ? '' : ` AND ${SYARAT_DIJUAL}`;
  // Two indexed look-ups in one statement; the barcode match comes first and wins.
  return antre(
    async (db) =>
      (
        await semua<BarisProduk>(
          db,
          `SELECT * FROM (SELECT * FROM products WHERE barcode = ?1${jual} LIMIT 1) UNION ALL SELECT * FROM (SELECT * FROM products WHERE kode = ?1${jual} LIMIT 1) LIMIT 1`,
          [s],
        )
      )[0] ?? null,
  );
}

export interface SatuanProduk {
  namaSatuan: string;
  qtyDasar: number;
  hargaJual: number;
}

/**
 * A scan's product together with its sales units, in one statement: a scan that goes on to the cart needs
 * both, and each statement is a round trip to the database worker. Both come from the same snapshot.
 */
export function findProductByScanWithUnits(
  teks: string | null | undefined,
  opsi: { semuaJenis?: boolean } = {},
): Promise<{ produk: BarisProduk; satuan: SatuanProduk[] } | null> {
  const s = (teks ?? '').trim();
  if (!s) return Promise.resolve(null);
  const dariIndeks = cariDiIndeks(s, opsi.semuaJenis);
  if (dariIndeks !== undefined) return Promise.resolve(dariIndeks);
  return cariPindaiSatuanDb(s, opsi);
}

/** The scan's look-up with units in the database itself. */
export function cariPindaiSatuanDb(s: string, opsi: { semuaJenis?: boolean } = {}): Promise<{ produk: BarisProduk; satuan: SatuanProduk[] } | null> {
  const jual = opsi.semuaJenis ? '' : ` AND ${SYARAT_DIJUAL}`;
  return antre(async (db) => {
    const baris = (
      await semua<BarisProduk & { satuan_json: string | null }>(
        db,
        `SELECT p.*, ${SQL_SATUAN_JSON} AS satuan_json
          FROM (SELECT * FROM (SELECT * FROM products WHERE barcode = ?1${jual} LIMIT 1) UNION ALL SELECT * FROM (SELECT * FROM products WHERE kode = ?1${jual} LIMIT 1) LIMIT 1) p`,
        [s],
      )
    )[0];
    if (!baris) return null;
    const { satuan_json, ...produk } = baris;
    return { produk: produk as BarisProduk, satuan: satuan_json ? (JSON.parse(satuan_json) as SatuanProduk[]) : [] };
  });
}

export function getProductUnits(kode: string): Promise<{ namaSatuan: string; qtyDasar: number; hargaJual: number }[]> {
  return antre((db) =>
    semua(db, 'SELECT nama_satuan AS namaSatuan, qty_dasar AS qtyDasar, harga_jual AS hargaJual FROM product_units WHERE kode_barang = ? ORDER BY qty_dasar ASC', [kode]),
  );
}

export function getProductPrices(kode: string): Promise<{ kode_tipe: string; harga: number }[]> {
  return antre((db) => semua(db, 'SELECT kode_tipe, harga FROM product_prices WHERE kode_barang = ?', [kode]));
}

export function getCategories(): Promise<string[]> {
  return antre(async (db) => (await semua<{ nama: string }>(db, 'SELECT nama FROM categories ORDER BY nama')).map((r) => r.nama));
}

export function getPriceTypes(): Promise<{ kode: string; nama: string }[]> {
  return antre((db) => semua(db, 'SELECT kode, nama FROM price_types'));
}

export function getPaymentMethods(): Promise<string[]> {
  return antre(async (db) => (await semua<{ nama: string }>(db, 'SELECT nama FROM payment_methods')).map((r) => r.nama));
}

export function searchCustomers(query: string | null | undefined, limit = 30): Promise<{ kode: string; nama: string | null; kode_tipe_harga: string | null }[]> {
  const w = (query ?? '').trim().toLowerCase();
  return antre((db) =>
    w
      ? semua(db, `SELECT kode, nama, kode_tipe_harga FROM customers WHERE nama LIKE ?1 ${E} OR kode LIKE ?1 ${E} ORDER BY nama LIMIT ?2`, [
          '%' + escLike(w) + '%',
          limit,
        ])
      : semua(db, 'SELECT kode, nama, kode_tipe_harga FROM customers ORDER BY nama LIMIT ?', [limit]),
  );
}

export function getProductCount(): Promise<number> {
  return antre(async (db) => Number((await semua<{ n: number }>(db, 'SELECT count(*) AS n FROM products'))[0]?.n ?? 0));
}

/** Of these codes, the products whose receipts need an expiry date. */
export function kodeWajibKedaluwarsa(kode: readonly string[]): Promise<string[]> {
  if (!kode.length) return Promise.resolve([]);
  return antre(async (db) =>
    (await semua<{ kode: string }>(db, `SELECT kode FROM products WHERE batch_tracked = 1 AND kode IN (${tanda(kode.length)})`, [...kode])).map(
      (r) => r.kode,
    ),
  );
}

let wajibTerakhir: { kunci: string; generasi: number; hasil: Promise<string[]> } | null = null;

/**
 * `kodeWajibKedaluwarsa`, answered from the last look-up of the same codes while no statement that may change
 * the products has been sent since it was asked (the catalogue's generation), else asked again. A form asks
 * ahead as its lines change, so that its save finds the answer ready instead of waiting for the database.
 */
export function kodeWajibKedaluwarsaTerkini(kode: readonly string[]): Promise<string[]> {
  const kunci = [...new Set(kode)].sort().join('\n');
  const generasi = generasiKatalog();
  if (wajibTerakhir && wajibTerakhir.kunci === kunci && wajibTerakhir.generasi === generasi) return wajibTerakhir.hasil;
  const isi = { kunci, generasi, hasil: kodeWajibKedaluwarsa(kode) };
  wajibTerakhir = isi;
  isi.hasil.catch(() => {
    if (wajibTerakhir === isi) wajibTerakhir = null;
  });
  return isi.hasil;
}
