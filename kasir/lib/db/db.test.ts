import { beforeEach, describe, expect, it, vi } from 'vitest';
import { pakaiDbNode } from './uji/sqliteNode';
import { buatSaluran, type Saluran } from './saluran';
import {
  DataTokoLainBelumTerkirim,
  KUNCI_PEMILIK_DATA,
  deleteCatalogEntries,
  findProductByScan,
  findProductByScanWithUnits,
  getAllTransactions,
  getDatabase,
  getNotaLokalTerakhir,
  getPendingTransactions,
  getProductUnits,
  getSyncMeta,
  getTransactionById,
  getUnsentQueueCount,
  hapusTransaksiTersinkron,
  hapusTransaksiTersinkronSebelum,
  insertPendingTransaction,
  insertPendingTulis,
  klaimDataLokal,
  listLocalProducts,
  pangkasAntreanTersinkron,
  putuskanKlaim,
  replaceProductChildrenFor,
  resetStoreLocalData,
  searchProducts,
  setSyncMeta,
  updateTransactionStatus,
  updateTulisStatus,
  upsertProducts,
  upsertProductPrices,
  upsertProductUnits,
  antre,
  getProductCount,
  BATAS_PANGGILAN_MS,
  operasiKlaimBawaan,
  lepasDatabase,
  kodeWajibKedaluwarsa,
  kodeWajibKedaluwarsaTerkini,
  insertPendingServiceBaru,
  insertPendingService,
  getServiceById,
} from '.';

let s: Saluran;
beforeEach(() => {
  s = pakaiDbNode();
});

const P = (kode: string, nama: string, extra: Record<string, unknown> = {}) => ({ kode, nama, ...extra });

describe('searchProducts', () => {
  beforeEach(async () => {
    await upsertProducts([
      P('K1', 'Kopi Susu', { kategori: 'Minuman' }),
      P('K2', 'Es Kopi', { kategori: 'Minuman' }),
      P('K3', 'Kopi', { kategori: 'Minuman' }),
      P('KOPI', 'Gula Aren'),
      P('X1', 'Teh Manis', { barcode: '899kopi1' }),
      P('D1', 'Diskon 50% Sabun'),
      P('D2', 'Diskon 500 Sabun'),
      P('U1', 'tas_kecil'),
      P('U2', 'tasXkecil'),
      P('B1', 'Back\\slash'),
    ]);
  });

  it.each([
    // word, expected [kode, score] in order
    ['kpi', [['K2', 30], ['K3', 30], ['K1', 30]]],
    ['kopi', [['K3', 100], ['KOPI', 95], ['K1', 80], ['K2', 70], ['X1', 40]]],
    ['  KOPI SUSU ', [['K1', 100]]],
    ['50%', [['D1', 70]]],
    ['n 50%', [['D1', 50]]],
    ['s_k', [['U1', 50]]],
    ['\\', [['B1', 50]]],
  ] as const)('%j', async (w, harap) => {
    const rows = await searchProducts(w);
    expect(rows.map((r) => [r.kode, r.match_score])).toEqual(harap);
  });

  it('without a word every row scores 0, by name; category, limit and offset apply', async () => {
    const all = await searchProducts('', 'all', 3, 1);
    expect(all.map((r) => [r.nama, r.match_score])).toEqual([
      ['Diskon 50% Sabun', 0],
      ['Diskon 500 Sabun', 0],
      ['Es Kopi', 0],
    ]);
    expect((await searchProducts('kopi', 'Minuman')).map((r) => r.kode)).toEqual(['K3', 'K1', 'K2']);
  });
});

