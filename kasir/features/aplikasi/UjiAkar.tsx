import { useEffect, useState, type ReactNode } from 'react';
import { router as penjelajah, useSegments } from 'expo-router';
import { queryClient } from '@/lib/queryClient';
import { useAuthStore } from '@/lib/auth';
import { SCREEN_REGISTRY, useModeStore } from '@/lib/akses';
import { majukanJam } from '@/lib/jam';
import { sinkronkanSekarang, tungguSyncSelesai } from '@/lib/sync/penuh';
import { useSyncStore } from '@/lib/sync/store';
import * as db from '@/lib/db';
import { daftarPemicuSuara, petaLayar, usePaletStore } from '@/components/kit';
import { useUiStore } from '@/components/frame/useUiStore';
import { ujiAktif } from '@/components/frame/boot';
import { useTerminalStore } from '@/features/absensi/useTerminalStore';
import { useLayarStore } from '@/features/layar/useLayarStore';
import { useCartStore } from '@/features/keranjang/useCartStore';
import { useServiceCartStore } from '@/features/layanan/useServiceCartStore';
import { useAsistenStore } from '@/features/asisten/useAsistenStore';
import { belahBlok } from '@/features/asisten/markdown';

/**
 * With the test flag set, the root's stores and the current route segments are reachable from a test, as the
 * data layer is on its harness routes.
 */
export function UjiAkar(): ReactNode {
  const segmen = useSegments() as string[];
  const [aktif] = useState(ujiAktif);
  useEffect(() => {
    if (!aktif) return;
    (globalThis as { __kovraAkar?: unknown }).__kovraAkar = {
      useAuthStore,
      useModeStore,
      useUiStore,
      useTerminalStore,
      useLayarStore,
      useCartStore,
      useServiceCartStore,
      useAsistenStore,
      // The assistant's Markdown reader, so a benchmark can time the parse apart from the drawing.
      belahBlok,
      useSyncStore,
      db,
      queryClient,
      router: penjelajah,
      registri: SCREEN_REGISTRY,
      // A long outage in seconds: the queues' clock moved on, and the frame's run started, as a trigger would.
      majukanJam,
      sinkronkanSekarang,
      tungguSyncSelesai,
      daftarPemicuSuara,
      petaLayar,
      usePaletStore,
      segmen,
    };
  }, [aktif, segmen]);
  return null;
}
