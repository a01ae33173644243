import { create } from 'zustand';
import { storageKeys } from '@/lib/api/config';
import { ambilAman, simpanAman } from '@/lib/kv/penyimpan';

export type ModeTema = 'light' | 'dark' | 'system';
const MODE_SAH: readonly string[] = ['light', 'dark', 'system'];

interface KeadaanTema {
  mode: ModeTema;
  hydrated: boolean;
  load: () => Promise<void>;
  setMode: (m: ModeTema) => Promise<void>;
}

export const useThemeStore = create<KeadaanTema>((set) => ({
  mode: 'light',
  hydrated: false,
  load: async () => {
    let mode: ModeTema = 'light';
    try {
      const v = await ambilAman(storageKeys.THEME_MODE);
      if (v !== null && MODE_SAH.includes(v)) mode = v as ModeTema;
    } catch {
      /* an unreadable mode is the default */
    }
    set({ mode, hydrated: true });
  },
  setMode: async (mode) => {
    set({ mode });
    try {
      await simpanAman(storageKeys.THEME_MODE, mode);
    } catch {
      /* a failed save keeps the choice for this page load */
    }
  },
}));