describe('findProductByScan and listLocalProducts', () => {
  it('a barcode match wins over a code match; blank text finds nothing', async () => {
    await upsertProducts([P('12345', 'By code'), P('A', 'By barcode', { barcode: '12345' })]);
    expect((await findProductByScan(' 12345 '))?.kode).toBe('A');
    expect((await findProductByScan('A'))?.nama).toBe('By barcode');
    expect(await findProductByScan('   ')).toBeNull();
    expect(await findProductByScan('nope')).toBeNull();
  });

  it('the look-up with units answers what the scan look-up and the units read answer apart', async () => {
    await upsertProducts([
      P('12345', 'By code', { hargajual: 1500, sisa: '2.5', skalaQty: 10 }),
      P('A', 'By barcode', { barcode: '12345', units: [] }),
      P('D', 'Dus', { barcode: '777', hargajual: 3000 }),
      P('R', 'Bahan', { barcode: '888', itemType: 'RAW_MATERIAL' }),
    ]);
    await upsertProductUnits([
      { kode_barang: 'D', namaSatuan: 'Dus', qtyDasar: 24, hargaJual: 70000 },
      { kode_barang: 'D', namaSatuan: 'Pack', qtyDasar: 6, hargaJual: 17500 },
      { kode_barang: 'D', namaSatuan: 'Setengah', qtyDasar: 0.5, hargaJual: 1600 },
      { kode_barang: 'R', namaSatuan: 'Karung', qtyDasar: 50, hargaJual: 0 },
    ]);
    for (const [teks, opsi] of [
      [' 12345 ', {}],
      ['12345', {}],
      ['A', {}],
      ['777', {}],
      ['D', {}],
      ['888', {}],
      ['888', { semuaJenis: true }],
      ['nope', {}],
      ['   ', {}],
    ] as const) {
      const p = await findProductByScan(teks, opsi);
      const satu = await findProductByScanWithUnits(teks, opsi);
      expect(satu, teks).toEqual(p ? { produk: p, satuan: await getProductUnits(p.kode) } : null);
    }
    expect((await findProductByScanWithUnits('777'))?.satuan.map((u) => [u.namaSatuan, u.qtyDasar, u.hargaJual])).toEqual([
      ['Setengah', 0.5, 1600],
      ['Pack', 6, 17500],
      ['Dus', 24, 70000],
    ]);
  });

  it('filters, sorts and counts', async () => {
    await upsertProducts([
      P('A', 'Apel', { hargajual: 5000, sisa: 0 }),
      P('B', 'Bayam', { hargajual: 2000, sisa: 3 }),
      P('C', 'Cabai', { hargajual: 9000, sisa: -1 }),
      P('D', 'Apel Fuji', { hargajual: 12000, sisa: 8 }),
    ]);
    const r = await listLocalProducts({ stok: 'habis', sort: 'price_high' });
    expect(r.rows.map((x) => x.kode)).toEqual(['C', 'A']);
    expect(r.total).toBe(2);
    const p = await listLocalProducts({ minPrice: 2000, maxPrice: 9000, sort: 'stock_low', limit: 2 });
    expect(p.rows.map((x) => x.kode)).toEqual(['C', 'A']);
    expect(p.total).toBe(3);
    const w = await listLocalProducts({ search: 'apel', sort: 'unknown' });
    expect(w.rows.map((x) => [x.kode, x.match_score])).toEqual([['A', 100], ['D', 80]]);
    expect(w.rows[0]).not.toHaveProperty('jumlah_cocok');
  });

  it('a search counts every match, on any page and past the last one', async () => {
    await upsertProducts(Array.from({ length: 7 }, (_, i) => P(`K${i}`, `Kopi ${i}`, { hargajual: 1000 * (i + 1) })).concat([P('T', 'Teh')]));
    for (const [f, kode, total] of [
      [{ search: 'kopi', limit: 3 }, ['K0', 'K1', 'K2'], 7],
      [{ search: 'kopi', limit: 3, offset: 6 }, ['K6'], 7],
      [{ search: 'kopi', limit: 3, offset: 9 }, [], 7],
      [{ search: 'kopi', minPrice: 6000, limit: 3 }, ['K5', 'K6'], 2],
      [{ search: 'susu', limit: 3 }, [], 0],
      [{ limit: 3, offset: 6 }, ['K6', 'T'], 8],
    ] as const) {
      const r = await listLocalProducts(f);
      expect([r.rows.map((x) => x.kode), r.total], JSON.stringify(f)).toEqual([kode, total]);
    }
  });

  it('stock sorts compare real quantities across scales: 2 kg at scale 1000 comes before 50 pieces', async () => {
    await upsertProducts([
      P('PCS', 'Pensil', { sisa: 50 }),
      P('KG', 'Gula curah', { sisa: '2', skalaQty: 1000 }),
      P('L', 'Minyak curah', { sisa: '2', skalaQty: 10 }),
      P('T', 'Tinta', { sisa: 3 }),
    ]);
    const rendah = (await listLocalProducts({ sort: 'stock_low' })).rows.map((x) => [x.kode, x.sisa]);
    expect(rendah).toEqual([['KG', 2000], ['L', 20], ['T', 3], ['PCS', 50]]);
    expect((await listLocalProducts({ sort: 'stock_high' })).rows.map((x) => x.kode)).toEqual(['PCS', 'T', 'KG', 'L']);
  });

  it('raw materials stay in the product list but out of the cashier search, grid and scan; stock lines find them', async () => {
    await upsertProducts([
      P('J', 'Kopi bubuk', { barcode: '111', itemType: 'SELLABLE' }),
      P('R', 'Kopi mentah', { barcode: '222', itemType: 'RAW_MATERIAL', batchTracked: true }),
    ]);
    expect((await listLocalProducts({})).rows.map((x) => [x.kode, x.item_type, x.batch_tracked])).toEqual([
      ['J', 'SELLABLE', 0],
      ['R', 'RAW_MATERIAL', 1],
    ]);
    expect((await searchProducts('kopi')).map((r) => r.kode)).toEqual(['J']);
    expect((await searchProducts('')).map((r) => r.kode)).toEqual(['J']);
    expect((await searchProducts('kopi', null, 8, 0, { semuaJenis: true })).map((r) => r.kode).sort()).toEqual(['J', 'R']);
    expect(await findProductByScan('222')).toBeNull();
    expect(await findProductByScan('R')).toBeNull();
    expect((await findProductByScan('222', { semuaJenis: true }))?.kode).toBe('R');
    expect(await kodeWajibKedaluwarsa(['J', 'R', 'X'])).toEqual(['R']);
  });

  it('the expiry look-up asked ahead answers the save from its last answer until a product write is sent', async () => {
    await upsertProducts([P('J', 'Jeruk', { batchTracked: false }), P('R', 'Obat', { batchTracked: true })]);
    expect(await kodeWajibKedaluwarsaTerkini(['R', 'J'])).toEqual(['R']);
    // Changed behind the page's back (no write of its own sent): the same codes get the answer already given.
    await s.sql("UPDATE products SET batch_tracked = 1 WHERE kode = 'J'");
    expect(await kodeWajibKedaluwarsaTerkini(['J', 'R', 'J'])).toEqual(['R']);
    // Other codes are asked afresh, and so is anything after a write the page sent.
    expect((await kodeWajibKedaluwarsaTerkini(['J'])).sort()).toEqual(['J']);
    await upsertProducts([P('R', 'Obat', { batchTracked: false })]);
    expect((await kodeWajibKedaluwarsaTerkini(['R', 'J'])).sort()).toEqual(['J']);
    expect(await kodeWajibKedaluwarsaTerkini([])).toEqual([]);
  });

  it.each(['constructor', 'toString', '__proto__', 'hasOwnProperty'])('the sort key %s is unknown: name order', async (sort) => {
    await upsertProducts([P('B', 'Bayam'), P('A', 'Apel')]);
    expect((await listLocalProducts({ sort })).rows.map((x) => x.kode)).toEqual(['A', 'B']);
  });
});

