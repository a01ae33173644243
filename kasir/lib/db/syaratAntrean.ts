// When a queue row may be sent: its wait, and the claim of a send in progress.
import { jam } from '../jam';

/**
 * The longest wait a failed row can be given (5 minutes of back-off plus its 25 % spread). A row told to
 * wait longer was stamped while the clock ran ahead; waiting for that time would keep it unsent, and every
 * store switch refused, until the clock caught up, so it counts as due now.
 */
export const TUNDA_TERPANJANG_MS = 375_000;

/**
 * A row being sent is SYNCING with `next_attempt_at` holding the end of its claim: until then no page of this
 * origin sends it again. A claim ends well after the send's own time-out, so a claim that has ended (or has no
 * end, or one no claim could have been given: a clock that ran ahead) belongs to a send that was cut short
 * (a reload, a crash, a worker that died) and the row may be taken again.
 */
export const SEWA_KLAIM_MS = 30_000;

// Parameters: ?1 now, ?2 now + the longest back-off, ?3 now + a claim's length. `st` is how the status is
// named: `+status` keeps the planner off the status index (see `SYARAT_KLAIM_PUTARAN`).
/** A due row: no stamp, a stamp that has come, or one no back-off could have given. */
const jatuhTempo = (st: string) => `${st} IN ('PENDING', 'FAILED') AND (next_attempt_at IS NULL OR next_attempt_at <= ?1 OR next_attempt_at > ?2)`;
/** A SYNCING row whose send was cut short. */
const klaimBerakhir = (st: string) => `${st} = 'SYNCING' AND (next_attempt_at IS NULL OR next_attempt_at <= ?1 OR next_attempt_at > ?3)`;
const SYARAT_KLAIM_BERAKHIR = klaimBerakhir('status');
export const SYARAT_DIKIRIM_PUTARAN = `((${jatuhTempo('status')}) OR (${SYARAT_KLAIM_BERAKHIR}))`;
/** A retry by hand: anything not sent and not being sent, whatever its wait. */
export const SYARAT_DIKIRIM_MANUAL = `(status IN ('PENDING', 'FAILED', 'DEAD') OR (${SYARAT_KLAIM_BERAKHIR}))`;
/**
 * The same two conditions for a claim, which names its rows by id: written on `+status`, so the planner
 * finds each row by its id. On the bare column it read, for every claim, every row waiting or failed out of
 * the status index and then kept those of the list: a pass over 1,000 queued sales claimed 40 batches, each
 * reading what was left of the queue (3.3 ms a claim at the start in the worker's engine).
 */
export const SYARAT_KLAIM_PUTARAN = `((${jatuhTempo('+status')}) OR (${klaimBerakhir('+status')}))`;
export const SYARAT_KLAIM_MANUAL = `(+status IN ('PENDING', 'FAILED', 'DEAD') OR (${klaimBerakhir('+status')}))`;
export const waktuSyarat = (now = jam()): [string, string, string] => [
  new Date(now).toISOString(),
  new Date(now + TUNDA_TERPANJANG_MS).toISOString(),
  new Date(now + SEWA_KLAIM_MS).toISOString(),
];

/** SQL that turns the SYNCING rows of cut-short sends back into PENDING rows (run on every open). */
export function sqlLepasKlaimBerakhir(tabel: string, now = jam()): { sql: string; params: string[] } {
  return { sql: `UPDATE ${tabel} SET status = 'PENDING', next_attempt_at = NULL WHERE ${SYARAT_KLAIM_BERAKHIR}`, params: waktuSyarat(now) };
}
