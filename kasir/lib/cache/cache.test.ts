import { describe, expect, it, beforeEach, vi } from 'vitest';
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { ApiError, NetworkError } from '../api/errors';
import { storageKeys } from '../api/config';
import { buatPenyimpanWeb, pasangPenyimpanAmanWeb, simpanAman, ambilAman, hapusAman } from '../kv/penyimpan';
import { storagePalsu } from '../uji/palsu';
import { pakaiDbNode } from '../db/uji/sqliteNode';
import { getDatabase } from '../db';
import { setCachedAuthToken, setCachedStoreId } from '../api/request';
import { terimaPerubahanTabLain } from '../kv/penyimpan';
import {
  bolehCobaUlang,
  bersihkanSaatKeluar,
  bersihkanStateToko,
  keysToClearOnLogout,
  muatCacheKueri,
  pilihEntriSnapshot,
  pilihKueriDibuang,
  putuskanMuatUlangFokus,
  simpanSnapshot,
  pasangPersistensiKueri,
  URUTAN_RESET,
  bolehGantiToko,
  adalahGantiToko,
} from '.';

beforeEach(() => {
  pakaiDbNode();
  pasangPenyimpanAmanWeb(buatPenyimpanWeb(storagePalsu()));
});

/** Signs the page in as the session store does: token, store and user kept, token and store in memory too. */
async function masuk(pengguna: string, toko: string | null, token = 'token-' + pengguna) {
  await simpanAman(storageKeys.SESSION_TOKEN, token);
  await simpanAman(storageKeys.USER_ID, pengguna);
  if (toko) await simpanAman(storageKeys.STORE_ID, toko);
  setCachedAuthToken(token);
  setCachedStoreId(toko);
}

describe('retry and focus rules', () => {
  it.each([
    [new NetworkError(), 0, false],
    [new ApiError('x', 404), 0, false],
    [new ApiError('x', 401), 0, false],
    [new ApiError('x', 503), 0, true],
    [new ApiError('x', 503), 1, false],
    [new Error('parse'), 0, true],
  ])('%s after %i failures → %s', (e, n, boleh) => {
    expect(bolehCobaUlang(n, e)).toBe(boleh);
  });

  it.each([
    [{ dataUpdatedAt: 90_000, kini: 100_000, jumlahHalaman: 5 }, 'diam'],
    [{ dataUpdatedAt: 60_000, kini: 100_000, jumlahHalaman: 5 }, 'pangkas'],
    [{ dataUpdatedAt: 0, kini: 100_000, jumlahHalaman: 3 }, 'muat'],
  ] as const)('%j → %s', (a, k) => expect(putuskanMuatUlangFokus(a)).toBe(k));

  it('store offers', () => {
    expect(bolehGantiToko([{ role: 'OWNER' }], { bisaBuatToko: false })).toBe(false);
    expect(bolehGantiToko([{ role: 'OWNER' }], { bisaBuatToko: true })).toBe(true);
    expect(bolehGantiToko([{ role: 'KASIR' }, { role: 'ADMIN' }], { bisaBuatToko: true })).toBe(false);
    expect(adalahGantiToko(null, 'a')).toBe(false);
    expect(adalahGantiToko('a', 'b')).toBe(true);
  });
});

describe('selection rules', () => {
  it('130 queries of which 5 are observed: the 10 oldest unobserved idle ones go', () => {
    const q = Array.from({ length: 130 }, (_, i) => ({
      id: i,
      getObserversCount: () => (i < 5 ? 1 : 0),
      state: { fetchStatus: i === 5 ? 'fetching' : 'idle', dataUpdatedAt: i * 10, errorUpdatedAt: i === 7 ? 5_000 : 0 },
    }));
    expect(pilihKueriDibuang(q, 120).map((x) => x.id)).toEqual([6, 8, 9, 10, 11, 12, 13, 14, 15, 16]);
    expect(pilihKueriDibuang(q.slice(0, 120), 120)).toEqual([]);
  });

  it('snapshot entries: newest first within the budget, a large one skipped, first order kept', () => {
    const e = [
      { n: 'a', json: 'x'.repeat(4), dataUpdatedAt: 1 },
      { n: 'b', json: 'x'.repeat(8), dataUpdatedAt: 3 },
      { n: 'c', json: 'x'.repeat(3), dataUpdatedAt: 2 },
      { n: 'd', json: 'x'.repeat(2), dataUpdatedAt: 0 },
    ];
    expect(pilihEntriSnapshot(e, 10).map((x) => x.n)).toEqual(['b', 'd']);
    expect(pilihEntriSnapshot(e, 7).map((x) => x.n)).toEqual(['a', 'c']);
  });
});