describe('catalogue writes', () => {
  it('upsert fills defaults; children replaced per product; tombstones take children along', async () => {
    await upsertProducts([P('A', 'Apel', { rugi: true }), P('B', 'Bayam')]);
    const a = (await searchProducts('apel'))[0]!;
    expect([a.skala_qty, a.terjual, a.rugi, a.avatar_url]).toEqual([1, 0, 1, null]);
    await replaceProductChildrenFor(
      ['A', 'B'],
      [{ kode_barang: 'A', kode_tipe: 'GROSIR', harga: 900 }],
      [
        { kode_barang: 'A', namaSatuan: 'Dus', qtyDasar: 24, hargaJual: 20000 },
        { kode_barang: 'A', namaSatuan: 'Pack', qtyDasar: 6, hargaJual: 5500 },
        { kode_barang: 'B', namaSatuan: 'Ikat', qtyDasar: 5, hargaJual: 1000 },
      ],
    );
    expect((await getProductUnits('A')).map((u) => u.namaSatuan)).toEqual(['Pack', 'Dus']);
    await replaceProductChildrenFor(['B'], [], []);
    expect(await getProductUnits('B')).toEqual([]);
    expect(await getProductUnits('A')).toHaveLength(2);
    await deleteCatalogEntries(['A'], []);
    expect(await getProductUnits('A')).toEqual([]);
    expect(await findProductByScan('A')).toBeNull();
  });
  it('a chunk written as one statement keeps every value and its type, in the list order', async () => {
    const aneh = 'Kopi "Kapal" \\ Api\n☕ 😀 100%_x';
    await upsertProducts([
      P('A', aneh, { barcode: '0089', hargajual: 5000, hargabeli: 1500.5, sisa: 7, satuan: 'pcs', kategori: null, skalaQty: 10, terjual: 2 }),
      P('B', 'Bayam', { hargajual: 3_000_000_000, itemType: 'RAW_MATERIAL', batchTracked: true }),
      P('A', 'Apel baru', { barcode: '0089', hargajual: 6000 }),
    ]);
    const r = await antre((db) =>
      db.sql(`SELECT kode, nama, barcode, typeof(barcode) tb, hargajual, typeof(hargajual) th, hargabeli, typeof(hargabeli) thb, sisa, satuan,
        kategori, skala_qty, terjual, rugi, item_type, batch_tracked, typeof(updated_at) tu FROM products ORDER BY kode`),
    );
    expect(r.rows).toEqual([
      // The later row of the same code replaced the first, as a statement per row would have.
      { kode: 'A', nama: 'Apel baru', barcode: '0089', tb: 'text', hargajual: 6000, th: 'integer', hargabeli: 0, thb: 'integer', sisa: 0, satuan: null, kategori: null, skala_qty: 1, terjual: 0, rugi: 0, item_type: 'SELLABLE', batch_tracked: 0, tu: 'text' },
      { kode: 'B', nama: 'Bayam', barcode: null, tb: 'null', hargajual: 3_000_000_000, th: 'integer', hargabeli: 0, thb: 'integer', sisa: 0, satuan: null, kategori: null, skala_qty: 1, terjual: 0, rugi: 0, item_type: 'RAW_MATERIAL', batch_tracked: 1, tu: 'text' },
    ]);
    await upsertProducts([P('A', aneh, { hargabeli: 1500.5, sisa: 7, satuan: 'pcs', skalaQty: 10, terjual: 2 })]);
    const a = (await antre((db) => db.sql('SELECT nama, hargabeli, typeof(hargabeli) t, sisa, satuan, skala_qty, terjual FROM products WHERE kode = ?', ['A']))).rows[0];
    expect(a).toEqual({ nama: aneh, hargabeli: 1500.5, t: 'real', sisa: 70, satuan: 'pcs', skala_qty: 10, terjual: 20 });
  });

  it('a bulk write of 2,600 rows (indexes rebuilt after it) holds every row once, found by code and barcode', async () => {
    const banyak = Array.from({ length: 2_600 }, (_, i) => P(`K${i}`, `Barang ${i}`, { barcode: `899${i}`, hargajual: i }));
    await upsertProducts(banyak);
    expect(await getProductCount()).toBe(2_600);
    for (const i of [0, 999, 1_000, 2_599]) {
      expect((await findProductByScan(`899${i}`))?.kode).toBe(`K${i}`);
      expect((await findProductByScan(`K${i}`))?.hargajual).toBe(i);
    }
  });
});

