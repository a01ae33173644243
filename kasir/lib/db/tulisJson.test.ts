// A list write handed over as one JSON text (`sqlJson`) stores every row exactly as binding it row by row does.
import { describe, expect, it } from 'vitest';
import { pakaiDbNode } from './uji/sqliteNode';
import { buatPenanganPesan, teksJsonBaris, type Jawaban, type Langkah, type Nilai } from './pelaksana';
import { bukaNode } from './uji/sqliteNode';
import { antre, barisProduk, upsertProducts, upsertProductUnits, upsertCustomers, sisipJson, getProductCount, type ProdukServer } from '.';

// Values whose JSON text is awkward: escapes, non-ASCII, emoji (a surrogate pair), quotes and backslashes,
// numbers at the edges of SQLite's integer and of doubles, a negative zero, NULLs.
const TEKS: (string | null)[] = [
  'Kopi "Hitam" \\ 1',
  'Teh\nmanis\ttab\r\u0001\u001f\u007f',
  'Gula Pasir — 1 kg ½ ¼ ñ',
  'Mie 🍜 Pedas 👨‍👩‍👧',
  '',
  ' spasi ',
  '\\u0041 bukan escape',
  "kutip ' tunggal",
  '</script>',
  '\u2028\u2029',
  null,
];
const ANGKA: (number | null)[] = [0, -0, 1, -1, 2 ** 31 - 1, 2 ** 31, -(2 ** 31) - 1, 2 ** 53, -(2 ** 53), 1.5, 0.1 + 0.2, 1e-7, 123456789012345680000, 1e21, -1.7976931348623157e308, 5e-324, null];

const KOLOM = ['a', 'b', 'c', 'd'];
const buat = 'CREATE TABLE t (a TEXT PRIMARY KEY, b TEXT, c INTEGER, d REAL NOT NULL DEFAULT 7)';
const sisip = `INSERT OR REPLACE INTO t (${KOLOM.join(',')}) VALUES (?,?,?,?)`;

function baris(): Nilai[][] {
  const r: Nilai[][] = [];
  let i = 0;
  for (const t of TEKS) for (const n of ANGKA) r.push([`k${i++}`, t, n, n ?? 3]);
  // A key twice: the later row replaces the earlier one in both forms.
  r.push(['k0', 'diganti', 9, 9]);
  return r;
}

async function tulis(langkah: Langkah) {
  const tangani = buatPenanganPesan(() => bukaNode());
  let id = 0;
  const kirim = async (p: Record<string, unknown>) => {
    const j = (await tangani({ ...p, id: ++id } as never)) as Jawaban;
    if (!j.ok) throw new Error(j.pesan);
    return j.hasil as any;
  };
  await kirim({ op: 'buka', nama: 'x', wasmUrl: '' });
  await kirim({ op: 'sql', sql: buat });
  await kirim({ op: 'profil', aktif: true });
  const [h] = await kirim({ op: 'tx', langkah: [langkah] });
  const profil = await kirim({ op: 'profil', aktif: false });
  const isi = (await kirim({ op: 'sql', sql: 'SELECT a, quote(b) b, typeof(b) tb, quote(c) c, typeof(c) tc, quote(d) d, typeof(d) td, hex(b) hb FROM t ORDER BY rowid' })).rows;
  return { changes: h.changes, isi, profil };
}

