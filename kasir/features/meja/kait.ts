// Board and bill queries, the action runner and the waiter's rights.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { hashKey, useQueryClient, type QueryKey } from '@tanstack/react-query';
import { haptics, useToast } from '@/components/kit';
import { canDoAdminAction, useAksesPenuh } from '@/lib/akses';
import { mejaApi } from '@/lib/api';
import { adalahApiError } from '@/lib/api/errors';
import { useLayarFokus, useQueryLayar } from '@/lib/cache/kait';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { galatPerluMuatUlang, INTERVAL_MEJA_MS, KUNCI_PAPAN, kunciBill, papanBaru, SEGAR_MEJA_MS, type Bill, type Papan } from './logika';

export const PESAN_MUAT_ULANG = 'Bill sudah berubah di perangkat lain — dimuat ulang.';

export function useIzinMeja() {
  const akses = useAksesPenuh();
  return useMemo(() => {
    const b = (k: string) => canDoAdminAction(akses, k);
    const tagih = b('pos.meja:charge') && b('pos.new:checkout');
    return {
      buka: b('pos.meja:open'),
      kirim: b('pos.meja:send'),
      tambah: b('pos.meja:add_item'),
      void: b('pos.meja:void_sent'),
      pindah: b('pos.meja:move'),
      gabung: b('pos.meja:merge'),
      pisah: b('pos.meja:split'),
      ambilAlih: b('pos.meja:take_over'),
      batal: b('pos.meja:cancel'),
      tagih,
      preBill: b('pos.meja:print_bill'),
    };
  }, [akses]);
}

/** Table mode is on, as far as this device knows (an unknown mode is not yet refused). */
export function useModeMeja(): boolean {
  const m = useReceiptStore().layananMejaMode;
  return m == null || m === 'MEJA';
}

export const galatNonaktif = (e: unknown) => adalahApiError(e) && e.code === 'LAYANAN_MEJA_NONAKTIF';

// The order in which table polls left and screens saw the stored mode turn off. A poll answered after a sync
// brought the mode off may have left before the switch; only one sent after it speaks for the mode now.
let urutan = 0;
const lolosKe = new Map<string, number>();

/** A table poll of `kunci`: its answer counts for `useMejaNonaktif` by when it was sent. */
export async function dicatat<T>(kunci: QueryKey, minta: () => Promise<T>): Promise<T> {
  const ke = ++urutan;
  const hasil = await minta();
  const h = hashKey(kunci);
  lolosKe.set(h, Math.max(lolosKe.get(h) ?? 0, ke));
  return hasil;
}

/**
 * Whether a table screen shows "Layanan meja belum aktif": its own poll refused with LAYANAN_MEJA_NONAKTIF,
 * or the stored mode (from the last sync) off and no poll of `kunci` sent since has been answered. The screen's
 * poll runs whatever the stored mode says, so a mode switched on again shows with the next poll instead of the
 * next sync.
 */
export function useMejaNonaktif(kunci: QueryKey, galat: unknown): boolean {
  const modeOk = useModeMeja();
  const qc = useQueryClient();
  const h = hashKey(kunci);
  // Taken in the render that first sees the mode off, so that render already holds the screen.
  const mati = useRef<number | null>(null);
  if (modeOk) mati.current = null;
  else mati.current ??= ++urutan;
  const ke = mati.current;
  const tanda = ke === null ? null : `${ke}:${h}`;
  const [dibantah, setDibantah] = useState<string | null>(null);
  useEffect(() => {
    if (ke === null) return;
    const cek = () => {
      if ((lolosKe.get(h) ?? 0) > ke) setDibantah(`${ke}:${h}`);
    };
    cek();
    return qc.getQueryCache().subscribe((e) => {
      if (e.type === 'updated' && e.query.queryHash === h) cek();
    });
  }, [ke, h, qc]);
  if (galatNonaktif(galat)) return true;
  return tanda !== null && dibantah !== tanda;
}

export function usePapanMeja(enabled = true) {
  const qc = useQueryClient();
  return useQueryLayar<Papan>({
    queryKey: KUNCI_PAPAN,
    enabled,
    staleTime: SEGAR_MEJA_MS,
    refetchInterval: INTERVAL_MEJA_MS,
    retry: false,
    queryFn: async () => {
      const held = qc.getQueryData<Papan>(KUNCI_PAPAN);
      return papanBaru(held, (await dicatat(KUNCI_PAPAN, () => mejaApi.papan(held ? held.versi : null))) as Papan);
    },
  });
}