describe('serial queue', () => {
  it("a search arriving during a long catalogue write runs between its chunks", async () => {
    const banyak = Array.from({ length: 1000 }, (_, i) => P('K' + i, 'Barang ' + i));
    let selesai = false;
    const tulis = upsertProducts(banyak).then(() => (selesai = true));
    const n = await getProductCount();
    expect(selesai).toBe(false);
    expect(n).toBe(250);
    await tulis;
    expect(await getProductCount()).toBe(1000);
  });
});

describe('parameters of a statement run once per row', () => {
  it("a value left out binds NULL, never the previous row's value", async () => {
    await antre((db) =>
      db.tx([{ sql: 'INSERT INTO sync_meta (key, value) VALUES (?, ?)', banyak: [['a', 'satu'], ['b', undefined as unknown as null], ['c']] }]),
    );
    const isi = await antre((db) => db.sql("SELECT key, value FROM sync_meta WHERE key IN ('a', 'b', 'c') ORDER BY key"));
    expect(isi.rows.map((r) => [r.key, r.value])).toEqual([['a', 'satu'], ['b', null], ['c', null]]);

    // A catalogue row without its price type is refused whole rather than filed under the previous row's.
    await upsertProductPrices([{ kode_barang: 'B1', kode_tipe: 'T1', harga: 1 }]);
    await expect(
      upsertProductPrices([
        { kode_barang: 'B1', kode_tipe: 'T1', harga: 5 },
        { kode_barang: 'B2', kode_tipe: undefined as unknown as string, harga: 7 },
      ]),
    ).rejects.toThrow('NOT NULL constraint failed: product_prices.kode_tipe');
    const harga = await antre((db) => db.sql('SELECT kode_barang, kode_tipe, harga FROM product_prices'));
    expect(harga.rows.map((r) => [r.kode_barang, r.kode_tipe, r.harga])).toEqual([['B1', 'T1', 1]]);
  });
});

describe('durability', () => {
  it('a catalogue write leaves the connection writing durably again', async () => {
    const sync = async () => (await antre((db) => db.sql('PRAGMA synchronous'))).rows[0]!.synchronous;
    expect(await sync()).toBe(2);
    await upsertProducts([P('A', 'Apel')]);
    expect(await sync()).toBe(2);
  });
});

