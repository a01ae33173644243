// The cashier search ranks in memory; these cases hold it to the SQL form it replaced, run on the same
// SQLite build: the same rows, scores and order for every word, category, limit and offset below.
import { beforeEach, describe, expect, it } from 'vitest';
import { duaKoneksiSatuBerkas, pakaiDbNode } from './uji/sqliteNode';
import { antre, deleteCatalogEntries, escLike, lepasTarikan, listLocalProducts, polaBerurutan, profilCari, resetStoreLocalData, searchProducts, tahapkanTarikan, upsertProducts, type SaringProduk } from '.';
import { buatPenanganPesan, type Nilai, type Pesan } from './pelaksana';

const E = "ESCAPE '\\'";

// The former query, with the code added as the last key so that equal names have one order.
async function rujukan(query: string, category: string | null, limit: number, offset: number, jual = false) {
  const w = query.trim().toLowerCase();
  const params: Nilai[] = w ? [w, escLike(w) + '%', '% ' + escLike(w) + '%', '%' + escLike(w) + '%', polaBerurutan(w)] : [];
  const syarat = w ? [`(nama LIKE ?5 ${E} OR kode LIKE ?4 ${E} OR barcode LIKE ?4 ${E})`] : [];
  if (category && category !== 'all') {
    params.push(category);
    syarat.push(`kategori = ?${params.length}`);
  }
  if (jual) syarat.push("item_type IS NOT 'RAW_MATERIAL'");
  params.push(limit, offset);
  const skor = w
    ? `CASE
      WHEN lower(nama) = ?1 THEN 100
      WHEN lower(kode) = ?1 OR lower(barcode) = ?1 THEN 95
      WHEN nama LIKE ?2 ${E} THEN 80
      WHEN nama LIKE ?3 ${E} THEN 70
      WHEN nama LIKE ?4 ${E} THEN 50
      WHEN kode LIKE ?4 ${E} OR barcode LIKE ?4 ${E} THEN 40
      ELSE 30 END`
    : '0';
  const sql = `SELECT *, ${skor} AS match_score
    FROM products ${syarat.length ? 'WHERE ' + syarat.join(' AND ') : ''}
    ORDER BY match_score DESC, nama ASC, kode ASC LIMIT ?${params.length - 1} OFFSET ?${params.length}`;
  return (await antre((db) => db.sql(sql, params))).rows;
}

const PRODUK = [
  ['K1', 'Kopi Susu', null, 'Minuman'],
  ['K2', 'Es Kopi', null, 'Minuman'],
  ['K3', 'Kopi', null, 'Minuman'],
  ['K3b', 'KOPI', '0042', 'Minuman'],
  ['KOPI', 'Gula Aren', null, null],
  ['kopi-2', 'Gula Batu', 'KOPI', null],
  ['X1', 'Teh Manis', '899kopi1', 'Minuman'],
  ['D1', 'Diskon 50% Sabun', '50%', 'Sabun'],
  ['D2', 'Diskon 500 Sabun', '500', 'Sabun'],
  ['D3', '50%', null, 'Sabun'],
  ['U1', 'tas_kecil', null, null],
  ['U2', 'tasXkecil', 'TAS_1', null],
  ['B1', 'Back\\slash', null, null],
  ['B2', 'Back\\\\slash', 'a\\b', null],
  ['E1', 'Éclair Cokelat', null, 'Roti'],
  ['E2', 'éclair Keju', null, 'Roti'],
  ['E3', 'ÉCLAIR', 'ÉCL', 'Roti'],
  ['M1', 'Mie 😀 Goreng', null, null],
  ['M2', 'Mie ￼ Rebus', null, null],
  ['S1', 'Sabun  Mandi', '8991234567890', 'Sabun'],
  ['S2', 'sabun cair', '08991234567890', 'Sabun'],
  ['S3', 'Sabun', '899', 'Sabun'],
  ['A1', 'Air', null, null],
  ['A2', 'Air', null, null],
  ['A0', 'Air', '0', null],
  ['T1', '  Tepung  ', null, null],
  // A code that is its own barcode, a code that is another row's barcode, digits in names, codes and
  // barcodes, and characters outside letters and digits (which the copy's character bits lump together).
  ['Z9', 'Zaitun 9', 'Z9', 'Minuman'],
  ['0042', 'dua 12 Dua Belas', '12', 'Minuman'],
  ['N12', 'nomor 21', '0012', null],
  ['Q1', 'QxZ-9/8', '98-7', null],
  ['Q2', 'q~z', null, null],
  // Side by side in the copy's order (one name, by code): one's barcode, then the next one's code.
  ['Y1', 'Yoghurt', '77', null],
  ['Y2', 'Yoghurt', '27', null],
  // The word inside a word first and after a blank later; a name that begins with the word whose barcode is
  // the word; a name holding the word twice, neither after a blank.
  ['W1', 'Eskopi Kopi', null, 'Minuman'],
  ['W2', 'Kopi Tubruk', 'kopi', null],
  ['W3', 'Air Kopi', 'AIR', null],
  ['W4', 'xkopixkopi', null, null],
] as const;