describe('saved snapshot', () => {
  it('keeps successes only, lists with their first page, and is ignored after 24 hours', async () => {
    await masuk('u1', 'toko-1');
    const now = Date.parse('2026-03-01T12:00:00Z');
    const a = new QueryClient();
    a.setQueryData(['my-stores'], [{ id: 's1' }], { updatedAt: now - 1_000 });
    a.setQueryData(['list'], { pages: [[1], [2], [3], [4]], pageParams: [1, 2, 3, 4] }, { updatedAt: now - 1_000 });
    a.setQueryData(['old'], 'x', { updatedAt: now - 90_000_000 });
    await a.prefetchQuery({ queryKey: ['gagal'], queryFn: () => Promise.reject(new ApiError('x', 404)), retry: false });
    await simpanSnapshot(a, now);

    const b = new QueryClient();
    expect(await muatCacheKueri(b, now + 3_600_000)).toBe(2);
    expect(b.getQueryData(['my-stores'])).toEqual([{ id: 's1' }]);
    expect(b.getQueryData(['list'])).toEqual({ pages: [[1]], pageParams: [1] });
    expect(b.getQueryState(['gagal'])).toBeUndefined();
    expect(b.getQueryState(['old'])).toBeUndefined();

    expect(await muatCacheKueri(new QueryClient(), now + 25 * 3_600_000)).toBe(0);
    // The stale row is left in place.
    expect((await (await getDatabase()).sql('SELECT count(*) AS n FROM query_cache')).rows[0]!.n).toBe(1);
  });

  it('shows restored data at once but fetches it again, however fresh it was when saved', async () => {
    // Saved a second ago, then changed on the server: a screen whose data is "fresh" for 30 s must not keep the old copy.
    await masuk('u1', 'toko-1');
    const a = new QueryClient();
    a.setQueryData(['konfig'], { daftar: [] }, { updatedAt: Date.now() - 1_000 });
    await simpanSnapshot(a);

    const b = new QueryClient();
    expect(await muatCacheKueri(b)).toBe(1);
    const queryFn = vi.fn(async () => ({ daftar: [{ id: 1 }] }));
    const pengamat = new QueryObserver(b, { queryKey: ['konfig'], queryFn, staleTime: 30_000 });
    const dilihat: unknown[] = [];
    const lepas = pengamat.subscribe((r) => dilihat.push(r.data));
    await vi.waitFor(() => expect(queryFn).toHaveBeenCalledTimes(1));
    await vi.waitFor(() => expect(dilihat.at(-1)).toEqual({ daftar: [{ id: 1 }] }));
    expect(pengamat.getCurrentResult().data).toEqual({ daftar: [{ id: 1 }] });
    lepas();
  });
});