describe('queues', () => {
  it('status updates: synced time, retry bump, server number kept unless given, older copy removed', async () => {
    await insertPendingTransaction('N1-1', 'N1', { a: 1 }, '2026-01-01T00:00:00.000Z');
    await insertPendingTransaction('N1-2', 'N1b', { a: 1 }, '2026-01-01T00:00:01.000Z');
    await updateTransactionStatus('N1-1', 'SYNCED', null, 'S-9');
    await updateTransactionStatus('N1-2', 'FAILED', 'boom', null, { bumpRetry: true, nextAttemptAt: new Date(Date.now() + 60_000).toISOString() });
    let r = (await getTransactionById('N1-2'))!;
    expect([r.status, r.error, r.retry_count, r.synced_at]).toEqual(['FAILED', 'boom', 1, null]);
    expect(await getPendingTransactions()).toEqual([]);
    await updateTransactionStatus('N1-1', 'SYNCED', null, null);
    expect((await getTransactionById('N1-1'))!.server_nota).toBe('S-9');
    await updateTransactionStatus('N1-2', 'SYNCED', null, 'S-9');
    expect(await getTransactionById('N1-1')).toBeNull();
    r = (await getTransactionById('N1-2'))!;
    expect([r.status, r.error, r.next_attempt_at, typeof r.synced_at]).toEqual(['SYNCED', null, null, 'string']);
  });

  it('a new service sale takes its key from the last one kept and keeps its own, in one transaction', async () => {
    // The key rule of the recording screen: the clock, or one above the last key when that is not below it.
    const kunci = (sekarang: number) => (lalu: number | null) => `layanan-${lalu !== null && lalu >= sekarang ? lalu + 1 : sekarang}`;
    const isi = (id: string) => ({ idempotencyKey: id, items: [] });
    const a = await insertPendingServiceBaru('layanan_kunci_ms', kunci(1_000), isi);
    const b = await insertPendingServiceBaru('layanan_kunci_ms', kunci(1_000), isi);
    // The clock set back: still above the last key.
    const c = await insertPendingServiceBaru('layanan_kunci_ms', kunci(500), isi);
    expect([a.id, b.id, c.id]).toEqual(['layanan-1000', 'layanan-1001', 'layanan-1002']);
    expect(await getSyncMeta('layanan_kunci_ms')).toBe('1002');
    // The answer is the row as stored, payload carrying its own key.
    expect(c).toEqual(await getServiceById('layanan-1002'));
    expect([c.status, JSON.parse(c.data).idempotencyKey, c.retry_count]).toEqual(['PENDING', 'layanan-1002', 0]);
    // A key that is taken already: nothing is written, and the kept key does not move.
    await insertPendingService('layanan-1003', {});
    await expect(insertPendingServiceBaru('layanan_kunci_ms', kunci(0), isi)).rejects.toThrow(/constraint/i);
    expect(await getSyncMeta('layanan_kunci_ms')).toBe('1002');
  });

  it('a second insert with the same id or receipt number fails', async () => {
    await insertPendingTransaction('a', 'N', {});
    await expect(insertPendingTransaction('a', 'M', {})).rejects.toThrow(/constraint/i);
    await expect(insertPendingTransaction('b', 'N', {})).rejects.toThrow(/constraint/i);
    expect(await getUnsentQueueCount()).toBe(1);
  });

  it('tombstones remove only SYNCED rows', async () => {
    await insertPendingTransaction('1', 'A1', {}, '2026-01-01T00:00:00.000Z');
    await insertPendingTransaction('2', 'A2', {}, '2026-01-01T00:00:00.000Z');
    await insertPendingTransaction('3', 'A3', {}, '2026-03-01T00:00:00.000Z');
    await updateTransactionStatus('1', 'SYNCED', null, 'S1');
    await updateTransactionStatus('3', 'SYNCED', null, 'S3');
    expect(await hapusTransaksiTersinkron(['S1', 'A2'])).toBe(1);
    expect(await getTransactionById('2')).not.toBeNull();
    expect(await hapusTransaksiTersinkronSebelum([{ nota: 'S3', deletedAt: '2026-02-01T00:00:00.000Z' }])).toBe(0);
    expect(await hapusTransaksiTersinkronSebelum([{ nota: 'A3', deletedAt: '2026-03-01T06:00:00+07:00' }])).toBe(0);
    expect(await hapusTransaksiTersinkronSebelum([{ nota: 'A3', deletedAt: '2026-03-01T08:00:00+07:00' }])).toBe(1);
  });

  it('history keeps DEAD rows beyond the limit; last local receipt number by length then value', async () => {
    await insertPendingTransaction('d', 'T-9', {}, '2026-01-01T00:00:00.000Z');
    await updateTransactionStatus('d', 'DEAD', 'ditolak');
    for (let i = 10; i < 14; i++) await insertPendingTransaction(`r${i}`, `T-${i}`, {}, `2026-02-${i}T00:00:00.000Z`);
    expect((await getAllTransactions({ limit: 2 })).map((r) => r.id)).toEqual(['r13', 'r12', 'd']);
    expect((await getAllTransactions({ limit: 2, status: 'PENDING' })).map((r) => r.id)).toEqual(['r13', 'r12']);
    expect((await getAllTransactions({ limit: 2, sort: 'oldest', search: 'T-1' })).map((r) => r.id)).toEqual(['d', 'r10', 'r11']);
    expect(await getNotaLokalTerakhir('T-')).toBe('T-13');
    expect(await getNotaLokalTerakhir('X-')).toBeNull();
    await insertPendingTransaction('p', 'T%-5', {});
    expect(await getNotaLokalTerakhir('T%')).toBe('T%-5');
  });

  it('pruning: SYNCED rows older than 90 days go, other statuses stay, at most once a day', async () => {
    const now = new Date('2026-06-01T00:00:00.000Z');
    const tua = new Date(now.getTime() - 91 * 86_400_000).toISOString();
    await insertPendingTransaction('old', 'O1', {}, tua);
    await insertPendingTransaction('dead', 'O2', {}, tua);
    await insertPendingTransaction('young', 'O3', {}, new Date(now.getTime() - 10 * 86_400_000).toISOString());
    await insertPendingTulis('t', 'BIAYA', {});
    await antre((db) => db.sql("UPDATE pending_transactions SET status = 'SYNCED', synced_at = created_at WHERE id IN ('old','young')"));
    await antre((db) => db.sql("UPDATE pending_transactions SET status = 'DEAD' WHERE id = 'dead'"));
    expect(await pangkasAntreanTersinkron(now)).toBe(1);
    expect(await getTransactionById('old')).toBeNull();
    expect(await getTransactionById('dead')).not.toBeNull();
    await antre((db) => db.sql("UPDATE pending_transactions SET created_at = ?, synced_at = ? WHERE id = 'young'", [tua, tua]));
    expect(await pangkasAntreanTersinkron(new Date(now.getTime() + 3_600_000))).toBe(0);
    expect(await pangkasAntreanTersinkron(new Date(now.getTime() + 86_400_000))).toBe(1);
  });

  it('a write row keeps its result unless a new one is given', async () => {
    await insertPendingTulis('tulis-1', 'STOK_MASUK', { cart: [] });
    await updateTulisStatus('tulis-1', 'SYNCED', null, { hasil: 'SM-1' });
    await updateTulisStatus('tulis-1', 'SYNCED', null, {});
    expect((await antre((db) => db.sql("SELECT hasil FROM pending_tulis"))).rows[0]!.hasil).toBe('SM-1');
  });
});

