// Automatic synchronisation for the signed-in frames.
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { AppState } from 'react-native';
import { APP_CONFIG } from '../api/config';
import { getPendingCount } from '../db';
import { keadaanOnline, langganOnline } from '../online/keadaan';
import { adaTokoAktif } from './kirim';
import { aturPemicuSinkron, performFullSync } from './penuh';
import { aturPengulang } from './ulang';

export const JEDA_AWAL_MS = 2_500;

type Toast = (pesan: string, jenis: 'success' | 'error') => void;
let toast: Toast = () => {};
/** The notification layer plugs its toast in here. */
export function aturToastSync(fn: Toast): void {
  toast = fn;
}

export function useAutoSync(): { isOnline: boolean } {
  const online = useSyncExternalStore(langganOnline, () => keadaanOnline().online, () => true);
  const aktif = useRef(false);
  const sebelumnya = useRef<boolean | null>(null);
  const awalSelesai = useRef(false);

  // A trigger that finds a run going (the connection back while a run started offline is still ending) is not
  // dropped: that run may have read the queues before the trigger's cause, so one more run follows it.
  const lagi = useRef(false);
  const jalan = useRef(async (): Promise<void> => {
    if (aktif.current) {
      lagi.current = true;
      return;
    }
    aktif.current = true;
    lagi.current = false;
    try {
      // No store chosen yet (the store selection is open): nothing to send; choosing one starts a run.
      if (await adaTokoAktif()) {
        const r = await performFullSync();
        if (r.txSuccess > 0) toast(`${r.txSuccess} transaksi berhasil disinkronkan`, 'success');
        else if (r.txFailed > 0) toast(`${r.txFailed} transaksi gagal disinkronkan`, 'error');
      }
    } catch {
      if ((await getPendingCount().catch(() => 0)) > 0) toast('Sinkronisasi otomatis gagal, akan dicoba lagi', 'error');
    } finally {
      aktif.current = false;
    }
    if (lagi.current) {
      lagi.current = false;
      void jalan.current();
    }
  });

  // A row whose send failed for a passing reason is tried again when its wait runs out.
  useEffect(() => {
    aturPengulang(() => {
      if (aktif.current) return false;
      void jalan.current();
      return true;
    });
    aturPemicuSinkron(() => void jalan.current());
    return () => {
      aturPengulang(null);
      aturPemicuSinkron(null);
    };
  }, []);

  // First sight online: once per mount, after a short pause; going offline meanwhile cancels it.
  useEffect(() => {
    if (!online || awalSelesai.current) return;
    const t = setTimeout(() => {
      awalSelesai.current = true;
      void jalan.current();
    }, JEDA_AWAL_MS);
    return () => clearTimeout(t);
  }, [online]);

  // Offline → online.
  useEffect(() => {
    if (sebelumnya.current === false && online) void jalan.current();
    sebelumnya.current = online;
  }, [online]);

  // Periodic, only in the foreground and only when online at that moment.
  useEffect(() => {
    let timer: ReturnType<typeof setInterval> | null = null;
    const mulai = () => {
      if (timer) return;
      timer = setInterval(() => {
        if (keadaanOnline().online) void jalan.current();
      }, APP_CONFIG.syncIntervalMs);
    };
    const henti = () => {
      if (timer) clearInterval(timer);
      timer = null;
    };
    if (AppState.currentState !== 'background') mulai();
    const sub = AppState.addEventListener('change', (s) => (s === 'active' ? mulai() : s === 'background' ? henti() : undefined));
    return () => {
      henti();
      sub.remove();
    };
  }, []);

  return { isOnline: online };
}
