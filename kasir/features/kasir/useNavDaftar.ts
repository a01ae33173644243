// Keyboard navigation of a result list: arrows move a wrapping highlight, Enter picks it, Escape closes.
import { useEffect, useRef, useState } from 'react';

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
  useEffect(() => {
    if (!terbuka || typeof window === 'undefined') return;
    const tekan = (e: KeyboardEvent) => {
      const r = ref.current;
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        setSorot((s) => geserSorotan(s, e.key === 'ArrowDown' ? 1 : -1, r.jumlah));
      } else if (e.key === 'Enter') {
        if (r.sorot < r.jumlah) {
          e.preventDefault();
          r.pilih(r.sorot);
        }
      } else if (e.key === 'Escape') {
        e.preventDefault();
        r.tutup();
      }
    };
    window.addEventListener('keydown', tekan, true);
    return () => window.removeEventListener('keydown', tekan, true);
  }, [terbuka]);
  return { sorot, setSorot };
}