const KATA = [
  'kopi', 'KOPI', 'kpi', 'k', 'op', 'kopi susu', ' kopi ', 'es', '50%', '50', '%', '_', 's_k', 'tas_', '\\', '\\\\', 'a\\b',
  'éclair', 'ÉCLAIR', 'écl', 'clair', '😀', 'mie', 'e ', ' ', 'sabun', 'abun', 'sbn', '899', '8991234567890', '0899',
  '1234', 'air', 'a', 'r', 'tepung', 'zz', 'x', 'KOPI-2', 'brg', 'e\u0301',
  '12', '21', '0042', '0012', '9', '98', '89', 'z9', 'Z9', 'dua 12', 'dua belas', '12 dua', '9/8', 'x-9', '-', '/', '~', 'q', 'qz', 'é', 'É', 'ü',
  // Across a code and its barcode, across two rows, and the separator of the joined codes itself.
  '4212', 'z9z9', '77y2', '\u0001', 'a\u0001',
];

// Both ways the worker answers: ranked in memory (codes matched row by row, or in their joined text), and
// (right after a write to the table) in SQL.
describe.each([
  ['in memory', { cariTenangMs: 0 }],
  ['in memory, codes matched in one text', { cariTenangMs: 0, batasGabungKode: 0 }],
  ['in SQL right after a write', { cariTenangMs: 1e9 }],
])('cashier search %s: same answers as the SQL form', (_, pilihan) => {
  beforeEach(async () => {
    pakaiDbNode(pilihan);
    await upsertProducts(PRODUK.map(([kode, nama, barcode, kategori]) => ({ kode, nama, barcode, kategori })));
  });

  it('every word, with and without a category, at several pages', async () => {
    let dibandingkan = 0;
    for (const w of KATA)
      for (const kat of [null, 'all', 'Minuman', 'Sabun', 'Roti', 'Tidak ada'])
        for (const [limit, offset] of [[20, 0], [3, 0], [3, 2], [1, 4], [0, 0], [-1, 0], [-1, 3], [100, 50]] as const) {
          const harap = await rujukan(w, kat, limit, offset);
          const dapat = await searchProducts(w, kat, limit, offset);
          expect(dapat, `${JSON.stringify(w)} ${kat} ${limit}/${offset}`).toEqual(harap);
          // The same keys in the same order: the rows are handed on as they come.
          expect(dapat.map((r) => Object.keys(r).join()), JSON.stringify(w)).toEqual(harap.map((r) => Object.keys(r).join()));
          dibandingkan += harap.length;
        }
    expect(dibandingkan).toBeGreaterThan(1000);
    // Thousands of comparisons: about 4 s alone, more on a machine that is building at the same time.
  }, 30_000);

  it('follows every change of the table: upsert, delete, reset, and a write through plain SQL', async () => {
    expect((await searchProducts('kopi')).map((r) => r.kode)).toContain('K1');
    await upsertProducts([{ kode: 'K1', nama: 'Teh Tarik', barcode: 'KOPI' }]);
    expect((await searchProducts('kopi')).find((r) => r.kode === 'K1')?.match_score).toBe(95);
    await deleteCatalogEntries(['K1'], []);
    expect((await searchProducts('kopi')).map((r) => r.kode)).not.toContain('K1');
    await antre((db) => db.sql("UPDATE products SET nama = 'Kopi Baru' WHERE kode = 'D1'"));
    expect((await searchProducts('kopi baru')).map((r) => [r.kode, r.match_score])).toEqual([['D1', 100]]);
    await antre((db) => db.tx([{ sql: "INSERT INTO products (kode, nama) VALUES ('N1', 'Kopi Nusantara')" }]));
    expect((await searchProducts('nusantara')).map((r) => r.kode)).toEqual(['N1']);
    await resetStoreLocalData();
    expect(await searchProducts('kopi')).toEqual([]);
  });

  it('a later page of a search follows writes, the category and the kind of search: never the ranking of another', async () => {
    await upsertProducts([
      { kode: 'R1', nama: 'Kopi Mentah', itemType: 'RAW_MATERIAL' },
      { kode: 'R2', nama: 'Biji kopi', barcode: 'kopi', itemType: 'RAW_MATERIAL' },
    ]);
    const banding = async (w: string, kat: string | null, limit: number, offset: number, semuaJenis: boolean) =>
      expect(await searchProducts(w, kat, limit, offset, { semuaJenis }), `${w} ${kat} ${offset} ${semuaJenis}`).toEqual(
        await rujukan(w, kat, limit, offset, !semuaJenis),
      );
    for (const pertama of [false, true])
      for (const lalu of [false, true]) {
        await searchProducts('kopi', null, 2, 0, { semuaJenis: pertama });
        await banding('kopi', null, 3, 2, lalu);
      }
    await searchProducts('kopi', null, 2, 0);
    await upsertProducts([{ kode: 'K0', nama: 'kopi' }]);
    await banding('kopi', null, 3, 1, false);
    await searchProducts('kopi', 'Minuman', 2, 0);
    await banding('kopi', null, 3, 2, false);
    await banding('kopi', 'Minuman', 3, 2, false);
    await banding('kop', 'Minuman', 3, 2, false);
  });

  it('without a word: every row scores 0, by name then code', async () => {
    const r = await searchProducts('', 'all', 4, 0);
    expect(r.map((x) => [x.kode, x.match_score])).toEqual([['T1', 0], ['D3', 0], ['A0', 0], ['A1', 0]]);
  });
});

