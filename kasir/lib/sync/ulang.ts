// A send that failed for a passing reason (no answer, a server error) leaves its row waiting for its back-off.
// The next try is due when that wait runs out, so one timer is set for the earliest such row: otherwise, on
// an idle till, a sale whose answer was lost would wait for the next sale, a reconnection or the periodic run.
// Failures that do not pass by themselves (a refused right, a seat that is not there) are not timed: they wait
// for those triggers as before, so a refusal cannot turn into a request every few seconds.

/** Starts a run that sends the due rows; answers false when it could not start one now (one was running). */
export type Pengulang = () => boolean;

/** A little past the row's time, so that the row is due (its time is compared with the clock) when the run reads it. */
export const LEWAT_ULANG_MS = 250;
/** When the run could not start, it is asked again this much later. */
export const JEDA_COBA_LAGI_MS = 1_000;

let pengulang: Pengulang | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let saat: number | null = null;

function pasang(pada: number): void {
  if (timer !== null && saat !== null && saat <= pada) return;
  if (timer !== null) clearTimeout(timer);
  saat = pada;
  timer = setTimeout(jalankan, Math.max(0, pada - Date.now()));
  // A timer of the sync layer must not keep a non-browser process (the unit tests) alive.
  (timer as { unref?: () => void }).unref?.();
}

function jalankan(): void {
  timer = null;
  saat = null;
  if (!pengulang) return;
  if (!pengulang()) pasang(Date.now() + JEDA_COBA_LAGI_MS);
}

/** Asks for a run once a row's wait (an ISO time) has run out; the earliest time asked for wins. */
export function jadwalkanUlang(nextAttemptAt: string | null): void {
  if (!nextAttemptAt) return;
  const t = Date.parse(nextAttemptAt);
  if (Number.isFinite(t)) pasang(t + LEWAT_ULANG_MS);
}

/** The signed-in frame gives the run to start; null (the frame is gone) also drops a timer that is set. */
export function aturPengulang(fn: Pengulang | null): void {
  pengulang = fn;
  if (!fn && timer !== null) {
    clearTimeout(timer);
    timer = null;
    saat = null;
  }
}
