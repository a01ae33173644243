// Saving the query cache into the local database, so that a reload or an offline start shows the last data at
// once. These statements run beside the database's serial queue: a long catalogue write must not hold them up.
import { dehydrate, hydrate, type Query, type QueryClient } from '@tanstack/react-query';
import { getDatabase } from '../db';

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

export async function simpanSnapshot(client: QueryClient, now: number = Date.now()): Promise<void> {
  try {
    const state = dehydrate(client, {
      shouldDehydrateQuery: (q) => q.state.status === 'success' && now - q.state.dataUpdatedAt < MAKS_UMUR_MS,
    });
    const entri = state.queries.map((q) => {
      const isi = { ...q, state: { ...q.state, data: halamanPertama(q.state.data) } };
      return { isi, json: JSON.stringify(isi), dataUpdatedAt: q.state.dataUpdatedAt };
    });
    const dipilih = pilihEntriSnapshot(entri, BATAS_SNAPSHOT_KARAKTER);
    const snapshot = { ...state, queries: dipilih.map((e) => e.isi) };
    const db = await getDatabase();
    await db.sql(SQL_BUAT);
    await db.sql('INSERT OR REPLACE INTO query_cache (id, json, saved_at) VALUES (1, ?, ?)', [JSON.stringify(snapshot), new Date(now).toISOString()]);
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
    hydrate(client, state);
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

  return () => {
    if (timer) clearTimeout(timer);
    timer = null;
    lepasCache();
    doc?.removeEventListener?.('visibilitychange', padaLatar);
  };
}
