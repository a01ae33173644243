// Shortcut listeners: a screen's keys while it has focus, the frame's keys while it is mounted, and the overlay
// layers (the palette, the shortcut help, a list sheet) that mute every ordinary listener while they are open.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { create } from 'zustand';
import { useLayarFokus } from '@/lib/cache/kait';
import { cocokPintasan, ditahanSaatMengetik } from './kunci';

export type LapisanPalet = 'palet' | 'bantuan' | null;

export const usePaletStore = create<{ lapisan: LapisanPalet; setLapisan: (l: LapisanPalet) => void }>((set) => ({
  lapisan: null,
  setLapisan: (lapisan) => set({ lapisan }),
}));

let jumlahLapisan = 0;

/** Whether an overlay layer is open: its listeners alone hear the keys. */
export function adaLapisanTerbuka(): boolean {
  return jumlahLapisan > 0 || usePaletStore.getState().lapisan !== null;
}

/**
 * An action answers false when the key turned out not to be its own (the event then goes on as if nothing
 * matched).
 */
export type AksiPintasan = (e: KeyboardEvent) => void | boolean;
export type PetaPintasan = Readonly<Record<string, AksiPintasan>>;

export interface OpsiPintasan {
  bukanSaatMengetik?: boolean;
}

function buatPendengar(ref: { current: { peta: PetaPintasan; opsi: OpsiPintasan } }, lapisan: boolean) {
  return (e: KeyboardEvent) => {
    if (e.defaultPrevented || e.isComposing || e.key === 'Process') return;
    if (!lapisan && adaLapisanTerbuka()) return;
    const { peta, opsi } = ref.current;
    const sasaran = (e.target as Element | null) ?? null;
    for (const [kombinasi, aksi] of Object.entries(peta)) {
      if (!cocokPintasan(e, kombinasi)) continue;
      if (ditahanSaatMengetik(kombinasi, sasaran, opsi.bukanSaatMengetik)) continue;
      if (aksi(e) === false) continue;
      e.preventDefault();
      return;
    }
  };
}

function useDengar(peta: PetaPintasan, aktif: boolean, opsi: OpsiPintasan, lapisan: boolean) {
  const ref = useRef({ peta, opsi });
  ref.current = { peta, opsi };
  useEffect(() => {
    if (!aktif || typeof window === 'undefined') return;
    const dengar = buatPendengar(ref, lapisan);
    // In the capture phase: the text fields stop a key's propagation before it would bubble here.
    window.addEventListener('keydown', dengar, true);
    return () => window.removeEventListener('keydown', dengar, true);
  }, [aktif, lapisan]);
}

/** A screen's shortcuts: while the screen has focus, `enabled` holds and no overlay layer is open. */
export function usePintasan(peta: PetaPintasan, enabled = true, opsi: OpsiPintasan = {}) {
  const fokus = useLayarFokus();
  useDengar(peta, enabled && fokus, opsi, false);
}

/**
 * Shortcuts bound to the component's lifetime. With `lapisan` the component is an overlay layer while mounted
 * and enabled: ordinary listeners fall silent and layer listeners still hear the keys.
 */
export function usePintasanGlobal(peta: PetaPintasan, enabled = true, opsi: OpsiPintasan & { lapisan?: boolean } = {}) {
  const lapisan = opsi.lapisan === true;
  // Counted before the first key can arrive, so the frame's keys never run under a layer being opened.
  useLayoutEffect(() => {
    if (!lapisan || !enabled) return;
    jumlahLapisan++;
    return () => {
      jumlahLapisan--;
    };
  }, [lapisan, enabled]);
  useDengar(peta, enabled, opsi, lapisan);
}
