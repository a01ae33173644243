// Recording the service cart: checked, written to the local queue, sent in the background when online, the
// drawer pulsed when cash moves, then the sale's detail. One recording at a time, whatever is tapped twice.
import { useCallback, useRef, useState } from 'react';
import { useRouter } from 'expo-router';
import { haptics, useToast } from '@/components/kit';
import { insertPendingServiceBaru } from '@/lib/db';
import { getCashSessionId } from '@/lib/perangkat';
import { isOnline } from '@/lib/sync/penuh';
import { syncPendingService } from '@/lib/sync/kirim';
import { setelahDigambar } from '@/lib/bingkai';
import { printerService } from '@/features/cetak/printerService';
import { estimasiDiskonLayanan, serviceCartOpensDrawer } from './estimasi';
import { cekRekamLayanan, kunciLayananBerikut, susunPayloadLayanan } from './rekam';
import { serahkanTercatat } from './tercatat';
import { useServiceCartStore } from './useServiceCartStore';

const META_KUNCI = 'layanan_kunci_ms';

export function useRekamLayanan({ bolehDiskon, metode }: { bolehDiskon: boolean; metode: string }) {
  const router = useRouter();
  const toast = useToast();
  const [sibuk, setSibuk] = useState(false);
  const jaga = useRef(false);

  const rekam = useCallback(async () => {
    if (jaga.current) return;
    const s = useServiceCartStore.getState();
    if (!s.items.length) return;
    const diskon = bolehDiskon ? estimasiDiskonLayanan(s.items, s.diskonPersen, s.diskonNominal) : 0;
    const galat = cekRekamLayanan(s.items, diskon);
    if (galat) {
      haptics.error();
      toast.show(galat, 'error');
      return;
    }
    jaga.current = true;
    setSibuk(true);
    try {
      const sesiId = await getCashSessionId().catch(() => null);
      const row = await insertPendingServiceBaru(
        META_KUNCI,
        (lalu) => kunciLayananBerikut(Date.now(), lalu),
        (key) => susunPayloadLayanan({ ...s, key, bolehDiskon, metode, sesiId }),
      );
      const key = row.id;
      serahkanTercatat(row);
      const online = await isOnline().catch(() => false);
      // Sent once the detail is drawn: the database answers one call at a time, and a pass over a long queue
      // would otherwise hold back the detail's own calls.
      if (online) setelahDigambar(() => void syncPendingService().catch((e) => console.warn('[layanan] sinkron gagal', e)));
      if (serviceCartOpensDrawer(s.items, metode))
        void printerService.openCashDrawer().catch((e: unknown) => console.warn('[layanan] laci gagal', e));
      haptics.success();
      toast.show(online ? 'Transaksi layanan tercatat' : 'Transaksi layanan tercatat (offline — akan disinkronkan nanti)', 'success', { lintasLayar: true });
      useServiceCartStore.getState().clearCart();
      router.push({ pathname: '/(app)/layanan-detail', params: { id: key } } as never);
    } catch (e) {
      haptics.error();
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal mencatat transaksi layanan', 'error');
    } finally {
      jaga.current = false;
      setSibuk(false);
    }
  }, [bolehDiskon, metode, router, toast]);

  return { rekam, sibuk };
}
