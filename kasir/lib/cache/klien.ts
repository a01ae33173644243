// The page's one server-data cache and its retry and freshness rules.
import { QueryClient } from '@tanstack/react-query';
import { adalahNetworkError } from '../api/errors';

export const STALE_TIME_MS = 300_000;
export const GC_TIME_MS = 86_400_000;

/** No retry after no answer (the time-out is already long) nor after a refusal; one after a server error. */
export function bolehCobaUlang(failureCount: number, error: unknown): boolean {
  if (adalahNetworkError(error)) return false;
  const status = (error as { status?: unknown } | null)?.status;
  if (typeof status === 'number' && status < 500) return false;
  return failureCount < 1;
}

export function buatQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: bolehCobaUlang, staleTime: STALE_TIME_MS, gcTime: GC_TIME_MS, networkMode: 'offlineFirst' },
    },
  });
}

export const queryClient = buatQueryClient();
