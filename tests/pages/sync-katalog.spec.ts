// The catalogue pull against the stand-in: a full pull, then a delta with tombstones, across a reload.
import { test, expect } from './fixtures';
import { requests, seedQiro } from '../lib/qiro';
import { masukkan, bukaUjiDb, nilai as v } from './uji';

test('full pull, then a delta with tombstones after a reload; a sale deleted on the server leaves the device', async ({ page, qiro }) => {
  const u = `${process.pid}-${Date.now()}`;
  const seed = await seedQiro(qiro, {
    users: [{ email: `katalog-${u}@uji.id`, password: 'sandi-uji-123', name: 'Pemilik' }],
    stores: [
      {
        name: 'Toko Katalog',
        slug: `toko-katalog-${u}`,
        storeType: 'RETAIL',
        owner: `katalog-${u}@uji.id`,
        settings: { kebijakan: { hargaBawahModal: 'IZINKAN', stokMinus: 'TOLAK' } },
        products: [
          { kode: 'P1', nama: 'Kopi Susu', hargajual: 12000, hargabeli: 8000, sisa: 10, skalaQty: 1, kategori: 'Minuman', satuan: 'gelas', barcode: '8991', units: [] },
          { kode: 'P2', nama: 'Es Teh', hargajual: 5000, hargabeli: 2000, sisa: 10, skalaQty: 1, kategori: 'Minuman', satuan: 'gelas', barcode: '', units: [] },
          { kode: 'P3', nama: 'Roti', hargajual: 7000, hargabeli: 9000, sisa: 4, skalaQty: 1, kategori: 'Makanan', satuan: 'pcs', barcode: '', units: [] },
        ],
        customers: [{ kode: 'C1', nama: 'Ani', kode_tipe_harga: null }],
      },
    ],
  });
  const token = seed.users[0].token as string;
  const storeId = seed.stores[0].id as string;
  await bukaUjiDb(page, qiro);
  await masukkan(page, token, storeId);

  await v(page, 'k.sync.syncCatalogFromServer()');
  expect(await v(page, 'k.db.getProductCount()')).toBe(3);
  expect(await v(page, 'k.db.getCategories()')).toEqual(['Makanan', 'Minuman']);
  expect(await v(page, `k.db.findProductByScan('P3').then((p) => [p.rugi, p.hargabeli])`)).toEqual([1, 9000]);
  expect(await v(page, 'k.sync.bacaKebijakanPos()')).toEqual({ hargaBawahModal: 'IZINKAN', stokMinus: 'TOLAK' });
  const cursor = await v(page, `k.db.getSyncMeta('catalog_cursor')`);
  expect(cursor).toBeTruthy();

  // A sale sent from this device, then deleted on the server.
  await v(page, 'k.sync.syncDeviceClaim(0)');
  await v(page, `k.db.insertPendingTransaction('K1-1', 'K1', { nota: 'K1', transactionId: 'K1-1', items: [{ kode: 'P1', jumlah: 1, harga: 12000 }] })`);
  expect(await v(page, `k.sync.syncSingleTransaction('K1-1')`)).toEqual({ success: true });
  const h = { authorization: `Bearer ${token}`, 'x-store-id': storeId, 'content-type': 'application/json' };
  expect((await fetch(`${qiro.url}/api/mobile/products/P2`, { method: 'DELETE', headers: h })).ok).toBe(true);
  expect((await fetch(`${qiro.url}/api/mobile/products/P1`, { method: 'PUT', headers: h, body: JSON.stringify({ hargajual: 13000 }) })).ok).toBe(true);
  expect((await fetch(`${qiro.url}/api/_test/delete-sale`, { method: 'POST', headers: h, body: JSON.stringify({ idempotencyKey: 'K1-1' }) })).ok).toBe(true);

  await page.reload();
  await expect(page.getByTestId('uji-siap')).toBeAttached();
  expect(await v(page, 'k.db.getProductCount()')).toBe(3);
  await v(page, 'k.sync.syncCatalogFromServer()');
  const [pull] = (await requests(qiro, { path: '/api/mobile/pos/sync' })).slice(-1);
  expect(pull!.query).toMatchObject({ since: cursor, syncVersion: '2', qtyDesimal: '1' });
  expect(await v(page, `k.db.searchProducts('').then((r) => r.map((p) => [p.kode, p.hargajual, p.sisa]))`)).toEqual([
    ['P1', 13000, 9],
    ['P3', 7000, 4],
  ]);
  expect(await v(page, `k.db.getTransactionById('K1-1')`)).toBeNull();
  expect(await v(page, 'k.db.searchCustomers("")')).toEqual([{ kode: 'C1', nama: 'Ani', kode_tipe_harga: null }]);
  expect(await v(page, 'k.sync.bacaKebijakanPos()')).toEqual({ hargaBawahModal: 'IZINKAN', stokMinus: 'TOLAK' });
});
