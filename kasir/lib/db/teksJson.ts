// Row lists handed to SQLite as one JSON text, read back with its JSON functions (a list write's `sqlJson`,
// a queue batch's outcomes): one bound value instead of one per column and row.
import type { Nilai } from './pelaksana';

// JSON.stringify writes a lone surrogate half and NUL as escapes; SQLite's JSON reads them back other than a
// bound text stores them (U+FFFD), so such rows keep their binding. A backslash in the text itself can make
// this match too, which only costs the faster path.
const LOLOS_JSON = /\\u(?:0000|d[89a-f])/i;

/** Row lists as one JSON text, or null where a value would not be stored the same. */
export function teksJsonBaris(banyak: readonly Nilai[][]): string | null {
  for (const b of banyak)
    for (const v of b) if (v !== null && typeof v !== 'string' && !(typeof v === 'number' && Number.isFinite(v))) return null;
  const t = JSON.stringify(banyak);
  return LOLOS_JSON.test(t) ? null : t;
}

