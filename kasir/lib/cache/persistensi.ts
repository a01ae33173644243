// Saving the query cache into the local database, so that a reload or an offline start shows the last data at
// once. These statements run beside the database's serial queue: a long catalogue write must not hold them up.
import { dehydrate, hydrate, type Query, type QueryClient } from '@tanstack/react-query';
import { storageKeys } from '../api/config';
import { sesiPermintaan } from '../api/request';
import { getDatabase } from '../db';
import { ambilAman, padaHapus } from '../kv/penyimpan';

export const MAKS_UMUR_MS = 86_400_000;
export const MAKS_KUERI_MEMORI = 120;
export const JEDA_SIMPAN_MIN_MS = 30_000;
export const BATAS_SNAPSHOT_KARAKTER = 3_145_728;

const SQL_BUAT = 'CREATE TABLE IF NOT EXISTS query_cache (id INTEGER PRIMARY KEY CHECK (id = 1), json TEXT NOT NULL, saved_at TEXT NOT NULL)';

type KueriMirip = Pick<Query, 'getObserversCount'> & {
  state: { fetchStatus: string; dataUpdatedAt: number; errorUpdatedAt: number };
};

/** The queries to drop to get back to the limit: unobserved and idle ones, oldest first. */
export function pilihKueriDibuang<T extends KueriMirip>(kueri: readonly T[], batas: number): T[] {
  const lebih = kueri.length - batas;
  if (lebih <= 0) return [];
  return kueri
    .filter((q) => q.getObserversCount() === 0 && q.state.fetchStatus !== 'fetching')
    .sort((a, b) => Math.max(a.state.dataUpdatedAt, a.state.errorUpdatedAt) - Math.max(b.state.dataUpdatedAt, b.state.errorUpdatedAt))
    .slice(0, lebih);
}

export interface EntriSnapshot {
  json: string;
  dataUpdatedAt: number;
}

/** Newest data first while it fits the budget (a large entry is skipped, smaller later ones may still fit); first order kept. */
export function pilihEntriSnapshot<T extends EntriSnapshot>(entri: readonly T[], anggaran: number): T[] {
  const urut = entri.map((e, i) => ({ e, i })).sort((a, b) => b.e.dataUpdatedAt - a.e.dataUpdatedAt);
  let terpakai = 0;
  const pilih = new Set<number>();
  for (const { e, i } of urut) {
    if (terpakai + e.json.length > anggaran) continue;
    terpakai += e.json.length;
    pilih.add(i);
  }
  return entri.filter((_, i) => pilih.has(i));
}

function halamanPertama(data: unknown): unknown {
  const d = data as { pages?: unknown; pageParams?: unknown } | null;
  if (d && Array.isArray(d.pages) && d.pages.length > 1)
    return { ...d, pages: d.pages.slice(0, 1), pageParams: Array.isArray(d.pageParams) ? d.pageParams.slice(0, 1) : d.pageParams };
  return data;
}

/** Whose data a snapshot holds: the signed-in user and the active store ('' before one is chosen). */
export interface MilikSnapshot {
  pengguna: string;
  toko: string;
}

const samaMilik = (a: MilikSnapshot | null | undefined, b: MilikSnapshot | null | undefined) =>
  !!a && !!b && a.pengguna === b.pengguna && a.toko === b.toko;

/**
 * The session this page has now: its own token and store, provided local storage still holds the same
 * (another tab has not signed out, signed in or switched meanwhile), and the signed-in user. Null without one.
 */
async function milikSekarang(): Promise<MilikSnapshot | null> {
  const sesi = await sesiPermintaan();
  if (!sesi.token) return null;
  const [token, toko, pengguna] = await Promise.all([
    ambilAman(storageKeys.SESSION_TOKEN),
    ambilAman(storageKeys.STORE_ID),
    ambilAman(storageKeys.USER_ID),
  ]);
  if (token !== sesi.token || (toko ?? '') !== sesi.storeId || !pengguna) return null;
  return { pengguna, toko: sesi.storeId };
}

// Whose data the cache in memory holds: learnt from the snapshot restored or at the first save, forgotten
// when the cache is emptied. `BERAKHIR` once its session ended while it still held data: nothing is saved
// then until the cache is emptied, so a page whose user signed out in another tab never writes that user's
// data back, nor under the next user's name.
const BERAKHIR: MilikSnapshot = { pengguna: '\u0000', toko: '\u0000' };
const milikCache = new WeakMap<QueryClient, MilikSnapshot>();