describe('a list write as one JSON text', () => {
  it('stores every awkward value as the row-by-row binding does, replacing a repeated key alike', async () => {
    const b = baris();
    expect(teksJsonBaris(b)).not.toBeNull();
    const satuSatu = await tulis({ sql: sisip, banyak: b });
    const json = await tulis({ sql: sisip, sqlJson: sisipJson('t', KOLOM), banyak: b });
    expect(json.isi).toEqual(satuSatu.isi);
    expect(json.changes).toBe(satuSatu.changes);
    expect(json.isi).toHaveLength(TEKS.length * ANGKA.length);
    // It did go as one statement over the JSON text: no value was bound one by one.
    expect(json.profil[0].jsonMs).toBeGreaterThan(0);
    expect(json.profil[0].baris).toBe(b.length);
  });

  it.each([
    ['a lone surrogate half', ['k', 'a\ud800b', 1, 1]],
    ['a lone low surrogate half', ['k', '\udc00', 1, 1]],
    ['a NUL character', ['k', 'a\u0000b', 1, 1]],
    ['a number that is not finite', ['k', 'x', Infinity, 1]],
    ['NaN', ['k', 'x', NaN, 1]],
    ['a blob', ['k', new Uint8Array([1, 2]), 1, 1]],
    ['a big integer', ['k', 'x', 10n, 1]],
  ] as [string, Nilai[]][])('keeps the row-by-row binding for %s, with the same stored rows', async (_, r) => {
    const b: Nilai[][] = [['k0', 'biasa', 1, 1], r];
    expect(teksJsonBaris(b)).toBeNull();
    const satuSatu = await tulis({ sql: sisip, banyak: b });
    const json = await tulis({ sql: sisip, sqlJson: sisipJson('t', KOLOM), banyak: b });
    expect(json.isi).toEqual(satuSatu.isi);
  });

  it('writes a catalogue pull (products, units, customers) as binding each row did', async () => {
    const produk: ProdukServer[] = Array.from({ length: 3_000 }, (_, i) => ({
      kode: 'K' + String(i).padStart(5, '0'),
      nama: i % 7 ? `Barang ${i} ✓` : 'Kopi "spesial"\n',
      barcode: i % 3 ? '899' + i : null,
      hargajual: i * 1.5,
      sisa: i % 5 ? String(i) + '.25' : i,
      skalaQty: i % 5 ? 100 : 1,
      rugi: i % 2 === 0,
      itemType: i % 11 ? 'SELLABLE' : 'RAW_MATERIAL',
      batchTracked: i % 13 === 0,
    }));
    const semua = async () =>
      (await antre((db) => db.sql("SELECT quote(kode), quote(nama), quote(barcode), quote(hargajual), quote(sisa), quote(skala_qty), quote(rugi), quote(item_type), quote(batch_tracked), quote(updated_at) IS NOT NULL u FROM products ORDER BY kode"))).rows;
    pakaiDbNode();
    await upsertProducts(produk);
    await upsertProductUnits([{ kode_barang: 'K00001', namaSatuan: 'dus "12"', qtyDasar: 12, hargaJual: 1.25 }, { kode_barang: 'K00002', namaSatuan: 'pak', qtyDasar: 6, hargaJual: 0 }]);
    await upsertCustomers([{ kode: 'C1', nama: null, kode_tipe_harga: 'GROSIR' }, { kode: 'C2', nama: 'Bu Ani ☺', kode_tipe_harga: null }]);
    const lewatJson = { p: await semua(), u: (await antre((db) => db.sql('SELECT quote(kode_barang), quote(nama_satuan), quote(qty_dasar), quote(harga_jual) FROM product_units ORDER BY 1, 2'))).rows, c: (await antre((db) => db.sql('SELECT quote(kode), quote(nama), quote(kode_tipe_harga) FROM customers ORDER BY 1'))).rows };
    expect(await getProductCount()).toBe(3_000);
    // The same rows bound one by one, as before.
    pakaiDbNode();
    const cap = new Date().toISOString();
    await antre((db) => db.tx([{ sql: `INSERT OR REPLACE INTO products (kode, nama, barcode, hargajual, hargabeli, sisa, satuan, kategori, avatar, avatar_thumb_url, avatar_url, terjual, skala_qty, rugi, item_type, batch_tracked, updated_at) VALUES (${Array(17).fill('?').join(',')})`, banyak: produk.map((p) => barisProduk(p, cap)) }]));
    await antre((db) => db.tx([{ sql: 'INSERT INTO product_units VALUES (?,?,?,?)', banyak: [['K00001', 'dus "12"', 12, 1.25], ['K00002', 'pak', 6, 0]] }, { sql: 'INSERT INTO customers VALUES (?,?,?)', banyak: [['C1', null, 'GROSIR'], ['C2', 'Bu Ani ☺', null]] }]));
    expect(lewatJson).toEqual({ p: await semua(), u: (await antre((db) => db.sql('SELECT quote(kode_barang), quote(nama_satuan), quote(qty_dasar), quote(harga_jual) FROM product_units ORDER BY 1, 2'))).rows, c: (await antre((db) => db.sql('SELECT quote(kode), quote(nama), quote(kode_tipe_harga) FROM customers ORDER BY 1'))).rows });
  });
});
