// Large catalogue writes drop the product indexes while they run and build them again.
import { describe, expect, it } from 'vitest';
import { duaKoneksiSatuBerkas, pakaiDbNode } from './uji/sqliteNode';
import { buatPenanganPesan, type Jawaban, type Koneksi, type Langkah } from './pelaksana';
import { buatSaluran, type Saluran } from './saluran';
import {
  AMBANG_TANPA_INDEKS,
  CHUNK_DELTA,
  CHUNK_MASSAL,
  CHUNK_MUAT_AWAL,
  antre,
  findProductByScan,
  getProductCount,
  getSyncMeta,
  pasangPabrikSaluran,
  searchProducts,
  setSyncMeta,
  upsertProducts,
} from '.';

/** A channel to one connection of a shared file, as the page's worker would give. */
function saluranKe(k: Koneksi): Saluran {
  const tangani = buatPenanganPesan(async () => k);
  let dengar: (j: Jawaban) => void = () => {};
  return buatSaluran(
    (p) => void tangani(p).then((j) => dengar(j)),
    (fn) => {
      dengar = fn;
    },
    () => '',
  );
}
const tulisProduk = (l: Langkah[]) => l.find((x) => x.sql.includes('INSERT OR REPLACE INTO products'));

describe('large catalogue writes and the product indexes', () => {
  const indeks = async () =>
    (await antre((db) => db.sql("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'products' AND name LIKE 'idx_%' ORDER BY name"))).rows.map(
      (r) => r.name,
    );
  const SEMUA = ['idx_products_barcode', 'idx_products_kategori', 'idx_products_nama'];
  const banyak = (n: number) => Array.from({ length: n }, (_, i) => ({ kode: 'K' + String(i).padStart(5, '0'), nama: 'Barang ' + i, barcode: '899' + i }));

  it('are built again after the last chunk; scans and searches between chunks answer the same', async () => {
    pakaiDbNode();
    const n = CHUNK_MUAT_AWAL + AMBANG_TANPA_INDEKS;
    const tulis = upsertProducts(banyak(n));
    // Once the first chunk is in, the look-ups below run between chunks, while the indexes are gone.
    while ((await getProductCount()) === 0);
    expect(await indeks()).toEqual([]);
    const scan = findProductByScan('8991');
    const cari = searchProducts('barang 1', 'all', 3);
    expect((await scan)?.kode).toBe('K00001');
    expect((await cari).map((r) => r.kode)).toEqual(['K00001', 'K00010', 'K00100']);
    await tulis;
    expect(await indeks()).toEqual(SEMUA);
    expect(await getProductCount()).toBe(n);
  });

  it.each([
    ['a first load into an empty catalogue', 0, 12_000, [CHUNK_MUAT_AWAL, CHUNK_MUAT_AWAL, 2_000]],
    ['a full write over a catalogue of the same size', 6_000, 6_000, [CHUNK_MASSAL, CHUNK_MASSAL, CHUNK_MASSAL, CHUNK_MASSAL, CHUNK_MASSAL, CHUNK_MASSAL]],
    ['a write below the threshold', 0, AMBANG_TANPA_INDEKS - 1, [...Array(9).fill(CHUNK_DELTA), AMBANG_TANPA_INDEKS - 1 - 9 * CHUNK_DELTA]],
  ])('%s goes in transactions of the size it allows', async (_, ada, n, ukuran) => {
    const s = pakaiDbNode();
    if (ada) await upsertProducts(banyak(ada));
    const dilihat: number[] = [];
    pasangPabrikSaluran(() => ({
      ...s,
      tx: (l) => {
        const t = tulisProduk(l);
        if (t?.banyak) dilihat.push(t.banyak.length);
        return s.tx(l);
      },
    }));
    await upsertProducts(banyak(n));
    expect(dilihat).toEqual(ukuran.filter((x) => x > 0));
    expect(await getProductCount()).toBe(Math.max(ada, n));
    expect(await indeks()).toEqual(SEMUA);
  });

  it('a first load cut short (the page gone mid-way) leaves a catalogue that works once the database opens again', async () => {
    const [a, b] = await duaKoneksiSatuBerkas('muat-putus.db');
    const pertama = saluranKe(a);
    let chunk = 0;
    // The page dies while its second chunk is being written: that transaction never commits.
    pasangPabrikSaluran(() => ({
      ...pertama,
      tx: (l) => (tulisProduk(l) && ++chunk === 2 ? new Promise<never>(() => {}) : pertama.tx(l)),
    }));
    await setSyncMeta('catalog_cursor', 'r7.lama');
    void upsertProducts(banyak(CHUNK_MUAT_AWAL * 2)).catch(() => {});
    await expect.poll(() => chunk, { timeout: 20_000 }).toBe(2);
    // (Asked beside the queue, which the dead page's write holds.)
    const namaIndeks = async (s: Saluran) =>
      (await s.sql("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'products' AND name LIKE 'idx_%'")).rows;
    expect(await namaIndeks(pertama)).toEqual([]);

    // The next page opens the same file: the schema puts the indexes back over what was written.
    pasangPabrikSaluran(() => saluranKe(b));
    expect(await indeks()).toEqual(SEMUA);
    expect(await getProductCount()).toBe(CHUNK_MUAT_AWAL);
    expect((await antre((db) => db.sql('PRAGMA integrity_check'))).rows[0]!.integrity_check).toBe('ok');
    expect((await findProductByScan('8994999'))?.kode).toBe('K04999');
    expect(await findProductByScan('8995000')).toBeNull();
    expect((await searchProducts('barang 4999', 'all', 1)).map((r) => r.kode)).toEqual(['K04999']);
    // The cursor never moved: the next pull is a full one again.
    expect(await getSyncMeta('catalog_cursor')).toBe('r7.lama');
  });

  it('are built again when a chunk fails', async () => {
    const s = pakaiDbNode();
    let n = 0;
    pasangPabrikSaluran(() => ({
      ...s,
      tx: (langkah) => (langkah[0]!.sql.includes("INSERT OR REPLACE INTO products") && ++n === 3 ? Promise.reject(new Error("disk full")) : s.tx(langkah)),
    }));
    await expect(upsertProducts(banyak(CHUNK_MUAT_AWAL * 2 + 1))).rejects.toThrow('disk full');
    expect(await indeks()).toEqual(SEMUA);
  });
});