export async function simpanSnapshot(client: QueryClient, now: number = Date.now()): Promise<void> {
  try {
    const milik = await milikSekarang();
    if (!milik) return;
    if (!milikCache.has(client)) milikCache.set(client, milik);
    if (!samaMilik(milik, milikCache.get(client))) return;
    const state = dehydrate(client, {
      shouldDehydrateQuery: (q) => q.state.status === 'success' && now - q.state.dataUpdatedAt < MAKS_UMUR_MS,
    });
    const entri = state.queries.map((q) => {
      const isi = { ...q, state: { ...q.state, data: halamanPertama(q.state.data) } };
      return { isi, json: JSON.stringify(isi), dataUpdatedAt: q.state.dataUpdatedAt };
    });
    const dipilih = pilihEntriSnapshot(entri, BATAS_SNAPSHOT_KARAKTER);
    const snapshot = { ...state, queries: dipilih.map((e) => e.isi), milik };
    const json = JSON.stringify(snapshot);
    const db = await getDatabase();
    await db.sql(SQL_BUAT);
    await db.sql('INSERT OR REPLACE INTO query_cache (id, json, saved_at) VALUES (1, ?, ?)', [json, new Date(now).toISOString()]);
    // The check above and this write are not one step: a sign-out (here or in another tab) may have come
    // between them, after its own deletion of the snapshot. A sign-out ends the session before it deletes,
    // so a write that lands after that deletion sees the session gone here and takes back its own row.
    if (!samaMilik(await milikSekarang(), milik))
      await db.sql('DELETE FROM query_cache WHERE id = 1 AND json = ?', [json]);
  } catch {
    /* the previous snapshot stays */
  }
}

export async function muatCacheKueri(client: QueryClient, now: number = Date.now()): Promise<number> {
  try {
    const db = await getDatabase();
    await db.sql(SQL_BUAT);
    const r = (await db.sql('SELECT json, saved_at FROM query_cache WHERE id = 1')).rows[0];
    if (!r) return 0;
    const disimpan = Date.parse(String(r.saved_at));
    if (!Number.isFinite(disimpan) || now - disimpan > MAKS_UMUR_MS) return 0;
    const state = JSON.parse(String(r.json));
    // Only the data of this user at this store (a snapshot without its owner is from before owners were kept).
    const milik = await milikSekarang();
    if (!samaMilik(state?.milik, milik)) return 0;
    hydrate(client, state);
    // The snapshot can be up to a save interval behind what this page last saw (a change saved on the server a
    // moment before a reload): show it at once, but as stale, so the screens that read it fetch again.
    const dipulihkan = new Set<string>(
      (Array.isArray(state?.queries) ? state.queries : []).map((q: { queryHash?: string }) => String(q?.queryHash)),
    );
    void client.invalidateQueries({ predicate: (q) => dipulihkan.has(q.queryHash), refetchType: 'none' });
    milikCache.set(client, milik!);
    return Array.isArray(state?.queries) ? state.queries.length : 0;
  } catch {
    return 0;
  }
}

export async function hapusCacheKueri(): Promise<void> {
  try {
    const db = await getDatabase();
    await db.sql(SQL_BUAT);
    await db.sql('DELETE FROM query_cache');
  } catch {
    /* nothing saved */
  }
}

/** Keeps the cache trimmed and saved; answers the uninstall function. */
export function pasangPersistensiKueri(client: QueryClient): () => void {
  void getDatabase()
    .then((db) => db.sql(SQL_BUAT))
    .catch(() => {});
  const cache = client.getQueryCache();
  let simpanTerakhir = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let pangkasDijadwalkan = false;

  const simpan = () => {
    timer = null;
    simpanTerakhir = Date.now();
    void simpanSnapshot(client);
  };
  const jadwalkan = () => {
    if (timer) return;
    timer = setTimeout(simpan, Math.max(1_000, simpanTerakhir + JEDA_SIMPAN_MIN_MS - Date.now()));
  };
  const pangkas = () => {
    pangkasDijadwalkan = false;
    const semua = cache.getAll();
    for (const q of pilihKueriDibuang(semua, MAKS_KUERI_MEMORI)) cache.remove(q);
  };

  const lepasCache = cache.subscribe((e) => {
    if (e.type === 'removed' && cache.getAll().length === 0) milikCache.delete(client);
    if (e.type === 'added' && !pangkasDijadwalkan) {
      pangkasDijadwalkan = true;
      setTimeout(pangkas, 0);
    }
    if (e.type === 'added' || e.type === 'updated' || e.type === 'removed') jadwalkan();
  });

  // Going to the background: save now (on the web the page being hidden is the background).
  const doc = (globalThis as { document?: Document }).document;
  const padaLatar = () => {
    if (doc?.visibilityState !== 'hidden') return;
    if (timer) clearTimeout(timer);
    simpan();
  };
  doc?.addEventListener?.('visibilitychange', padaLatar);
  // The session ended (here or in another tab) while the cache still holds its data.
  const lepasHapus = padaHapus(storageKeys.SESSION_TOKEN, () => {
    if (timer) clearTimeout(timer);
    timer = null;
    if (cache.getAll().length) milikCache.set(client, BERAKHIR);
    else milikCache.delete(client);
  });

  return () => {
    if (timer) clearTimeout(timer);
    timer = null;
    lepasCache();
    lepasHapus();
    doc?.removeEventListener?.('visibilitychange', padaLatar);
  };
}