// The product list's search, as one scan of the table with LIKE (its form before the matches came from memory).
async function rujukanDaftar(f: SaringProduk) {
  const w = (f.search ?? '').trim().toLowerCase();
  const params: Nilai[] = [w, escLike(w) + '%', '%' + escLike(w) + '%'];
  const syarat = [`(nama LIKE ?3 ${E} OR kode LIKE ?3 ${E} OR barcode LIKE ?3 ${E})`];
  if (f.category && f.category !== 'all') {
    params.push(f.category);
    syarat.push(`kategori = ?${params.length}`);
  }
  if (f.stok === 'habis') syarat.push('sisa <= 0');
  else if (f.stok === 'ada') syarat.push('sisa > 0');
  if (typeof f.minPrice === 'number') {
    params.push(f.minPrice);
    syarat.push(`hargajual >= ?${params.length}`);
  }
  const urutan: Record<string, string> = {
    name: 'nama ASC',
    price_high: 'hargajual DESC, nama ASC',
    stock_low: 'CAST(sisa AS REAL) / skala_qty ASC, nama ASC',
    latest: 'updated_at IS NULL, updated_at DESC, nama ASC',
  };
  const where = 'WHERE ' + syarat.join(' AND ');
  const all = [...params, f.limit ?? 60, f.offset ?? 0];
  const sql = `SELECT *, CASE WHEN lower(nama) = ?1 THEN 100 WHEN lower(kode) = ?1 THEN 95 WHEN nama LIKE ?2 ${E} THEN 80 ELSE 30 END AS match_score
    FROM products ${where} ORDER BY match_score DESC, ${urutan[f.sort ?? 'name']} LIMIT ?${all.length - 1} OFFSET ?${all.length}`;
  const rows = (await antre((db) => db.sql(sql, all))).rows;
  const total = Number((await antre((db) => db.sql(`SELECT count(*) AS n FROM products ${where}`, params))).rows[0]!.n);
  return { rows, total };
}

