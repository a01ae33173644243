// What a list does when its screen gains focus again: young data stays, long page chains are cut back to their
// first page, and what is left is marked stale, so returning to a long list costs one request.
import type { InfiniteData, QueryClient } from '@tanstack/react-query';
import { putuskanMuatUlangFokus } from '@/lib/cache/sesi';

export function muatUlangSaatFokus(client: QueryClient, queryKey: string, kini = Date.now()): Promise<void> {
  const tugas: Promise<void>[] = [];
  for (const q of client.getQueryCache().findAll({ queryKey: [queryKey] })) {
    const data = q.state.data as InfiniteData<unknown, unknown> | undefined;
    const keputusan = putuskanMuatUlangFokus({ dataUpdatedAt: q.state.dataUpdatedAt, kini, jumlahHalaman: data?.pages?.length ?? 0 });
    if (keputusan === 'diam') continue;
    if (keputusan === 'pangkas' && data)
      client.setQueryData<InfiniteData<unknown, unknown>>(q.queryKey, { pages: data.pages.slice(0, 1), pageParams: data.pageParams.slice(0, 1) }, { updatedAt: q.state.dataUpdatedAt });
    tugas.push(client.invalidateQueries({ queryKey: q.queryKey, exact: true }));
  }
  return Promise.all(tugas).then(() => undefined);
}
