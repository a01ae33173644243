// Keyboard navigation of a result list: arrows move a wrapping highlight, Enter picks it, Escape closes.
import { useEffect, useMemo, useRef, useState } from 'react';
import { usePintasanGlobal, type PetaPintasan } from '@/components/pintasan';

export function geserSorotan(i: number, arah: 1 | -1, jumlah: number): number {
  const n = Math.max(1, jumlah);
  return (((i + arah) % n) + n) % n;
}

/**
 * `awal`: the row the highlight starts on (the row of what is already chosen, so that Enter keeps it rather than
 * picking the first row); 0 when not given.
 */
export function useNavDaftar(jumlah: number, pilih: (i: number) => void, tutup: () => void, terbuka: boolean, kunciUlang?: unknown, awal = 0) {
  const [sorot, setSorot] = useState(awal);
  const ref = useRef({ jumlah, pilih, tutup, sorot });
  ref.current = { jumlah, pilih, tutup, sorot };
  // The highlight starts over when the list opens and whenever its search changes.
  useEffect(() => setSorot(awal), [terbuka, kunciUlang, awal]);
  // The open list is an overlay layer: the screen's own keys (F8, F4, …) stay silent under it.
  const peta = useMemo<PetaPintasan>(() => {
    const geser = (arah: 1 | -1) => () => setSorot((s) => geserSorotan(s, arah, ref.current.jumlah));
    return {
      arrowdown: geser(1),
      arrowup: geser(-1),
      enter: () => {
        const r = ref.current;
        if (r.sorot >= r.jumlah) return false;
        r.pilih(r.sorot);
      },
      esc: () => ref.current.tutup(),
    };
  }, []);
  usePintasanGlobal(peta, terbuka, { lapisan: true });
  return { sorot, setSorot };
}