// In memory, in SQL right after a write, and with more matches than the copy is used for (a scan then).
describe.each([
  ['matched in memory', { cariTenangMs: 0 }],
  ['matched in memory, codes in one text', { cariTenangMs: 0, batasGabungKode: 0 }],
  ['scanned right after a write', { cariTenangMs: 1e9 }],
  ['scanned above the match limit', { batasCocokSaring: 2 }],
])('product list search %s: same rows, order and count as the scan', (_, pilihan) => {
  beforeEach(async () => {
    pakaiDbNode(pilihan);
    await upsertProducts(
      PRODUK.map(([kode, nama, barcode, kategori], i) => ({ kode, nama, barcode, kategori, hargajual: (i % 5) * 1000, sisa: (i % 4) - 1, skalaQty: i % 3 ? 1 : 10 })),
    );
  });

  it('every word under filters, sorts and pages', async () => {
    let dibandingkan = 0;
    const saring: SaringProduk[] = [
      {},
      { category: 'Sabun' },
      { category: 'all', stok: 'ada', sort: 'price_high' },
      { stok: 'habis', sort: 'stock_low', minPrice: 1000 },
      { sort: 'latest', limit: 3, offset: 2 },
      { limit: 2, offset: 40 },
    ];
    for (const search of KATA)
      for (const f of saring) {
        const q = { ...f, search };
        if (!search.trim()) continue;
        const harap = await rujukanDaftar(q);
        const dapat = await listLocalProducts(q);
        expect(dapat.total, JSON.stringify(q)).toBe(harap.total);
        expect(dapat.rows, JSON.stringify(q)).toEqual(harap.rows);
        dibandingkan += harap.rows.length;
      }
    expect(dibandingkan).toBeGreaterThan(300);
  }, 30_000);

  it('follows every change of the table', async () => {
    const kode = async (search: string) => (await listLocalProducts({ search })).rows.map((r) => r.kode);
    expect(await kode('kopi')).toContain('K1');
    await upsertProducts([{ kode: 'K1', nama: 'Teh Tarik', barcode: 'xx' }]);
    expect(await kode('kopi')).not.toContain('K1');
    await antre((db) => db.sql("UPDATE products SET nama = 'Kopi Baru' WHERE kode = 'D1'"));
    expect(await kode('kopi baru')).toEqual(['D1']);
    await deleteCatalogEntries(['D1'], []);
    expect(await kode('kopi baru')).toEqual([]);
    await resetStoreLocalData();
    expect(await listLocalProducts({ search: 'kopi' })).toEqual({ rows: [], total: 0 });
  });
});