describe('opening', () => {
  it('an older database gains the added columns, loses its cursor once, and interrupted sends become PENDING', async () => {
    // Build a database as an older version left it, then open it through the module.
    await s.buka('x');
    await s.sql(`CREATE TABLE products (kode TEXT PRIMARY KEY, nama TEXT NOT NULL, barcode TEXT, hargajual INTEGER NOT NULL DEFAULT 0,
      hargabeli INTEGER NOT NULL DEFAULT 0, sisa INTEGER NOT NULL DEFAULT 0, satuan TEXT, kategori TEXT, avatar TEXT, updated_at TEXT)`);
    await s.sql(`CREATE TABLE pending_transactions (id TEXT PRIMARY KEY, data TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'PENDING',
      created_at TEXT NOT NULL, synced_at TEXT, error TEXT, retry_count INTEGER NOT NULL DEFAULT 0, nota TEXT UNIQUE NOT NULL)`);
    await s.sql('CREATE TABLE sync_meta (key TEXT PRIMARY KEY, value TEXT)');
    await s.sql("INSERT INTO sync_meta VALUES ('catalog_cursor', 'c1')");
    await s.sql("INSERT INTO pending_transactions (id, data, status, created_at, nota) VALUES ('a', '{}', 'SYNCING', 'x', 'N')");
    await getDatabase();
    expect(await getSyncMeta('catalog_cursor')).toBeNull();
    expect((await getTransactionById('a'))!.status).toBe('PENDING');
    // Another page's send in progress keeps its claim; one whose claim ran out (or was stamped by a clock far
    // ahead) is due again.
    const now = Date.now();
    for (const [id, akhir] of [['jalan', now + 20_000], ['habis', now - 1_000], ['jauh', now + 86_400_000]] as const) {
      await insertPendingTransaction(id, 'N-' + id, {});
      await antre((db) => db.sql("UPDATE pending_transactions SET status = 'SYNCING', next_attempt_at = ? WHERE id = ?", [new Date(akhir).toISOString(), id]));
    }
    pakaiDbNodeSama(s);
    await getDatabase();
    expect(Object.fromEntries((await getAllTransactions()).map((r) => [r.id, r.status]))).toMatchObject({ jalan: 'SYNCING', habis: 'PENDING', jauh: 'PENDING' });
    const kolom = (await s.sql('PRAGMA table_info(products)')).rows.map((r) => r.name);
    expect(kolom).toEqual(expect.arrayContaining(['avatar_thumb_url', 'avatar_url', 'terjual', 'skala_qty', 'rugi']));
    // A second open (next page load) keeps a new cursor.
    await setSyncMeta('catalog_cursor', 'c2');
    pakaiDbNodeSama(s);
    await getDatabase();
    expect(await getSyncMeta('catalog_cursor')).toBe('c2');
  });
});

import { pasangPabrikSaluran } from './inti';
function pakaiDbNodeSama(x: Saluran) {
  pasangPabrikSaluran(() => x);
}

describe('store ownership', () => {
  it.each([
    [{ storeId: 'B', pemilik: 'B', tokoTersimpan: 'A', belumTerkirim: 5 }, 'cocok'],
    [{ storeId: 'B', pemilik: null, tokoTersimpan: 'B', belumTerkirim: 2 }, 'catat'],
    [{ storeId: 'B', pemilik: null, tokoTersimpan: 'A', belumTerkirim: 2 }, 'tolak'],
    [{ storeId: 'B', pemilik: 'A', tokoTersimpan: 'B', belumTerkirim: 1 }, 'tolak'],
    [{ storeId: 'B', pemilik: 'A', tokoTersimpan: 'A', belumTerkirim: 0 }, 'sapu'],
    [{ storeId: 'B', pemilik: null, tokoTersimpan: 'B', belumTerkirim: 0 }, 'sapu'],
  ] as const)('%j → %s', (a, k) => {
    expect(putuskanKlaim(a)).toBe(k);
  });

  it("refuses while another store's sales are unsent (DEAD counts), then wipes and records", async () => {
    await setSyncMeta(KUNCI_PEMILIK_DATA, 'A');
    await setSyncMeta('last_nota', 'X');
    await setSyncMeta('info_halaman_dilihat', '1');
    await upsertProducts([P('A', 'Apel')]);
    for (const id of ['1', '2', '3']) await insertPendingTransaction(id, 'N' + id, {});
    await updateTransactionStatus('3', 'DEAD', 'x');
    const e = await klaimDataLokal('B', 'A').catch((x) => x);
    expect(e).toBeInstanceOf(DataTokoLainBelumTerkirim);
    expect(e.belumTerkirim).toBe(3);
    expect(e.message).toContain('menyimpan 3 transaksi milik toko lain');
    for (const id of ['1', '2']) await updateTransactionStatus(id, 'SYNCED', null, 'S' + id);
    await resetStoreLocalData().then(() => undefined);
    await setSyncMeta(KUNCI_PEMILIK_DATA, 'A');
    expect(await klaimDataLokal('B', 'A')).toBe(true);
    expect(await getSyncMeta(KUNCI_PEMILIK_DATA)).toBe('B');
    expect(await getSyncMeta('last_nota')).toBeNull();
    expect(await getSyncMeta('info_halaman_dilihat')).toBe('1');
    expect(await klaimDataLokal('B', 'B')).toBe(false);
  });
});

