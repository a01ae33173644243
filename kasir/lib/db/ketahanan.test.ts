// Large catalogue writes drop the product indexes while they run and build them again.
import { describe, expect, it } from 'vitest';
import { pakaiDbNode } from './uji/sqliteNode';
import { AMBANG_TANPA_INDEKS, antre, findProductByScan, getProductCount, pasangPabrikSaluran, searchProducts, upsertProducts } from '.';

describe('large catalogue writes and the product indexes', () => {
  const indeks = async () =>
    (await antre((db) => db.sql("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'products' AND name LIKE 'idx_%' ORDER BY name"))).rows.map(
      (r) => r.name,
    );
  const SEMUA = ['idx_products_barcode', 'idx_products_kategori', 'idx_products_nama'];
  const banyak = (n: number) => Array.from({ length: n }, (_, i) => ({ kode: 'K' + String(i).padStart(5, '0'), nama: 'Barang ' + i, barcode: '899' + i }));

  it('are built again after the last chunk; scans and searches between chunks answer the same', async () => {
    pakaiDbNode();
    const tulis = upsertProducts(banyak(AMBANG_TANPA_INDEKS));
    // Once the first chunk is in, the look-ups below run between chunks, while the indexes are gone.
    while ((await getProductCount()) === 0);
    expect(await indeks()).toEqual([]);
    const scan = findProductByScan('8991');
    const cari = searchProducts('barang 1', 'all', 3);
    expect((await scan)?.kode).toBe('K00001');
    expect((await cari).map((r) => r.kode)).toEqual(['K00001', 'K00010', 'K00100']);
    await tulis;
    expect(await indeks()).toEqual(SEMUA);
    expect(await getProductCount()).toBe(AMBANG_TANPA_INDEKS);
  });

  it('are built again when a chunk fails', async () => {
    const s = pakaiDbNode();
    let n = 0;
    pasangPabrikSaluran(() => ({
      ...s,
      tx: (langkah) => (langkah[0]!.sql.includes("INSERT OR REPLACE INTO products") && ++n === 3 ? Promise.reject(new Error("disk full")) : s.tx(langkah)),
    }));
    await expect(upsertProducts(banyak(AMBANG_TANPA_INDEKS))).rejects.toThrow('disk full');
    expect(await indeks()).toEqual(SEMUA);
  });
});
