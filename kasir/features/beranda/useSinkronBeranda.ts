import { useCallback, useRef, useState } from 'react';
import { useToast } from '@/components/kit';
import { performFullSync } from '@/lib/sync/penuh';

export const PESAN_SINKRON_GAGAL = 'Sinkronisasi gagal';

/** A full synchronisation started from home; a second press while it runs is ignored. */
export function useSinkronBeranda(setelahSukses: () => Promise<void> | void) {
  const { show } = useToast();
  const berjalan = useRef(false);
  const [sibuk, setSibuk] = useState(false);
  const jalankan = useCallback(async () => {
    if (berjalan.current) return;
    berjalan.current = true;
    setSibuk(true);
    try {
      const r = await performFullSync();
      show(`Katalog diperbarui. ${r.txSuccess} transaksi disinkronkan.`, 'success');
      await setelahSukses();
    } catch (e) {
      show(e instanceof Error && e.message ? e.message : PESAN_SINKRON_GAGAL, 'error');
    } finally {
      berjalan.current = false;
      setSibuk(false);
    }
  }, [show, setelahSukses]);
  return { jalankan, sibuk };
}
