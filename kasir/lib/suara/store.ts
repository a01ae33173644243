// The voice store: the field dictation writes into, whether listening runs, the trigger, and each mounted
// screen's voice actions.
import { create } from 'zustand';
import type { AksiLayar } from './jenis';

export interface TargetDikteSuara {
  id: string;
  baca: () => string;
  tulis: (teks: string) => void;
  label: string;
  jenis: 'angka' | 'teks';
}

let nTarget = 0;
/** A page-wide unique target id: two fields with one label must not release each other. */
export function idTargetBaru(awalan: string): string {
  return `${awalan}-${++nTarget}`;
}

interface SuaraState {
  target: TargetDikteSuara | null;
  mendikte: boolean;
  didukung: boolean | null;
  pemicu: (() => void) | null;
  aksiPerLayar: Record<string, AksiLayar[]>;
  menungguSejakPesan: string | null;
  daftar: (t: TargetDikteSuara) => void;
  lepas: (id: string) => void;
  bersihkan: () => void;
  setMendikte: (v: boolean) => void;
  setDidukung: (v: boolean) => void;
  setPemicu: (f: (() => void) | null) => void;
  daftarAksi: (layar: string, aksi: readonly AksiLayar[]) => void;
  lepasAksi: (layar: string) => void;
  tungguJawaban: (id: string | null) => void;
}

export const useSuaraStore = create<SuaraState>((set) => ({
  target: null,
  mendikte: false,
  didukung: null,
  pemicu: null,
  aksiPerLayar: {},
  menungguSejakPesan: null,
  daftar: (target) => set({ target }),
  lepas: (id) => set((s) => (s.target?.id === id ? { target: null } : s)),
  bersihkan: () => set({ target: null }),
  setMendikte: (mendikte) => set({ mendikte }),
  setDidukung: (didukung) => set({ didukung }),
  setPemicu: (pemicu) => set({ pemicu }),
  daftarAksi: (layar, aksi) => set((s) => ({ aksiPerLayar: { ...s.aksiPerLayar, [layar]: [...aksi] } })),
  lepasAksi: (layar) =>
    set((s) => {
      const { [layar]: _, ...sisa } = s.aksiPerLayar;
      return { aksiPerLayar: sisa };
    }),
  tungguJawaban: (menungguSejakPesan) => set({ menungguSejakPesan }),
}));

/** Whether an action is still offered by the screen (a confirmation must not run a handler of a screen gone). */
export function aksiMasihAda(layar: string | null | undefined, kunci: string): boolean {
  if (!layar) return false;
  return (useSuaraStore.getState().aksiPerLayar[layar] ?? []).some((a) => a.kunci === kunci);
}
