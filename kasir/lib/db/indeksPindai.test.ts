import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pakaiDbNode } from './uji/sqliteNode';
import type { Saluran } from './saluran';
import {
  antre,
  aturIndeksPindaiUji,
  bangunIndeksPindai,
  cariDiIndeks,
  cariPindaiDb,
  cariPindaiSatuanDb,
  deleteCatalogEntries,
  findProductByScan,
  findProductByScanWithUnits,
  replaceProductChildrenFor,
  resetStoreLocalData,
  siapkanIndeksPindai,
  upsertProductUnits,
  upsertProducts,
} from '.';

let s: Saluran;
beforeEach(() => {
  s = pakaiDbNode();
});
afterEach(() => {
  aturIndeksPindaiUji({ ukuranPotong: 500, tenangMs: 250, lupakan: true });
});

const P = (kode: string, nama: string, extra: Record<string, unknown> = {}) => ({ kode, nama, ...extra });

async function katalog() {
  await upsertProducts([
    P('12345', 'By code', { hargajual: 1500, sisa: '2.5', skalaQty: 10 }),
    P('A', 'By barcode', { barcode: '12345' }),
    P('a', 'Lower case', { barcode: ' spasi ' }),
    P('GANDA1', 'Ganda pertama', { barcode: '555' }),
    P('GANDA2', 'Ganda kedua', { barcode: '555' }),
    P('BAHAN', 'Bahan dulu', { barcode: '666', itemType: 'RAW_MATERIAL' }),
    P('JUAL', 'Dijual sesudahnya', { barcode: '666' }),
    P('R', 'Bahan', { barcode: '888', itemType: 'RAW_MATERIAL' }),
    P('D', 'Dus ☕ "kopi"', { barcode: '0089', hargajual: 3_000_000_000, hargabeli: 1500.5 }),
    P('89', 'Angka', { barcode: '089' }),
  ]);
  // Written again: its row moves to the end of the table, so the other product of that barcode comes first.
  await upsertProducts([P('GANDA1', 'Ganda pertama, ditulis lagi', { barcode: '555' })]);
  await upsertProductUnits([
    { kode_barang: 'D', namaSatuan: 'Dus', qtyDasar: 24, hargaJual: 70000 },
    { kode_barang: 'D', namaSatuan: 'Pack', qtyDasar: 6, hargaJual: 17500 },
    { kode_barang: 'D', namaSatuan: 'Pak kecil', qtyDasar: 6, hargaJual: 17000 },
    { kode_barang: 'D', namaSatuan: 'Setengah', qtyDasar: 0.5, hargaJual: 1600 },
    { kode_barang: 'R', namaSatuan: 'Karung', qtyDasar: 50, hargaJual: 0 },
  ]);
}

const MASUKAN = ['12345', 'A', 'a', 'spasi', '555', 'GANDA1', 'GANDA2', '666', 'BAHAN', '888', 'R', 'D', '0089', '89', '089', 'nope', '☕'];

/** Every input, both kinds of look-up: the copy answers, and answers what the database answers. */
async function samaDenganDb() {
  for (const teks of MASUKAN)
    for (const semuaJenis of [false, true]) {
      const db = await cariPindaiSatuanDb(teks, { semuaJenis });
      const salin = cariDiIndeks(teks, semuaJenis);
      expect(salin, `${teks} ${semuaJenis}`).not.toBeUndefined();
      expect(salin, `${teks} ${semuaJenis}`).toEqual(db);
      // The same keys in the same order (the product row is handed on as it is).
      expect(salin && Object.keys(salin.produk)).toEqual(db && Object.keys(db.produk));
      expect(await findProductByScan(teks, { semuaJenis })).toEqual(await cariPindaiDb(teks, { semuaJenis }));
    }
}

