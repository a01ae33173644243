// The display's disk image cache: the Cache Storage API under one cache name, entries under their cache key,
// drawn through object URLs. A slide draws an image only from here.
import { NAMA_CACHE_LAYAR, kunciCacheLayar, kunciCacheTemplate, type CacheGambar } from './logika';

// Cache keys are not URLs; they are stored under a fixed local path so any key is a valid request.
const permintaan = (kunci: string) => `/__layar-cache/${encodeURIComponent(kunci)}`;

const buka = () => (typeof caches === 'undefined' ? Promise.reject(new Error('Cache Storage tidak tersedia')) : caches.open(NAMA_CACHE_LAYAR));

export const cacheGambarLayar: CacheGambar = {
  ada: async (kunci) => Boolean(await (await buka()).match(permintaan(kunci))),
  // The answer goes into the cache as it streams in: its body is never read into the page (150 posters read as
  // blobs first were garbage for a collection that stalled the display later).
  simpan: async (kunci, url) => {
    const res = await fetch(url);
    if (!res.ok) return false;
    await (await buka()).put(permintaan(kunci), res);
    return true;
  },
};

const urlObjek = new Map<string, string>();

/** An object URL of a cached image, made once per key; null when it is not in the cache. */
export async function urlDariCache(kunci: string): Promise<string | null> {
  const ada = urlObjek.get(kunci);
  if (ada) return ada;
  const res = await (await buka()).match(permintaan(kunci));
  if (!res) return null;
  const url = URL.createObjectURL(await res.blob());
  urlObjek.set(kunci, url);
  return url;
}

/** The image map a slide reads: image key (and "tpl:<id>") → object URL, for every image of the payload. */
export async function petaGambarCache(kunciGambar: string[], template: string[]): Promise<Record<string, string>> {
  const out: Record<string, string> = {};
  for (const k of kunciGambar) {
    const u = await urlDariCache(kunciCacheLayar(k)).catch(() => null);
    if (u) out[k] = u;
  }
  for (const t of template) {
    const u = await urlDariCache(kunciCacheTemplate(t)).catch(() => null);
    if (u) out[`tpl:${t}`] = u;
  }
  return out;
}