describe('products written by another page of the origin', () => {
  async function duaHalaman() {
    const [ka, kb] = await duaKoneksiSatuBerkas(`cari-${Math.random()}.db`);
    const halaman = (k: typeof ka) => {
      const tangani = buatPenanganPesan(async () => k);
      let id = 0;
      return async (isi: Record<string, unknown>) => {
        const j = await tangani({ id: ++id, ...isi } as Pesan);
        if (!j.ok) throw new Error(j.pesan);
        return j.hasil as { rows: Record<string, unknown>[] };
      };
    };
    const a = halaman(ka);
    const b = halaman(kb);
    await a({ op: 'buka', nama: '', wasmUrl: '' });
    await b({ op: 'buka', nama: '', wasmUrl: '' });
    await a({ op: 'sql', sql: 'CREATE TABLE products (kode TEXT PRIMARY KEY, nama TEXT NOT NULL, barcode TEXT, kategori TEXT, item_type TEXT)' });
    const cari = async (w: string) => (await a({ op: 'cari', w, kategori: null, limit: 20, offset: 0 })).rows.map((r) => [r.kode, r.nama]);
    return { a, b, cari };
  }

  it('are found by this page next time it searches', async () => {
    const { a, b, cari } = await duaHalaman();
    await a({ op: 'tx', langkah: [{ sql: "INSERT INTO products VALUES ('K1', 'Kopi Susu', NULL, NULL, NULL)" }] });
    expect(await cari('kopi')).toEqual([['K1', 'Kopi Susu']]);
    await b({ op: 'tx', langkah: [{ sql: "INSERT INTO products VALUES ('K2', 'Kopi Hitam', NULL, NULL, NULL)" }, { sql: "UPDATE products SET nama = 'Teh' WHERE kode = 'K1'" }] });
    expect(await cari('kopi')).toEqual([['K2', 'Kopi Hitam']]);
  });

  it('after another page wiped and refilled the table, a search never answers a different product', async () => {
    const { a, b, cari } = await duaHalaman();
    await a({ op: 'tx', langkah: [{ sql: "INSERT INTO products VALUES ('K1', 'Kopi Susu', NULL, NULL, NULL)" }] });
    expect(await cari('kopi')).toEqual([['K1', 'Kopi Susu']]);
    // The same row ids now hold other products.
    await b({ op: 'tx', langkah: [{ sql: 'DELETE FROM products' }, { sql: "INSERT INTO products VALUES ('T1', 'Teh Manis', NULL, NULL, NULL)" }] });
    expect(await cari('kopi')).toEqual([]);
    expect(await cari('teh')).toEqual([['T1', 'Teh Manis']]);
  });
});

describe('the first searches after a catalogue pull', () => {
  const bitaTarikan = (produk: { kode: string; nama: string }[]) => new TextEncoder().encode(JSON.stringify({ mode: 'full', products: produk })).buffer;
  const carianSql = async (w: string) => {
    await profilCari(true);
    const rows = await searchProducts(w);
    const p = await profilCari(false);
    return { kode: rows.map((r) => r.kode), sql: p.map((x) => x.sql) };
  };

  it('answer from the copy once every staged pull is released, in SQL while one is still open or after a plain write', async () => {
    // A quiet time longer than the test: only the release can end it.
    pakaiDbNode({ cariTenangMs: 1e9 });
    const a = (await tahapkanTarikan(bitaTarikan([{ kode: 'A1', nama: 'Kopi Aren' }, { kode: 'A2', nama: 'Teh' }])))!;
    const b = (await tahapkanTarikan(bitaTarikan([{ kode: 'B1', nama: 'Kopi Bubuk' }])))!;
    await upsertProducts({ tahap: a.tahap, jumlah: a.jumlah.produk });
    expect(await carianSql('kopi')).toEqual({ kode: ['A1'], sql: [true] });
    await lepasTarikan(a.tahap);
    // Another pull is still staged: its chunks may yet come.
    await upsertProducts({ tahap: b.tahap, jumlah: b.jumlah.produk });
    expect(await carianSql('kopi')).toEqual({ kode: ['A1', 'B1'], sql: [true] });
    await lepasTarikan(b.tahap);
    expect(await carianSql('kopi')).toEqual({ kode: ['A1', 'B1'], sql: [false] });
    // A write outside a pull keeps the quiet time as before, and the copy answers it afresh after the next release.
    await upsertProducts([{ kode: 'A3', nama: 'Kopi Cair' }]);
    expect(await carianSql('kopi')).toEqual({ kode: ['A1', 'B1', 'A3'], sql: [true] });
    const c = (await tahapkanTarikan(bitaTarikan([])))!;
    await lepasTarikan(c.tahap);
    expect(await carianSql('kopi')).toEqual({ kode: ['A1', 'B1', 'A3'], sql: [false] });
  });
});
