import { createContext, useContext, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useLayarFokus } from '@/lib/cache/kait';
import { petaLayar, type JalankanElemen, type RekamElemen } from './peta';

interface KonteksPeta {
  layar: string | null;
  lapisan: string | null;
  senyap: boolean;
}
const Konteks = createContext<KonteksPeta>({ layar: null, lapisan: null, senyap: false });

/** Registers a screen for its lifetime and follows its focus. */
export function LayarPeta({ id, nama, children }: { id?: string; nama: string; children: ReactNode }) {
  const sendiri = useId();
  const idLayar = id ?? `layar${sendiri}`;
  const fokus = useLayarFokus();
  useEffect(() => petaLayar.daftarLayar(idLayar, nama), [idLayar, nama]);
  useEffect(() => petaLayar.setFokus(idLayar, fokus), [idLayar, fokus]);
  // The same object for the screen's life: a new one at each render of the screen re-rendered every control
  // that registers in it (a list's cards three or four times a page).
  const nilai = useMemo<KonteksPeta>(() => ({ layar: idLayar, lapisan: null, senyap: false }), [idLayar]);
  return <Konteks.Provider value={nilai}>{children}</Konteks.Provider>;
}

/** While open, an overlay layer over the surrounding screen; while closed its controls stay out of the map. */
export function LapisanPeta({ terbuka, children }: { terbuka: boolean; children: ReactNode }) {
  const luar = useContext(Konteks);
  const [id, setId] = useState<string | null>(null);
  useLayoutEffect(() => {
    if (!terbuka) return;
    const l = petaLayar.bukaLapisan(luar.layar);
    setId(l.id);
    return () => {
      l.tutup();
      setId(null);
    };
  }, [terbuka, luar.layar]);
  // Until its layer exists the content registers nothing, so it never shows up on the screen beneath.
  // The same object while nothing changed: a new one would re-render every control inside at each render.
  const nilai = useMemo<KonteksPeta>(
    () => (terbuka && id ? { layar: luar.layar, lapisan: id, senyap: false } : { layar: luar.layar, lapisan: null, senyap: true }),
    [terbuka, id, luar.layar],
  );
  return <Konteks.Provider value={nilai}>{children}</Konteks.Provider>;
}

/** Content built ahead and not shown yet (`diam`): its controls stay out of the map until it shows. */
export function DiamPeta({ diam, children }: { diam: boolean; children: ReactNode }) {
  const luar = useContext(Konteks);
  const nilai = useMemo<KonteksPeta>(() => (diam ? { ...luar, senyap: true } : luar), [diam, luar]);
  return <Konteks.Provider value={nilai}>{children}</Konteks.Provider>;
}

/**
 * Registers a control in the surrounding screen or layer. The record and the callback are read through
 * references, so a re-render does not re-register; `null` keeps the control out of the map.
 */
export function useElemenPeta(rekam: RekamElemen | null, jalankan?: JalankanElemen) {
  const k = useContext(Konteks);
  const rRef = useRef(rekam);
  const jRef = useRef(jalankan);
  rRef.current = rekam;
  jRef.current = jalankan;
  const ikut = rekam !== null && !k.senyap;
  useEffect(() => {
    if (!ikut) return;
    return petaLayar.daftarElemen({
      layar: k.layar,
      lapisan: k.lapisan,
      baca: () => rRef.current ?? { peran: 'tombol', label: '', aktif: false, kelas: 'aman' },
      jalankan: (v) => jRef.current?.(v),
    });
  }, [ikut, k.layar, k.lapisan]);
}

export function ElemenPeta({ keadaan, jalankan }: { keadaan: RekamElemen | null; jalankan?: JalankanElemen }) {
  useElemenPeta(keadaan, jalankan);
  return null;
}

/** Publishes a named state value of the surrounding screen (removed at unmount). */
export function useKeadaanPeta(nama: string, nilai: unknown) {
  const k = useContext(Konteks);
  useEffect(() => {
    if (!k.layar) return;
    petaLayar.setKeadaan(k.layar, nama, nilai);
    return () => petaLayar.setKeadaan(k.layar!, nama, null);
  }, [k.layar, nama, nilai]);
}
