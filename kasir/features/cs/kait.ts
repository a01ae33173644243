// The inbox's hooks: whether the inbox is active for this user and store, and the event stream of its screen.
import { useEffect, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiUrl, csGatewayApi } from '@/lib/api';
import { headerSesiTersimpan } from '@/lib/api/unggah';
import { canOpenCsInbox, useAksesSesi } from '@/lib/akses';
import { useAuthStore } from '@/lib/auth';
import { useLayarFokus } from '@/lib/cache/kait';
import { SambunganCs } from './stream';

export function useKeadaanCs(): { aktif: boolean; hidup: boolean; belumDiketahui: boolean } {
  const store = useAuthStore((s) => s.storeId);
  const akses = useAksesSesi();
  const boleh = canOpenCsInbox(akses);
  const q = useQuery({
    queryKey: ['cs-keadaan', store],
    queryFn: () => csGatewayApi.keadaan(store!) as Promise<{ terdaftar?: boolean; hidup?: boolean }>,
    enabled: boleh && !!store,
    staleTime: 60_000,
    retry: false,
  });
  const d = q.data;
  return { aktif: boleh && d?.terdaftar === true, hidup: d?.hidup === true, belumDiketahui: d === undefined };
}

export function useCsAktif(): boolean {
  return useKeadaanCs().aktif;
}

/** The stream of the store's conversation events while the screen has focus; answers whether it is open. */
export function useCsStream(store: string | null, enabled: boolean, onEvent: (e: { conversationId: string }) => void): boolean {
  const fokus = useLayarFokus();
  const [terbuka, setTerbuka] = useState(false);
  const handler = useRef(onEvent);
  handler.current = onEvent;
  useEffect(() => {
    const bisa = typeof ReadableStream !== 'undefined' && typeof TextDecoder !== 'undefined';
    if (!fokus || !store || !enabled || !bisa) return;
    let headers: Record<string, string> = {};
    let batal = false;
    const s = new SambunganCs({
      url: `${apiUrl}/api/cs/conversations/${encodeURIComponent(store)}/stream`,
      headers: () => ({ ...headers, Accept: 'text/event-stream', 'x-store-id': store }),
      onEvent: (e) => handler.current(e),
      onTerbuka: setTerbuka,
    });
    void headerSesiTersimpan().then((h) => {
      if (batal) return;
      headers = h.Authorization ? { Authorization: h.Authorization } : {};
      s.mulai();
    });
    return () => {
      batal = true;
      s.berhenti();
    };
  }, [fokus, store, enabled]);
  return terbuka;
}
