// A screen's voice actions, registered in the voice store under the screen's name while it is mounted; a
// triggered action runs the newest handler of its key.
import { useEffect, useRef } from 'react';
import { useSuaraStore } from '@/lib/suara/store';

export interface AksiSuara {
  kunci: string;
  label: string;
  frasa: string[];
  merusak?: boolean;
  /** A screen-map state value that must be true or above 0. */
  butuh?: string;
  angka?: boolean;
  jalankan: (n?: number) => void;
}

/** The actions the screen offers now (one registry: the voice store's). */
export function aksiSuaraLayar(layar: string) {
  return useSuaraStore.getState().aksiPerLayar[layar] ?? [];
}

export function useAksiSuara(layar: string, aksi: AksiSuara[]) {
  const handler = useRef(new Map<string, { current: (n?: number) => void }>());
  for (const a of aksi) {
    const h = handler.current.get(a.kunci);
    if (h) h.current = a.jalankan;
    else handler.current.set(a.kunci, { current: a.jalankan });
  }
  useEffect(() => {
    const s = useSuaraStore.getState();
    s.daftarAksi(
      layar,
      aksi.map((a) => {
        const h = handler.current.get(a.kunci)!;
        return { ...a, jalankan: (n?: number | null) => h.current(n ?? undefined) };
      }),
    );
    return () => useSuaraStore.getState().lepasAksi(layar);
    // Registered once per mount; handlers stay current through the references above.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [layar]);
}
