// The record of a detail screen, read again each time the screen has the focus.
import { useCallback, useEffect, useState } from 'react';
import { useLayarFokus } from '@/lib/cache/kait';

/**
 * `rekaman`: undefined while the first read is under way (or failed: `galat`), null when there is none. A failed
 * read again keeps what was shown. `baca` must keep its identity across renders (a module-level function).
 */
export function useRekamanDetail<R>(id: string | undefined, baca: (id: string) => Promise<R | null>) {
  const fokus = useLayarFokus();
  const [rekaman, setRekaman] = useState<R | null | undefined>(undefined);
  const [galat, setGalat] = useState<string | null>(null);
  const muat = useCallback(async () => {
    if (!id) return setRekaman(null);
    try {
      setRekaman(await baca(id));
      setGalat(null);
    } catch (e) {
      setGalat((e as Error)?.message ?? String(e));
    }
  }, [id, baca]);
  useEffect(() => {
    if (fokus) void muat();
  }, [fokus, muat]);
  return { rekaman, galat, muat };
}
