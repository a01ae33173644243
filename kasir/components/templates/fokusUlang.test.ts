import { describe, expect, it } from 'vitest';
import { InfiniteQueryObserver, QueryClient } from '@tanstack/react-query';
import { muatUlangSaatFokus } from './fokusUlang';

/** A list of `n` loaded pages, last updated `umurMs` ago, watched as a focused screen would; answers the fetched page numbers. */
async function daftarTermuat(n: number, umurMs: number) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 300_000 } } });
  const diambil: number[] = [];
  const obs = new InfiniteQueryObserver(client, {
    queryKey: ['barang', '', { sort: '', filter: {} }],
    queryFn: async ({ pageParam }) => {
      diambil.push(pageParam as number);
      return { rows: [pageParam], hasMore: true };
    },
    initialPageParam: 1,
    getNextPageParam: (_a, semua) => semua.length + 1,
  });
  const lepas = obs.subscribe(() => {});
  await obs.refetch();
  for (let i = 1; i < n; i++) await obs.fetchNextPage();
  const q = client.getQueryCache().findAll({ queryKey: ['barang'] })[0];
  q.setState({ dataUpdatedAt: Date.now() - umurMs });
  diambil.length = 0;
  return { client, diambil, obs, lepas };
}

describe('returning to a list', () => {
  it('after 10 s nothing is fetched', async () => {
    const d = await daftarTermuat(5, 10_000);
    await muatUlangSaatFokus(d.client, 'barang');
    expect(d.diambil).toEqual([]);
    expect(d.obs.getCurrentResult().data?.pages).toHaveLength(5);
    d.lepas();
  });
  it('after 60 s with 5 pages only page 1 is kept and fetched again', async () => {
    const d = await daftarTermuat(5, 60_000);
    await muatUlangSaatFokus(d.client, 'barang');
    expect(d.diambil).toEqual([1]);
    expect(d.obs.getCurrentResult().data?.pages).toHaveLength(1);
    d.lepas();
  });
  it('after 60 s with 3 pages all three are fetched again', async () => {
    const d = await daftarTermuat(3, 60_000);
    await muatUlangSaatFokus(d.client, 'barang');
    expect(d.diambil).toEqual([1, 2, 3]);
    d.lepas();
  });
  it('lists of another key are left alone', async () => {
    const d = await daftarTermuat(2, 60_000);
    await muatUlangSaatFokus(d.client, 'pelanggan');
    expect(d.diambil).toEqual([]);
    d.lepas();
  });
});
