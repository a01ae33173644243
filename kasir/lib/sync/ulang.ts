// A send that failed for a passing reason (no answer, a server error) leaves its row waiting for its back-off.
// The next try is due when that wait runs out, so one timer is set for the earliest such row: otherwise, on
// an idle till, a sale whose answer was lost would wait for the next sale, a reconnection or the periodic run.
// Failures that do not pass by themselves (a refused right, a seat that is not there) are not timed: they wait
// for those triggers as before, so a refusal cannot turn into a request every few seconds.
//
// A time asked for stays owed until a run reads the queues after it. A run that fires the timer may not: it can
// join a run that read them earlier, or stop because the page is offline. Such a time is asked for again once
// that run ends (or, offline, once the connection is back), and a later row's time is kept while an earlier
// one is served, so no row is left waiting for the periodic run.
import { keadaanOnline, langganOnline } from '../online/keadaan';
import { jam } from '../jam';

/** Starts a run that sends the due rows; answers false when it could not start one now (one was running). */
export type Pengulang = () => boolean;

/** A little past the row's time, so that the row is due (its time is compared with the clock) when the run reads it. */
export const LEWAT_ULANG_MS = 250;
/** When the run could not start, or ended without reading the queues, it is asked again this much later. */
export const JEDA_COBA_LAGI_MS = 1_000;

let pengulang: Pengulang | null = null;
let lepasOnline: (() => void) | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let saat: number | null = null;
/** Times asked for that no run has served yet (a run serves the times before it read the queues). */
let terutang: number[] = [];

/** Browsers run a timer of a longer delay at once; a time beyond it is reached in steps (each wake re-arms). */
const TIMER_MAKS_MS = 2 ** 31 - 1;

function pasang(pada: number): void {
  if (timer !== null && saat !== null && saat <= pada) return;
  if (timer !== null) clearTimeout(timer);
  saat = pada;
  timer = setTimeout(jalankan, Math.min(TIMER_MAKS_MS, Math.max(0, pada - jam())));
  // A timer of the sync layer must not keep a non-browser process (the unit tests) alive.
  (timer as { unref?: () => void }).unref?.();
}

function jalankan(): void {
  timer = null;
  saat = null;
  if (!pengulang) return;
  // Nothing owed is due (a run of another trigger served it): the timer is set for the next owed time only.
  const sekarang = jam();
  if (!terutang.some((t) => t <= sekarang)) {
    pasangBerikut();
    return;
  }
  if (!pengulang()) pasang(jam() + JEDA_COBA_LAGI_MS);
}

function pasangBerikut(): void {
  if (!terutang.length || !pengulang) return;
  const awal = Math.min(...terutang);
  if (awal > jam()) pasang(awal);
  else if (keadaanOnline().online) pasang(jam() + JEDA_COBA_LAGI_MS);
  // Offline: the return of the connection asks for it (see aturPengulang).
}

/** Asks for a run once a row's wait (an ISO time) has run out; the earliest time asked for wins. */
export function jadwalkanUlang(nextAttemptAt: string | null): void {
  if (!nextAttemptAt) return;
  const t = Date.parse(nextAttemptAt);
  if (!Number.isFinite(t)) return;
  terutang.push(t + LEWAT_ULANG_MS);
  pasang(t + LEWAT_ULANG_MS);
}

/** A run read the queues from `mulai` on: the rows due by then were sent (or failed and asked for a new time). */
export function antreanDibaca(mulai: number): void {
  terutang = terutang.filter((t) => t > mulai);
}

/**
 * A run ended, whether or not it read the queues: a time it left owed and due is asked for again, and the
 * timer is brought forward to the earliest time still owed (a row that failed in the run set it for its new,
 * later wait, after an earlier row's).
 */
export function putaranSelesai(): void {
  pasangBerikut();
}

let pulihkan = true;

/**
 * Whether the waits kept with the rows are still to be timed in this page (its first run since load or since a
 * frame came or went); answers true once.
 */
export function ambilPemulihan(): boolean {
  const v = pulihkan;
  pulihkan = false;
  return v;
}
export function tundaPemulihan(): void {
  pulihkan = true;
}

/** The signed-in frame gives the run to start; null (the frame is gone) also drops a timer that is set. */
export function aturPengulang(fn: Pengulang | null): void {
  pengulang = fn;
  pulihkan = true;
  lepasOnline?.();
  lepasOnline = null;
  if (fn) {
    lepasOnline = langganOnline(() => {
      if (keadaanOnline().online && terutang.some((t) => t <= jam())) pasang(jam() + JEDA_COBA_LAGI_MS);
    });
    return;
  }
  terutang = [];
  if (timer !== null) {
    clearTimeout(timer);
    timer = null;
    saat = null;
  }
}
