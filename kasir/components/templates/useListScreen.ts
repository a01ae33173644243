import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useQueryClient, type InfiniteData } from '@tanstack/react-query';
import { useInfiniteQueryLayar, useLayarFokus } from '@/lib/cache/kait';
import { useToast } from '@/components/ui/Toast';
import { filterKosong, gabungHalaman, jumlahFilterAktif, nilaiFilterSama, paramDaftar, type HalamanDaftar, type KeadaanDaftar, type NilaiFilter } from './daftar';
import { muatUlangSaatFokus } from './fokusUlang';

export interface OpsiListScreen<T, H extends HalamanDaftar<T> = HalamanDaftar<T>> {
  queryKey: string;
  fetchPage: (a: { page: number; search: string; keadaan: KeadaanDaftar; params: Record<string, string> }) => Promise<H>;
  keyExtractor: (row: T, i: number) => string;
  sortDefault?: string;
  filterDefault?: Record<string, NilaiFilter>;
  staleTime?: number;
  invalidateOnFocus?: boolean;
  errorMessage?: string;
  debounceMs?: number;
}

export function useListScreen<T, H extends HalamanDaftar<T> = HalamanDaftar<T>>(o: OpsiListScreen<T, H>) {
  const { queryKey, fetchPage, keyExtractor, sortDefault = '', filterDefault, staleTime, invalidateOnFocus = true, errorMessage = 'Gagal memuat data', debounceMs = 300 } = o;
  const client = useQueryClient();
  const toast = useToast();
  const bawaan = useRef(filterDefault ?? {});
  const [search, setSearchMentah] = useState('');
  const [cari, setCari] = useState('');
  const [keadaan, setKeadaan] = useState<KeadaanDaftar>({ sort: sortDefault, filter: { ...bawaan.current } });
  const [sortOpen, setSortOpen] = useState(false);
  const [filterOpen, setFilterOpen] = useState(false);

  // The applied search follows the typed one after a pause; clearing the box applies at once.
  const tunda = useRef<ReturnType<typeof setTimeout> | null>(null);
  const setSearch = useCallback(
    (t: string) => {
      setSearchMentah(t);
      if (tunda.current) clearTimeout(tunda.current);
      if (!t) {
        tunda.current = null;
        setCari('');
        return;
      }
      tunda.current = setTimeout(() => {
        tunda.current = null;
        setCari(t);
      }, debounceMs);
    },
    [debounceMs],
  );
  useEffect(() => () => void (tunda.current && clearTimeout(tunda.current)), []);

  const ambil = useRef(fetchPage);
  ambil.current = fetchPage;
  const q = useInfiniteQueryLayar({
    queryKey: [queryKey, cari, keadaan],
    queryFn: ({ pageParam }: { pageParam: unknown }) =>
      ambil.current({ page: pageParam as number, search: cari, keadaan, params: paramDaftar(keadaan, sortDefault) }),
    initialPageParam: 1,
    getNextPageParam: (akhir: unknown, semua: unknown[]) => ((akhir as H)?.hasMore ? semua.length + 1 : undefined),
    ...(staleTime !== undefined ? { staleTime } : {}),
  } as never);
  const data = q.data as InfiniteData<H, number> | undefined;

  const kunci = useRef(keyExtractor);
  kunci.current = keyExtractor;
  const rows = useMemo(() => (data ? gabungHalaman<T>(data.pages, (r, i) => kunci.current(r, i)) : []), [data]);
  const firstPage = data?.pages[0];
  const total = firstPage?.total ?? null;

  // Refocus: the first focus is the mount; later ones apply the reload rule to every list of this key.
  const fokus = useLayarFokus();
  const pernahFokus = useRef(false);
  useEffect(() => {
    if (!fokus) return;
    if (!pernahFokus.current) {
      pernahFokus.current = true;
      return;
    }
    if (invalidateOnFocus) void muatUlangSaatFokus(client, queryKey);
  }, [fokus, client, queryKey, invalidateOnFocus]);

  const pesanGalat = q.isError ? ((q.error as Error | null)?.message || errorMessage) : null;
  const galatTerakhir = useRef<unknown>(null);
  useEffect(() => {
    if (!q.isError || q.error === galatTerakhir.current) return;
    galatTerakhir.current = q.error;
    toast.show((q.error as Error | null)?.message || errorMessage, 'error');
  }, [q.isError, q.error, errorMessage, toast]);

  const setFilter = useCallback((key: string, value: NilaiFilter) => {
    setKeadaan((k) => {
      const sama = nilaiFilterSama(k.filter[key], value);
      return { ...k, filter: { ...k.filter, [key]: sama ? (bawaan.current[key] ?? null) : value } };
    });
  }, []);
  const resetFilter = useCallback(() => setKeadaan((k) => ({ ...k, filter: { ...bawaan.current } })), []);
  const setSort = useCallback((sort: string) => setKeadaan((k) => ({ ...k, sort })), []);
  const { hasNextPage, isFetchingNextPage, fetchNextPage, refetch } = q;
  const loadMore = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);
  const invalidate = useCallback(() => client.invalidateQueries({ queryKey: [queryKey] }), [client, queryKey]);

  return {
    rows,
    total,
    keadaan,
    search,
    setSearch,
    setSort,
    setFilter,
    resetFilter,
    sortOpen,
    setSortOpen,
    filterOpen,
    setFilterOpen,
    loading: q.isLoading,
    pesanGalat,
    loadingMore: isFetchingNextPage,
    refreshing: q.isRefetching && !isFetchingNextPage,
    hasMore: Boolean(hasNextPage),
    loadMore,
    refetch,
    invalidate,
    sedangMenyaring: cari.trim() !== '' || jumlahFilterAktif(keadaan.filter) > 0,
    firstPage,
    error: q.error,
  };
}

export type HasilListScreen<T> = ReturnType<typeof useListScreen<T>>;
export { filterKosong };
