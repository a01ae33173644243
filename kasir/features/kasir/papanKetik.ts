// The cashier's keys: function keys and their command-key twins, and a barcode scanner that types as a
// keyboard (a burst of keys ending in Enter) wherever the focus happens to be.
import { useEffect, useMemo, useRef } from 'react';
import { usePintasan, type PetaPintasan } from '@/components/pintasan';
import { aksiDariTombol, buatPenahanPindai, buatPengumpulPindai, dalamIsian, type AksiTombol } from './tombol';

export * from './tombol';

/** Takes a burst that was typed at the end of a field back out, through the field's own input event. */
function ambilDariIsian(el: HTMLInputElement, kode: string) {
  const v = el.value ?? '';
  if (!v.endsWith(kode)) return;
  const setel = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value')?.set;
  if (!setel) return;
  setel.call(el, v.slice(0, v.length - kode.length));
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

/**
 * While `aktif`: the shortcuts (muted under an overlay layer), and scanner bursts typed outside any field. While
 * `adaSheet` the shortcuts rest, and a burst typed outside a field (the sheet's choices have the focus) is kept
 * from the sheet and handed to `tahan`, to be run once the sheet is closed.
 */
export function useTombolKasir(
  aktif: boolean,
  jalankan: (a: AksiTombol) => void,
  pindai: (kode: string) => void,
  adaSheet = false,
  /** `dariIsian`: the burst was taken out of a sheet's own text field (it is whole). */
  tahan?: (kode: string, dariIsian?: boolean) => void,
) {
  const ref = useRef({ jalankan, pindai, tahan, adaSheet });
  ref.current = { jalankan, pindai, tahan, adaSheet };
  const peta = useMemo<PetaPintasan>(() => {
    const p: Record<string, () => void> = {};
    const ikat = (a: AksiTombol, ...kombinasi: string[]) => {
      for (const k of kombinasi) p[k] = () => ref.current.jalankan(a);
    };
    ikat('cari', 'f3', 'mod+f');
    ikat('bayar', 'f4', 'mod+b');
    ikat('hapus-terakhir', 'f8', 'mod+d');
    return p;
  }, []);
  usePintasan(peta, aktif && !adaSheet);
  useEffect(() => {
    if (!aktif || typeof window === 'undefined') return;
    const kumpul = buatPengumpulPindai();
    const penahan = buatPenahanPindai();
    const kumpulIsian = buatPengumpulPindai();
    const tekan = (e: KeyboardEvent) => {
      if (ref.current.adaSheet) {
        if (e.ctrlKey || e.metaKey || e.altKey) return;
        if (dalamIsian(e.target)) {
          // A sheet's own search field (the categories): a scanner's burst has reached it key by key before it
          // can be told from typing; its Enter is kept from the sheet and the burst taken back out of the field.
          const kode = kumpulIsian(e.key, performance.now());
          if (!kode) return;
          e.preventDefault();
          e.stopImmediatePropagation();
          ambilDariIsian(e.target as HTMLInputElement, kode);
          ref.current.tahan?.(kode, true);
          return;
        }
        const r = penahan.tombol(e.key, performance.now());
        if (!r) return;
        // Neither the burst's keys nor its Enter reach the sheet (its Enter would pick the highlighted choice).
        e.preventDefault();
        e.stopImmediatePropagation();
        if (r === 'kode') ref.current.tahan?.(penahan.ambil());
        return;
      }
      penahan.ambil();
      if (e.defaultPrevented) return;
      if (aksiDariTombol(e)) return;
      if (dalamIsian(e.target) || e.ctrlKey || e.metaKey || e.altKey) return;
      const kode = kumpul(e.key, performance.now());
      if (kode) {
        e.preventDefault();
        ref.current.pindai(kode);
      }
    };
    // In the capture phase of the window, added while the screen has the focus, before any sheet opens: it runs
    // ahead of the sheets' own listeners there, and the text fields stop a key's propagation before it bubbles.
    window.addEventListener('keydown', tekan, true);
    return () => window.removeEventListener('keydown', tekan, true);
  }, [aktif]);
}
