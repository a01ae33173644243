// The update notice's hook: the manifest, read every six hours, and the decision over it.
import { useQuery } from '@tanstack/react-query';
import { aksiPembaruan, ambilManifesPembaruan, type CekPlay, type KeputusanPembaruan } from '@/lib/pembaruan';
import { keputusanDari, STALE_PEMBARUAN_MS } from './keputusan';
import { useCartStore } from '@/features/keranjang/useCartStore';
import { bukaTautanLuar } from '@/lib/shell';

export function usePembaruan() {
  const keranjangTerisi = useCartStore((s) => s.items.length > 0);
  const q = useQuery({
    queryKey: ['pembaruan-mobile'],
    // No app store on the desktop page: only the manifest.
    queryFn: async () => ({ manifes: await ambilManifesPembaruan().catch(() => null), play: null as CekPlay | null }),
    staleTime: STALE_PEMBARUAN_MS,
    retry: false,
  });
  const keputusan = keputusanDari(q.data?.manifes ?? null, q.data?.play ?? null, keranjangTerisi);
  return { keputusan, memeriksa: q.isFetching, periksaUlang: () => q.refetch() };
}

/** Nothing for a quiet decision; otherwise opens the manifest's download address (no app store here). */
export async function jalankanPembaruan(k: KeputusanPembaruan): Promise<void> {
  const a = aksiPembaruan(k);
  if (a.jenis === 'unduh') await bukaTautanLuar(a.url);
}
