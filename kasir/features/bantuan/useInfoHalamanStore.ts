// The help keys the user has opened, kept in the local database's key-value table as a device setting.
import { create } from 'zustand';
import { getSyncMeta, setSyncMeta } from '@/lib/db';
import { bacaDilihat, KUNCI_INFO_DILIHAT } from './logika';

interface KeadaanInfo {
  dilihat: ReadonlySet<string>;
  siap: boolean;
  muat: () => Promise<void>;
  tandai: (kunci: string) => void;
}

let dimuat: Promise<void> | null = null;

export const useInfoHalamanStore = create<KeadaanInfo>((set, get) => ({
  dilihat: new Set(),
  siap: false,
  muat: () => {
    dimuat ??= getSyncMeta(KUNCI_INFO_DILIHAT)
      .then((t) => set({ dilihat: new Set([...get().dilihat, ...bacaDilihat(t)]), siap: true }))
      // A failed read still counts as loaded: the dots then show, which is the safe side.
      .catch(() => set({ siap: true }));
    return dimuat;
  },
  tandai: (kunci) => {
    if (get().dilihat.has(kunci)) return;
    const baru = new Set(get().dilihat);
    baru.add(kunci);
    set({ dilihat: baru });
    setSyncMeta(KUNCI_INFO_DILIHAT, JSON.stringify([...baru])).catch(() => {});
  },
}));