describe('the scan look-up copy', () => {
  it('answers every scan as the database does: barcode before code, the first row of a shared barcode, only products for sale', async () => {
    await katalog();
    expect(await bangunIndeksPindai()).toBe(true);
    await samaDenganDb();
    expect(cariDiIndeks('555')?.produk.kode).toBe('GANDA2');
    expect(cariDiIndeks('666')?.produk.kode).toBe('JUAL');
    expect(cariDiIndeks('666', true)?.produk.kode).toBe('BAHAN');
    expect(cariDiIndeks('12345')?.produk.kode).toBe('A');
    expect(cariDiIndeks('D')?.satuan.map((u) => u.namaSatuan)).toEqual(['Setengah', 'Pack', 'Pak kecil', 'Dus']);
    expect(cariDiIndeks('R')).toBeNull();
  });

  it('read in chunks answers the same', async () => {
    aturIndeksPindaiUji({ ukuranPotong: 3 });
    await katalog();
    expect(await bangunIndeksPindai()).toBe(true);
    await samaDenganDb();
  });

  it('a scan answered from the copy asks nothing of the worker, and what the caller changes stays out of it', async () => {
    await katalog();
    await bangunIndeksPindai();
    const sql = vi.spyOn(s, 'sql');
    const tx = vi.spyOn(s, 'tx');
    const a = await findProductByScanWithUnits(' D ');
    a!.produk.nama = 'diubah';
    a!.satuan.pop();
    expect((await findProductByScanWithUnits('D'))!.produk.nama).toBe('Dus ☕ "kopi"');
    expect((await findProductByScanWithUnits('D'))!.satuan).toHaveLength(4);
    expect((await findProductByScan('0089'))?.kode).toBe('D');
    expect(sql).not.toHaveBeenCalled();
    expect(tx).not.toHaveBeenCalled();
  });

  it.each<[string, () => Promise<unknown>]>([
    ['a delta of the catalogue', () => upsertProducts([P('D', 'Dus baru', { barcode: '0089', hargajual: 9 }), P('BARU', 'Baru', { barcode: '12345' })])],
    ['a bulk pull (indexes dropped and built again)', () => upsertProducts(Array.from({ length: 2_600 }, (_, i) => P(i ? `K${i}` : 'D', `Barang ${i}`, { barcode: `9${i}` })))],
    ['deleted products', () => deleteCatalogEntries(['D', 'A', 'GANDA2'], [])],
    ['sales units replaced for some products', () => replaceProductChildrenFor(['D'], [], [{ kode_barang: 'D', namaSatuan: 'Lusin', qtyDasar: 12, hargaJual: 30000 }])],
    ['the units table replaced', () => upsertProductUnits([{ kode_barang: 'A', namaSatuan: 'Dus', qtyDasar: 10, hargaJual: 1 }])],
    ['the store data wiped', () => resetStoreLocalData()],
    ['a statement of its own', () => antre((db) => db.sql("UPDATE products SET item_type = 'RAW_MATERIAL', sisa = 3 WHERE kode IN ('A', 'JUAL')"))],
  ])('after %s the scan answers the new catalogue at once, and the copy read again does too', async (_, ubah) => {
    await katalog();
    expect(await bangunIndeksPindai()).toBe(true);
    await ubah();
    expect(cariDiIndeks('D')).toBeUndefined();
    const sesudah = await Promise.all(MASUKAN.map((t) => cariPindaiSatuanDb(t)));
    expect(await Promise.all(MASUKAN.map((t) => findProductByScanWithUnits(t)))).toEqual(sesudah);
    expect(await bangunIndeksPindai()).toBe(true);
    await samaDenganDb();
  });

  it('a write still queued when the scan comes is read by the scan', async () => {
    await katalog();
    await bangunIndeksPindai();
    const tulis = upsertProducts([P('D', 'Dus baru', { barcode: '0089' })]);
    expect(cariDiIndeks('0089')).toBeUndefined();
    expect((await findProductByScanWithUnits('0089'))?.produk.nama).toBe('Dus baru');
    await tulis;
  });

  it('a write between two chunks of the read leaves the copy unused', async () => {
    aturIndeksPindaiUji({ ukuranPotong: 2 });
    await katalog();
    const baca = bangunIndeksPindai();
    // Queued behind the read's first chunk, ahead of its second.
    const tulis = upsertProducts([P('D', 'Dus baru', { barcode: '0089' })]);
    expect(await baca).toBe(false);
    await tulis;
    expect(cariDiIndeks('0089')).toBeUndefined();
    expect(await bangunIndeksPindai()).toBe(true);
    expect(cariDiIndeks('0089')?.produk.nama).toBe('Dus baru');
  });

  describe('while it is read', () => {
    /** Holds the answer of the read's second chunk until `lepas` is called. */
    function tahanPotonganKedua() {
      let lepas!: () => void;
      const pintu = new Promise<void>((r) => (lepas = r));
      const asli = s.sql.bind(s);
      let potongan = 0;
      const sql = vi.spyOn(s, 'sql').mockImplementation(async (q, p) => {
        if (/rowid_indeks/.test(q) && ++potongan === 2) await pintu;
        return asli(q, p);
      });
      return { lepas, sql, potongan: () => potongan };
    }

    it.each<[string, boolean, string | undefined]>([
      // The first chunk (5 rows): 12345, A (barcode 12345), a, GANDA2 (555), BAHAN (666, raw material).
      ['12345', false, 'A'],
      ['555', false, 'GANDA2'],
      ['555', true, 'GANDA2'],
      ['666', true, 'BAHAN'],
      // For sale: JUAL, not read yet.
      ['666', false, undefined],
      // Codes: an unread row may still carry the text as its barcode.
      ['A', false, undefined],
      ['GANDA2', false, undefined],
      ['0089', false, undefined],
      ['nope', false, undefined],
    ])('the part read answers %s (all kinds %s) as the database does, or leaves it to the database', async (teks, semuaJenis, kode) => {
      aturIndeksPindaiUji({ ukuranPotong: 5 });
      await katalog();
      const db = await cariPindaiSatuanDb(teks, { semuaJenis });
      const tahan = tahanPotonganKedua();
      const baca = bangunIndeksPindai();
      await vi.waitFor(() => expect(tahan.potongan()).toBe(2));
      const salin = cariDiIndeks(teks, semuaJenis);
      if (kode === undefined) expect(salin).toBeUndefined();
      else {
        expect(salin?.produk.kode).toBe(kode);
        expect(salin).toEqual(db);
        // Answered with the read's second chunk still in the worker: no statement of its own.
        expect(await findProductByScanWithUnits(teks, { semuaJenis })).toEqual(db);
        expect(tahan.sql).toHaveBeenCalledTimes(2);
      }
      tahan.lepas();
      expect(await baca).toBe(true);
      expect(cariDiIndeks(teks, semuaJenis)).toEqual(db);
    });

    it('a write queued during the read: the part read answers nothing, the scan reads the write, the read gives up', async () => {
      aturIndeksPindaiUji({ ukuranPotong: 5 });
      await katalog();
      const tahan = tahanPotonganKedua();
      const baca = bangunIndeksPindai();
      await vi.waitFor(() => expect(tahan.potongan()).toBe(2));
      expect(cariDiIndeks('555')?.produk.kode).toBe('GANDA2');
      const tulis = upsertProducts([P('BARU', 'Baru', { barcode: '555' }), P('GANDA2', 'Ganda kedua', { barcode: '556' })]);
      // Queued, not yet sent: the copy cannot answer for it.
      expect(cariDiIndeks('555')).toBeUndefined();
      const pindai = findProductByScanWithUnits('555');
      tahan.lepas();
      // GANDA2 left the barcode: the first row with it is now GANDA1 (BARU came after it).
      expect((await pindai)?.produk.kode).toBe('GANDA1');
      expect(await baca).toBe(false);
      await tulis;
      expect(cariDiIndeks('555')).toBeUndefined();
      expect(await bangunIndeksPindai()).toBe(true);
      expect(cariDiIndeks('555')?.produk.kode).toBe('GANDA1');
      await samaDenganDb();
    });
  });

  it('once asked for, the copy is read again by itself after the catalogue rests', async () => {
    aturIndeksPindaiUji({ tenangMs: 20 });
    await katalog();
    siapkanIndeksPindai();
    await vi.waitFor(() => expect(cariDiIndeks('D')).not.toBeUndefined());
    await upsertProducts([P('D', 'Dus baru', { barcode: '0089' })]);
    expect(cariDiIndeks('D')).toBeUndefined();
    await vi.waitFor(() => expect(cariDiIndeks('D')?.produk.nama).toBe('Dus baru'));
  });

  it('a new connection (another page may have written) leaves the copy unused', async () => {
    await katalog();
    await bangunIndeksPindai();
    expect(cariDiIndeks('D')).not.toBeUndefined();
    pakaiDbNode();
    expect(cariDiIndeks('D')).toBeUndefined();
  });
});
