// Every failed send is put in one of four classes; the class decides whether the row waits, retries or dies.
import { adalahNetworkError } from '../api/errors';
import { jam } from '../jam';
import type { StatusAntrean } from '../db';

/** TOKO: the server had no active store for the request (`NO_STORE`); the row waits for one, as for a seat. */
export type JenisGagal = 'RETRYABLE' | 'AUTH' | 'SEAT' | 'TOKO' | 'DEAD';

export const KODE_KURSI = ['DEVICE_NOT_CLAIMED', 'CLAIM_LOST', 'DEVICE_SECRET_MISMATCH'] as const;
export const PESAN_KURSI =
  'Kursi kasir perangkat ini belum diklaim — transaksi menunggu sampai kursi tersedia, lalu terkirim otomatis';
export const KODE_TANPA_TOKO = 'NO_STORE';
export const PESAN_TANPA_TOKO = 'Belum ada toko yang dipilih — transaksi menunggu sampai toko dipilih, lalu terkirim otomatis';

export interface Klasifikasi {
  kind: JenisGagal;
  message: string;
  countsAsRetry: boolean;
}

/**
 * Whether the send got no answer at all: no connection, the time-out, an aborted request. Such a failure says
 * nothing about the row, only about the road to the server, so however long an outage lasts it never uses up
 * the row's tries; a failure the server answered (5xx, 429) does.
 */
export function tanpaJawaban(err: unknown): boolean {
  if (adalahNetworkError(err)) return true;
  const nama = (err as { name?: unknown } | null)?.name;
  return nama === 'AbortError' || nama === 'TimeoutError';
}

export function classifyFailure(err: unknown): Klasifikasi {
  const e = (typeof err === 'object' && err !== null ? err : {}) as { status?: unknown; code?: unknown; message?: unknown };
  const status = typeof e.status === 'number' && Number.isFinite(e.status) ? e.status : null;
  const code = typeof e.code === 'string' ? e.code : null;
  const message = err instanceof Error || typeof e.message === 'string' ? String(e.message) : 'Unknown error';
  if (status === null) return { kind: 'RETRYABLE', message, countsAsRetry: !tanpaJawaban(err) };
  if (status === 401 || status === 403) return { kind: 'AUTH', message, countsAsRetry: false };
  if (status === 408 || status === 429) return { kind: 'RETRYABLE', message, countsAsRetry: true };
  if (status === 409 && code !== null && (KODE_KURSI as readonly string[]).includes(code))
    return { kind: 'SEAT', message: PESAN_KURSI, countsAsRetry: false };
  if (status === 400 && code === KODE_TANPA_TOKO) return { kind: 'TOKO', message: PESAN_TANPA_TOKO, countsAsRetry: false };
  if (status >= 400 && status <= 499) return { kind: 'DEAD', message, countsAsRetry: false };
  return { kind: 'RETRYABLE', message, countsAsRetry: true };
}

/** Only a retryable failure puts a write in the queue; any other goes back to the screen. */
export function harusAntre(kind: JenisGagal): boolean {
  return kind === 'RETRYABLE';
}

export function backoffDelayMs(attempt: number, acak: () => number = Math.random): number {
  const dasar = Math.min(5_000 * 2 ** Math.max(0, attempt), 300_000);
  return Math.round(dasar * (0.75 + acak() * 0.5));
}

export function nextAttemptAt(attempt: number, now: number = jam(), acak?: () => number): string {
  return new Date(now + backoffDelayMs(attempt, acak)).toISOString();
}

export interface HasilAntrean {
  kind: JenisGagal;
  status: Extract<StatusAntrean, 'FAILED' | 'DEAD'>;
  nextAttemptAt: string | null;
  /** The row's new `retry_count`: unchanged, or one more for a failure that uses up a try. */
  retryCount: number;
  message: string;
}

/**
 * The row's new state after a failed send. `maxSyncRetries` is the configuration's (`APP_CONFIG.maxSyncRetries`).
 * A failure without an answer waits as long as a counted one would, without counting: the row is never given
 * up because the connection was down.
 */
export function resolveQueueOutcome(
  err: unknown,
  retryCount: number,
  maxSyncRetries: number,
  now: number = jam(),
  acak?: () => number,
): HasilAntrean {
  const k = classifyFailure(err);
  const lama = Number.isSafeInteger(retryCount) && retryCount > 0 ? retryCount : 0;
  switch (k.kind) {
    case 'DEAD':
      return { kind: k.kind, status: 'DEAD', nextAttemptAt: null, retryCount: lama, message: k.message };
    case 'SEAT':
    case 'TOKO':
      return { kind: k.kind, status: 'FAILED', nextAttemptAt: null, retryCount: lama, message: k.message };
    case 'AUTH':
      return { kind: k.kind, status: 'FAILED', nextAttemptAt: nextAttemptAt(0, now, acak), retryCount: lama, message: k.message };
    case 'RETRYABLE':
      if (!k.countsAsRetry)
        return { kind: k.kind, status: 'FAILED', nextAttemptAt: nextAttemptAt(lama + 1, now, acak), retryCount: lama, message: k.message };
      if (lama + 1 >= maxSyncRetries)
        return { kind: k.kind, status: 'DEAD', nextAttemptAt: null, retryCount: lama + 1, message: k.message };
      return { kind: k.kind, status: 'FAILED', nextAttemptAt: nextAttemptAt(lama + 1, now, acak), retryCount: lama + 1, message: k.message };
  }
}

/** A refusal reported inside an answer (a batch row, a broken payload): permanent. */
export function penolakan(message: string): Error & { status: number } {
  return Object.assign(new Error(message), { status: 400 });
}