describe('store ownership: the check and the wipe are one', () => {
  it('a sale written between the count of unsent rows and the wipe is kept, and the claim is refused', async () => {
    await setSyncMeta(KUNCI_PEMILIK_DATA, 'A');
    await upsertProducts([P('A1', 'Apel')]);
    // The sale arrives right after the unsent rows were counted (a cashier's checkout, or another tab's).
    let disisipkan: Promise<void> | null = null;
    pasangPabrikSaluran(() => ({
      ...s,
      sql: (sql, params) => {
        const h = s.sql(sql, params);
        if (!disisipkan && /count\(\*\)/.test(sql) && /pending_tulis/.test(sql))
          void h.then(() => (disisipkan = insertPendingTransaction('baru', 'N-baru', { total: 1 })));
        return h;
      },
    }));
    const e = await klaimDataLokal('B', 'A').catch((x) => x);
    expect(disisipkan).not.toBeNull();
    expect(e).toBeInstanceOf(DataTokoLainBelumTerkirim);
    expect(e.belumTerkirim).toBe(1);
    expect((await getTransactionById('baru'))?.status).toBe('PENDING');
    expect(await getSyncMeta(KUNCI_PEMILIK_DATA)).toBe('A');
    expect(await getProductCount()).toBe(1);
  });

  it('the default operations with an after-wipe step keep the one-transaction claim and run the step after a wipe only', async () => {
    const setelah = vi.fn(async () => {});
    const op = { ...operasiKlaimBawaan, setelahSapu: setelah };
    await setSyncMeta(KUNCI_PEMILIK_DATA, 'A');
    expect(await klaimDataLokal('A', 'A', op)).toBe(false);
    expect(setelah).not.toHaveBeenCalled();
    expect(await klaimDataLokal('B', 'A', op)).toBe(true);
    expect(setelah).toHaveBeenCalledTimes(1);
    expect(await getSyncMeta(KUNCI_PEMILIK_DATA)).toBe('B');
  });
});

