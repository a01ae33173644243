// The display's poll loop: one playlist request at a time, given up after 30 s as a failed request, a new
// playlist shown only once every image is in the disk cache; stopped on unmount or when the token dies.
import { useEffect } from 'react';
import { layarApi } from '@/lib/api';
import { apiUrl } from '@/lib/api/config';
import { cacheGambarLayar } from './cache';
import { BATAS_WAKTU_PLAYLIST_MS, periodePoll, putuskanRespons, unduhGambarMuatan, type CacheGambar, type Muatan } from './logika';
import { useLayarStore } from './useLayarStore';

/** One poll; answers the wait before the next one, or null when polling stops. */
export async function pollSekali(cache: CacheGambar = cacheGambarLayar, base = apiUrl, batasMs = BATAS_WAKTU_PLAYLIST_MS, signal?: AbortSignal): Promise<number | null> {
  const st = useLayarStore.getState();
  if (!st.token) return null;
  let periode = periodePoll(st.tersimpan?.muatan);
  const ctrl = new AbortController();
  const henti = () => ctrl.abort();
  signal?.addEventListener('abort', henti);
  const batas = setTimeout(henti, batasMs);
  try {
    const r = await layarApi.playlist(st.tersimpan?.muatan.etag ?? null, ctrl.signal);
    const k = putuskanRespons(r.status, r.body, r.retryAfterDetik);
    if (k.aksi === 'ganti') {
      const muatan = (r.body ?? {}) as Muatan;
      const lengkap = await unduhGambarMuatan(muatan, base, cache);
      if (signal?.aborted) return null;
      if (lengkap) {
        useLayarStore.getState().simpanMuatan({ muatan, kontakTerakhir: Date.now() });
        periode = periodePoll(muatan);
      }
      useLayarStore.getState().setTolak(null);
    } else if (k.aksi === 'tetap' && r.status === 304) {
      const t = useLayarStore.getState().tersimpan;
      if (t) useLayarStore.getState().simpanMuatan({ ...t, kontakTerakhir: Date.now() });
      useLayarStore.getState().setTolak(null);
    } else if (k.aksi === 'lepas') {
      await useLayarStore.getState().tandaiDicabut();
      return null;
    } else if (k.aksi === 'tolak') {
      useLayarStore.getState().setTolak(k.pesan);
    } else if (k.aksi === 'tunda') {
      periode = k.tungguMs;
    }
  } catch {
    // A failed or stalled request changes nothing; the next poll comes after the period.
  } finally {
    clearTimeout(batas);
    signal?.removeEventListener('abort', henti);
  }
  return signal?.aborted ? null : periode;
}

export function usePollLayar() {
  useEffect(() => {
    const ctrl = new AbortController();
    let timer: ReturnType<typeof setTimeout> | undefined;
    const jalan = async () => {
      const tunggu = await pollSekali(cacheGambarLayar, apiUrl, BATAS_WAKTU_PLAYLIST_MS, ctrl.signal);
      if (tunggu !== null && !ctrl.signal.aborted) timer = setTimeout(() => void jalan(), tunggu);
    };
    void jalan();
    return () => {
      ctrl.abort();
      clearTimeout(timer);
    };
  }, []);
}
