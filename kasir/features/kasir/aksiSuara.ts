// A screen's voice actions, registered while it is mounted; a triggered action runs the newest handler of its key.
import { useEffect, useRef } from 'react';

export interface AksiSuara {
  kunci: string;
  label: string;
  frasa: string[];
  merusak?: boolean;
  butuh?: 'keranjang';
  angka?: boolean;
  jalankan: (n?: number) => void;
}

const terdaftar = new Map<string, Map<string, { aksi: AksiSuara; jalankan: { current: (n?: number) => void } }>>();

export function aksiSuaraLayar(layar: string): AksiSuara[] {
  return [...(terdaftar.get(layar)?.values() ?? [])].map((x) => ({ ...x.aksi, jalankan: (n?: number) => x.jalankan.current(n) }));
}

export function useAksiSuara(layar: string, aksi: AksiSuara[]) {
  const handler = useRef(new Map<string, { current: (n?: number) => void }>());
  for (const a of aksi) {
    const h = handler.current.get(a.kunci);
    if (h) h.current = a.jalankan;
    else handler.current.set(a.kunci, { current: a.jalankan });
  }
  useEffect(() => {
    const peta = terdaftar.get(layar) ?? new Map();
    terdaftar.set(layar, peta);
    for (const a of aksi) peta.set(a.kunci, { aksi: a, jalankan: handler.current.get(a.kunci)! });
    return () => {
      for (const a of aksi) peta.delete(a.kunci);
    };
    // Registered once per mount; handlers stay current through the references above.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [layar]);
}