describe('open time-out', () => {
  it('a worker that never answers fails after 15 s; callers share the attempt; the next call tries again', async () => {
    const { vi } = await import('vitest');
    vi.useFakeTimers();
    try {
      let dibuat = 0;
      let ditutup = 0;
      pasangPabrikSaluran(() => {
        dibuat++;
        return { buka: () => new Promise(() => {}), sql: () => new Promise(() => {}), tx: () => new Promise(() => {}), cari: () => new Promise(() => {}), saring: () => new Promise(() => {}), tahap: () => new Promise(() => {}), lepasTahap: () => new Promise(() => {}), tutup: () => void ditutup++ };
      });
      const a = getDatabase();
      const b = getDatabase();
      expect(b).toBe(a);
      const hasil = Promise.allSettled([a, getSyncMeta('x')]);
      await vi.advanceTimersByTimeAsync(15_000);
      const [ra, rb] = await hasil;
      expect(ra).toMatchObject({ status: 'rejected', reason: { message: 'Database lokal tidak merespons dalam 15 detik (worker SQLite tidak menjawab).' } });
      expect(rb.status).toBe('rejected');
      expect([dibuat, ditutup]).toEqual([1, 1]);
      void getDatabase().catch(() => {});
      expect(dibuat).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('a worker that stops answering or fails', () => {
  // Connections over the real engine whose worker can be made to stop answering or to fail.
  function saluranUji() {
    const dasar = pakaiDbNode();
    const ctl = { diam: 0, dibuat: 0, ditutup: 0, gagal: [] as ((sebab?: string) => void)[] };
    pasangPabrikSaluran(() => {
      const nomor = ++ctl.dibuat;
      let dengar: (j: any) => void = () => {};
      const s = buatSaluran(
        (p) => {
          if (ctl.diam === nomor && p.op !== 'buka') return;
          const jalan = p.op === 'buka' ? dasar.buka('x') : p.op === 'sql' ? dasar.sql(p.sql, p.params) : p.op === 'tx' ? dasar.tx(p.langkah) : dasar.cari(p as any);
          void jalan.then(
            (hasil) => dengar({ id: p.id, ok: true, hasil }),
            (e) => dengar({ id: p.id, ok: false, pesan: e.message }),
          );
        },
        (fn) => void (dengar = fn),
        () => '',
        (fn) => void (ctl.gagal[nomor] = fn),
      );
      return { ...s, tutup: () => void ctl.ditutup++ };
    });
    return ctl;
  }
  const hasil = (h: PromiseSettledResult<unknown>[]) => h.map((x) => (x.status === 'rejected' ? x.reason.message : x.value));

  it('an unanswered call fails after the limit with every call sent to that worker; queued calls run on a fresh one', async () => {
    vi.useFakeTimers();
    try {
      const ctl = saluranUji();
      await insertPendingTransaction('a', 'N1', {});
      ctl.diam = 1;
      const samping = (await getDatabase()).sql('SELECT 1 AS x');
      const macet = Promise.allSettled([getUnsentQueueCount(), samping, getSyncMeta('x'), insertPendingTransaction('b', 'N2', {})]);
      await vi.advanceTimersByTimeAsync(BATAS_PANGGILAN_MS);
      const pesan = 'Database lokal tidak merespons dalam 30 detik (worker SQLite tidak menjawab).';
      expect(hasil(await macet)).toEqual([pesan, pesan, null, undefined]);
      expect([ctl.dibuat, ctl.ditutup]).toEqual([2, 1]);
      expect(await getUnsentQueueCount()).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });

  it('each call gets its whole limit, whenever it starts', async () => {
    vi.useFakeTimers();
    try {
      const ctl = saluranUji();
      await insertPendingTransaction('a', 'N1', {});
      await vi.advanceTimersByTimeAsync(BATAS_PANGGILAN_MS - 1_000);
      ctl.diam = 1;
      let hasil: string | null = null;
      void getUnsentQueueCount().catch((e) => (hasil = e.message));
      await vi.advanceTimersByTimeAsync(BATAS_PANGGILAN_MS - 1_000);
      expect(hasil).toBeNull();
      await vi.advanceTimersByTimeAsync(1_000);
      expect(hasil).toBe('Database lokal tidak merespons dalam 30 detik (worker SQLite tidak menjawab).');
    } finally {
      vi.useRealTimers();
    }
  });

  it("a worker's own failure fails the calls it holds at once; the next call opens a fresh worker", async () => {
    const ctl = saluranUji();
    await insertPendingTransaction('a', 'N1', {});
    ctl.diam = 1;
    const samping = (await getDatabase()).sql('SELECT 1 AS x');
    const tunggu = Promise.allSettled([getUnsentQueueCount(), samping]);
    await new Promise((r) => setTimeout(r, 10));
    ctl.gagal[1]!('out of memory');
    const pesan = 'Database lokal berhenti bekerja (worker SQLite mati). out of memory';
    expect(hasil(await tunggu)).toEqual([pesan, pesan]);
    expect(await getUnsentQueueCount()).toBe(1);
    expect([ctl.dibuat, ctl.ditutup]).toEqual([2, 1]);
    // A failure while nothing waits: the very next call already goes to a fresh worker.
    ctl.gagal[2]!('crash');
    expect(await getUnsentQueueCount()).toBe(1);
    expect([ctl.dibuat, ctl.ditutup]).toEqual([3, 2]);
  });
});

describe('releasing the database when the page is left', () => {
  const DILEPAS = 'Database lokal dilepas karena halaman ditinggalkan.';

  it('ends the open worker at once, failing what waits on it; the next call opens a fresh one on the same data', async () => {
    const dasar = pakaiDbNode();
    const ctl = { dibuat: 0, ditutup: 0, diam: false };
    pasangPabrikSaluran(() => {
      ctl.dibuat++;
      return {
        ...dasar,
        sql: (sql, params) => (ctl.diam ? new Promise(() => {}) : dasar.sql(sql, params)),
        tutup: () => void ctl.ditutup++,
      };
    });
    await insertPendingTransaction('a', 'N1', {});
    ctl.diam = true;
    const menunggu = Promise.allSettled([getUnsentQueueCount(), getSyncMeta('x')]);
    await new Promise((r) => setTimeout(r, 10));
    lepasDatabase();
    ctl.diam = false;
    // The call in flight fails; the one queued behind it runs on a fresh worker.
    const h = await menunggu;
    expect(h.map((x) => (x.status === 'rejected' ? x.reason.message : x.value))).toEqual([DILEPAS, null]);
    expect([ctl.dibuat, ctl.ditutup]).toEqual([2, 1]);
    expect(await getUnsentQueueCount()).toBe(1);
    // A second release, with nothing open, ends nothing.
    lepasDatabase();
    lepasDatabase();
    expect(await getUnsentQueueCount()).toBe(1);
    expect([ctl.dibuat, ctl.ditutup]).toEqual([3, 2]);
  });

  it('ends a worker still opening; its callers fail at once, not after the open time-out', async () => {
    let dibuat = 0;
    let ditutup = 0;
    pasangPabrikSaluran(() => {
      dibuat++;
      return { buka: () => new Promise(() => {}), sql: () => new Promise(() => {}), tx: () => new Promise(() => {}), cari: () => new Promise(() => {}), saring: () => new Promise(() => {}), tahap: () => new Promise(() => {}), lepasTahap: () => new Promise(() => {}), tutup: () => void ditutup++ };
    });
    const a = getDatabase();
    lepasDatabase();
    await expect(a).rejects.toThrow(DILEPAS);
    expect([dibuat, ditutup]).toEqual([1, 1]);
    const b = getDatabase();
    expect(dibuat).toBe(2);
    lepasDatabase();
    await expect(b).rejects.toThrow(DILEPAS);
    expect(ditutup).toBe(2);
  });
});

describe('catalogue quantities', () => {
  it('keeps stock and sales scaled by the product scale, whether they arrive as wire text or numbers', async () => {
    await upsertProducts([
      P('G', 'Gula', { skalaQty: 1000, sisa: '25.5', terjual: '0.125' }),
      P('M', 'Minyak', { skalaQty: 10, sisa: '-2.5' }),
      P('A', 'Apel', { skalaQty: 1, sisa: 10, terjual: 3 }),
      P('B', 'Beras', { skalaQty: 100, sisa: 7 }),
      P('X', 'Rusak', { skalaQty: 1000, sisa: 'banyak' }),
    ]);
    const rows = await searchProducts('', null, 10);
    expect(Object.fromEntries(rows.map((r) => [r.kode, [r.sisa, r.terjual]]))).toEqual({
      G: [25500, 125],
      M: [-25, 0],
      A: [10, 3],
      B: [700, 0],
      X: [0, 0],
    });
  });
});
