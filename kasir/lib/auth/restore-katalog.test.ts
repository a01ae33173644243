// A session restored on a device whose local data has no recorded owner: the frame it opens pulls the
// catalogue at once, while the claim of the local data may wipe it. Nothing the pull wrote may be wiped.
import { beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({
  authApi: { getSession: vi.fn(), signOut: vi.fn() },
  adminApi: { meta: vi.fn() },
  posApi: { syncCatalog: vi.fn(), deviceHeartbeat: vi.fn(), claimDevice: vi.fn(), submitTransaction: vi.fn(), releaseDevice: vi.fn() },
}));
vi.mock('../api', async (asli) => ({ ...(await asli<object>()), ...api }));
vi.mock('../perangkat/identitas', () => ({ getDeviceId: async () => 'dev-1', getDeviceLabel: () => 'Uji' }));

import { NetworkError } from '../api/errors';
import * as req from '../api/request';
import * as db from '../db';
import { pakaiDbNode } from '../db/uji/sqliteNode';
import * as kv from '../kv/penyimpan';
import { kunciUji, storagePalsu } from '../uji/palsu';
import { syncCatalogFromServer, tungguSyncSelesai } from '../sync/penuh';
import { useAuthStore } from '.';

const produk = (n: number) => Array.from({ length: n }, (_, i) => ({ kode: `P${i}`, nama: `Barang ${i}`, barcode: `899${i}`, hargajual: 1000, sisa: 5 }));

beforeEach(async () => {
  kv.pasangPenyimpanAmanWeb(kv.buatPenyimpanWeb(storagePalsu()));
  const kunci = await kunciUji();
  kv.pasangSumberKunci(async () => kunci);
  pakaiDbNode();
  req.setCachedAuthToken(null);
  req.setCachedStoreId(null);
  for (const g of Object.values(api)) for (const f of Object.values(g)) (f as any).mockReset();
  api.authApi.getSession.mockRejectedValue(new NetworkError());
  api.adminApi.meta.mockRejectedValue(new NetworkError());
  api.posApi.deviceHeartbeat.mockResolvedValue({ seatNo: 1 });
  api.posApi.submitTransaction.mockResolvedValue({ nota: 'S-1' });
});

describe('restoring a session where no store is recorded as the owner of the local data', () => {
  it.each([
    ['an earlier catalogue and nothing unsent: wiped, then pulled again', 7, false],
    ['an unsent sale of this store: kept, and sent under it by the run the restore starts at once', 0, true],
  ])('%s', async (_, lama, adaPenjualan) => {
    for (const [k, v] of Object.entries({ qiro_session_token: 'tok-a', qiro_user_id: 'u-a', qiro_store_id: 'toko-a' })) await kv.simpanAman(k, v);
    if (lama) await db.upsertProducts(produk(lama).map((p) => ({ ...p, kode: `L${p.kode}` })) as any);
    if (adaPenjualan) await db.insertPendingTransaction('N1-1', 'N1', { total: 1 });

    // What a scan would find at each moment the catalogue changes or is asked for again.
    const terlihat: number[] = [];
    api.posApi.syncCatalog.mockImplementation(async () => {
      terlihat.push(await db.getProductCount());
      return { mode: 'full', products: produk(5) };
    });
    // The frame opens as soon as the restore names the store, and pulls at once.
    let tarikanBingkai: Promise<void> | null = null;
    const lepas = useAuthStore.subscribe((s) => {
      if (s.isAuthenticated && s.storeId && !tarikanBingkai) tarikanBingkai = syncCatalogFromServer();
    });
    try {
      expect(await useAuthStore.getState().restoreSession()).toBe(true);
      await tarikanBingkai;
      const setelahTarikan = await db.getProductCount();
      await vi.waitFor(async () => expect(await db.getSyncMeta('pemilik_data_toko')).toBe('toko-a'));
      await new Promise((r) => setTimeout(r, 50));
      await tungguSyncSelesai();

      // The frame's pull came after the claim: what it wrote is still there, and no later pull found a
      // catalogue emptied under it.
      expect(setelahTarikan).toBe(5);
      expect(terlihat.slice(1).every((n) => n >= 5)).toBe(true);
      expect(await db.getProductCount()).toBe(5);
      expect(useAuthStore.getState().storeId).toBe('toko-a');
      const t = await db.getTransactionById('N1-1');
      expect(t?.status ?? null).toBe(adaPenjualan ? 'SYNCED' : null);
      expect(api.posApi.submitTransaction).toHaveBeenCalledTimes(adaPenjualan ? 1 : 0);
    } finally {
      lepas();
    }
  });
});
