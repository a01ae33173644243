// Long lists that draw in two steps: what is in view first, the rest once that frame is painted.
import { useEffect, useState } from 'react';

/** Whether the frame that first showed `kunci` has been painted (false from a change of `kunci` until then). */
export function useSudahDilukis(kunci: unknown): boolean {
  const [dilukis, setDilukis] = useState<unknown>(null);
  const sudah = dilukis === kunci;
  useEffect(() => {
    if (sudah) return;
    let jeda: ReturnType<typeof setTimeout> | undefined;
    // A task posted from the frame's callback runs after that frame is painted.
    const bingkai = requestAnimationFrame(() => {
      jeda = setTimeout(() => setDilukis(() => kunci), 0);
    });
    return () => {
      cancelAnimationFrame(bingkai);
      if (jeda !== undefined) clearTimeout(jeda);
    };
  }, [kunci, sudah]);
  return sudah;
}

/**
 * How far past the view the list draws: nothing past it in the first frame of another set of rows (a keystroke
 * of the search, the screen opening), `jauh` once that frame is painted. The rows in view so show without
 * waiting for the ones below the fold, which the engine would build and lay out in the same commit.
 */
export function useJangkauanBertahap(baris: unknown, jauh: number): number {
  return useSudahDilukis(baris) ? jauh : 0;
}
