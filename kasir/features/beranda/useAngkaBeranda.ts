import { useCallback, useEffect, useRef, useState } from 'react';
import { useFocusEffect } from 'expo-router';
import { useSyncStore } from '@/lib/sync/store';
import { ANGKA_AWAL, muatAngkaBeranda, type AngkaBeranda } from './angka';

/** Loaded on focus, after a pull and when the catalogue version rises; a failed read keeps the last figures. */
export function useAngkaBeranda() {
  const [angka, setAngka] = useState<AngkaBeranda>(ANGKA_AWAL);
  const hidup = useRef(true);
  useEffect(
    () => () => {
      hidup.current = false;
    },
    [],
  );
  const muat = useCallback(async () => {
    try {
      const a = await muatAngkaBeranda();
      if (hidup.current) setAngka(a);
    } catch {
      /* the previous figures stay */
    }
  }, []);

  useFocusEffect(
    useCallback(() => {
      void muat();
    }, [muat]),
  );
  const versi = useSyncStore((s) => s.catalogVersion);
  useEffect(() => {
    if (versi > 0) void muat();
  }, [versi, muat]);

  return { angka, muat };
}