export function useBillMeja(id: string, enabled = true) {
  const qc = useQueryClient();
  const fokus = useLayarFokus();
  const kunci = kunciBill(id);
  const queryFn = async () => (await dicatat(kunci, () => mejaApi.bill(id))) as Bill;
  // Asked for in the render that first needs it: the query's own fetch starts in an effect after the screen's
  // first frame, tens of milliseconds into the open of a long bill. The query then joins this fetch.
  if (enabled && id && fokus && !qc.getQueryState(kunci)) void qc.prefetchQuery({ queryKey: kunci, queryFn, staleTime: SEGAR_MEJA_MS, retry: false });
  return useQueryLayar<Bill>({
    queryKey: kunci,
    enabled: enabled && !!id,
    staleTime: SEGAR_MEJA_MS,
    refetchInterval: INTERVAL_MEJA_MS,
    retry: false,
    queryFn,
  });
}

export function useMuatUlangMeja(id?: string) {
  const qc = useQueryClient();
  return useCallback(async () => {
    await Promise.all([
      qc.invalidateQueries({ queryKey: KUNCI_PAPAN }),
      id ? qc.invalidateQueries({ queryKey: kunciBill(id) }) : Promise.resolve(),
      id ? qc.invalidateQueries({ queryKey: ['meja-pre-bill-lihat', id] }) : Promise.resolve(),
    ]);
  }, [qc, id]);
}

/** Runs one server action at a time; reload codes reload instead of failing. */
export function useAksiMeja(id?: string) {
  const toast = useToast();
  const muatUlang = useMuatUlangMeja(id);
  const [sibuk, setSibuk] = useState(false);
  const jalan = useRef(false);
  const jalankan = useCallback(
    async (aksi: () => Promise<unknown>, sukses?: string | ((hasil: any) => string)): Promise<boolean> => {
      if (jalan.current) return false;
      jalan.current = true;
      setSibuk(true);
      try {
        const hasil = await aksi();
        haptics.success();
        const teks = typeof sukses === 'function' ? sukses(hasil) : sukses;
        if (teks) toast.show(teks, 'success');
        return true;
      } catch (e) {
        haptics.error();
        if (galatPerluMuatUlang(e)) toast.show(PESAN_MUAT_ULANG, 'info');
        else toast.show((e instanceof Error && e.message) || 'Gagal memproses', 'error');
        return false;
      } finally {
        jalan.current = false;
        setSibuk(false);
        void muatUlang();
      }
    },
    [toast, muatUlang],
  );
  return { jalankan, sibuk };
}

/**
 * How many of `total` lines to draw now: `awal` in the first frame of a showing, `langkah` more each frame after
 * it is painted, then all for the rest of that showing (a line added later is drawn at once). A new showing
 * starts with another `kunci` (the screen kept, another bill in it) or when lines come after none (reloaded). A
 * long bill so shows its top without waiting for the lines below the fold.
 */
export function useBarisBertahap(total: number, awal: number, kunci: string, langkah = awal): number {
  const tayang = useRef({ kunci, ke: 0, kosong: true });
  if (tayang.current.kunci !== kunci || (tayang.current.kosong && total > 0)) tayang.current = { kunci, ke: tayang.current.ke + 1, kosong: total === 0 };
  else tayang.current.kosong = total === 0;
  const ke = tayang.current.ke;
  const [st, setSt] = useState({ ke, n: awal });
  const n = st.ke === ke ? st.n : awal;
  const totalKini = useRef(total);
  totalKini.current = total;
  const lengkapKe = useRef(-1);
  if (total > 0 && n >= total) lengkapKe.current = ke;
  const lengkap = lengkapKe.current === ke;
  const kurang = !lengkap && n < total;
  useEffect(() => {
    if (!kurang) return;
    let jeda: ReturnType<typeof setTimeout> | undefined;
    // A task posted from the frame's callback runs after that frame is painted.
    const bingkai = requestAnimationFrame(() => {
      jeda = setTimeout(() => setSt({ ke, n: n + langkah }), 0);
    });
    return () => {
      cancelAnimationFrame(bingkai);
      if (jeda !== undefined) clearTimeout(jeda);
    };
  }, [ke, n, kurang, langkah]);
  return lengkap ? total : Math.min(n, total);
}