describe("the snapshot is its user's and store's", () => {
  const simpan = async () => {
    const c = new QueryClient();
    c.setQueryData(['my-stores'], [{ id: 'toko-1' }]);
    await simpanSnapshot(c);
  };

  it.each([
    ['the same user at the same store', 1, 'u1', 'toko-1'],
    ['another user', 0, 'u2', 'toko-1'],
    ['another store', 0, 'u1', 'toko-2'],
    ['no store chosen yet', 0, 'u1', null],
  ] as const)('restored for %s: %i queries', async (_, n, pengguna, toko) => {
    await masuk('u1', 'toko-1');
    await simpan();
    await hapusAman(storageKeys.STORE_ID);
    await masuk(pengguna, toko);
    expect(await muatCacheKueri(new QueryClient())).toBe(n);
  });

  it('is neither saved nor restored without a session, nor when storage holds another tab\'s session', async () => {
    await masuk('u1', 'toko-1');
    await simpan();
    setCachedAuthToken(null);
    await hapusAman(storageKeys.SESSION_TOKEN);
    expect(await muatCacheKueri(new QueryClient())).toBe(0);
    // This page is on toko-1 while another tab switched the stored store to toko-2.
    await masuk('u1', 'toko-1');
    await simpanAman(storageKeys.STORE_ID, 'toko-2');
    const c = new QueryClient();
    c.setQueryData(['lain'], 1);
    await simpanSnapshot(c);
    await masuk('u1', 'toko-1');
    const b = new QueryClient();
    expect(await muatCacheKueri(b)).toBe(1);
    expect(b.getQueryData(['lain'])).toBeUndefined();
  });

  it('a snapshot saved before owners were kept is not restored', async () => {
    await masuk('u1', 'toko-1');
    const db = await getDatabase();
    await db.sql('CREATE TABLE IF NOT EXISTS query_cache (id INTEGER PRIMARY KEY CHECK (id = 1), json TEXT NOT NULL, saved_at TEXT NOT NULL)');
    const lama = new QueryClient();
    lama.setQueryData(['my-stores'], [{ id: 'toko-lain' }]);
    const { dehydrate } = await import('@tanstack/react-query');
    await db.sql('INSERT INTO query_cache VALUES (1, ?, ?)', [JSON.stringify(dehydrate(lama)), new Date().toISOString()]);
    expect(await muatCacheKueri(new QueryClient())).toBe(0);
  });

  it("after another tab's sign-out this page never saves the data it still holds, also not under the next user", async () => {
    vi.useFakeTimers();
    try {
      await masuk('u1', 'toko-1');
      const c = new QueryClient();
      const lepas = pasangPersistensiKueri(c);
      c.setQueryData(['me', 'profile'], { nama: 'Pengguna satu' });
      await vi.advanceTimersByTimeAsync(1_000);
      // Another tab signs u1 out (deleting the snapshot) and u2 in.
      await (await getDatabase()).sql('DELETE FROM query_cache');
      terimaPerubahanTabLain({ key: storageKeys.SESSION_TOKEN, newValue: null });
      await masuk('u2', 'toko-1');
      c.setQueryData(['me', 'profile'], { nama: 'Pengguna satu, diubah' });
      await vi.advanceTimersByTimeAsync(60_000);
      expect(await muatCacheKueri(new QueryClient())).toBe(0);
      // Once this page emptied its cache, what it loads next is saved for the user signed in now.
      c.clear();
      c.setQueryData(['me', 'profile'], { nama: 'Pengguna dua' });
      await vi.advanceTimersByTimeAsync(60_000);
      const b = new QueryClient();
      expect(await muatCacheKueri(b)).toBe(1);
      expect(b.getQueryData(['me', 'profile'])).toEqual({ nama: 'Pengguna dua' });
      lepas();
    } finally {
      vi.useRealTimers();
    }
  });
  it("a save that checked the session before another tab's sign-out leaves nothing once it is written", async () => {
    await masuk('u1', 'toko-1');
    const a = new QueryClient();
    a.setQueryData(['me', 'profile'], { nama: 'Pengguna satu' });
    const db = await getDatabase();
    const sql = db.sql.bind(db);
    let tiba!: () => void;
    let lepas!: () => void;
    const ditahan = new Promise<void>((r) => (tiba = r));
    const boleh = new Promise<void>((r) => (lepas = r));
    let simpanA: Promise<void> | null = null;
    let sudah = false;
    // This page's write waits until the other tab's deletion of the snapshot is done, then lands whole
    // (with whatever follows it) before that sign-out goes on.
    vi.spyOn(db, 'sql').mockImplementation(async (q: string, p?: unknown[]) => {
      if (q.startsWith('INSERT OR REPLACE INTO query_cache')) {
        tiba();
        await boleh;
      }
      const r = await sql(q, p as never);
      if (q === 'DELETE FROM query_cache' && !sudah) {
        sudah = true;
        lepas();
        await simpanA;
      }
      return r;
    });
    try {
      simpanA = simpanSnapshot(a);
      await ditahan;
      await bersihkanSaatKeluar(new QueryClient());
      await simpanA;
      expect(sudah).toBe(true);
      expect((await sql('SELECT count(*) AS n FROM query_cache')).rows[0]!.n).toBe(0);
    } finally {
      vi.restoreAllMocks();
    }
  });
});

describe('sign-out and store switch', () => {
  it('sign-out keeps only the kept keys and empties the cache in memory and on disk', async () => {
    pasangPenyimpanAmanWeb(buatPenyimpanWeb(storagePalsu()));
    for (const k of Object.values(storageKeys)) await simpanAman(k, 'v');
    const c = new QueryClient();
    c.setQueryData(['my-stores'], [{ id: 'toko-lama' }]);
    c.setQueryData(['me', 'profile'], { nama: 'Pengguna lama' });
    await simpanSnapshot(c);
    await bersihkanSaatKeluar(c);
    const sisa: string[] = [];
    for (const [nama, k] of Object.entries(storageKeys)) if ((await ambilAman(k)) !== null) sisa.push(nama);
    expect(sisa.sort()).toEqual(['ASISTEN_PIN', 'DEVICE_ID', 'THEME_MODE']);
    expect(keysToClearOnLogout(storageKeys)).not.toContain('DEVICE_ID');
    expect(keysToClearOnLogout({ A: 'a', DEVICE_ID: 'd', B: 'b', THEME_MODE: 't' })).toEqual(['A', 'B']);
    expect(c.getQueryData(['my-stores'])).toBeUndefined();
    expect(await muatCacheKueri(new QueryClient())).toBe(0);
  });

  it('a throwing reset step is listed and the following steps still run', async () => {
    const jalan: string[] = [];
    const langkah = Object.fromEntries(
      URUTAN_RESET.map((n) => [
        n,
        async () => {
          jalan.push(n);
          if (n === 'bersihkanMetaToko') throw new Error('rusak');
        },
      ]),
    );
    const r = await bersihkanStateToko(langkah);
    expect(jalan).toEqual([...URUTAN_RESET]);
    expect(r.gagal).toEqual([{ langkah: 'bersihkanMetaToko', galat: new Error('rusak') }]);
  });
});
