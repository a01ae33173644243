// The store-display identity of this device. The page root waits for `hydrated` and keeps a device with a
// display token in the store-display group.
import { create } from 'zustand';
import { layarApi, setTokenLayar, storageKeys } from '@/lib/api';
import { ambilAman, hapusAman, simpanAman } from '@/lib/kv';
import { getDeviceLabel } from '@/lib/perangkat';
import type { Muatan } from './logika';

/** The playlist on screen and when the server was last reached (memory only: a reload starts empty). */
export interface Tersimpan {
  muatan: Muatan;
  kontakTerakhir: number;
}

interface KeadaanLayar {
  hydrated: boolean;
  token: string | null;
  tersimpan: Tersimpan | null;
  tolak: string | null;
  dicabut: boolean;
  load: () => Promise<void>;
  pasangkan: (kode: string) => Promise<void>;
  simpanMuatan: (t: Tersimpan | null) => void;
  setTolak: (pesan: string | null) => void;
  tandaiDicabut: () => Promise<void>;
  lepas: () => Promise<void>;
  tutupInfoDicabut: () => void;
}

async function lupakan(): Promise<void> {
  await hapusAman(storageKeys.LAYAR_TOKEN).catch(() => {});
  setTokenLayar(null);
}

export const useLayarStore = create<KeadaanLayar>((set) => ({
  hydrated: false,
  token: null,
  tersimpan: null,
  tolak: null,
  dicabut: false,
  pasangkan: async (kode) => {
    const r = await layarApi.pair(kode, getDeviceLabel());
    const token = r?.token;
    if (!token) throw new Error('Gagal memasangkan layar.');
    await simpanAman(storageKeys.LAYAR_TOKEN, token);
    setTokenLayar(token);
    set({ token, tersimpan: null, tolak: null, dicabut: false });
  },
  simpanMuatan: (tersimpan) => set({ tersimpan }),
  setTolak: (tolak) => set({ tolak }),
  load: async () => {
    try {
      const token = await ambilAman(storageKeys.LAYAR_TOKEN);
      setTokenLayar(token);
      set({ token, hydrated: true });
    } catch {
      set({ hydrated: true });
    }
  },
  tandaiDicabut: async () => {
    await lupakan();
    set({ token: null, tersimpan: null, tolak: null, dicabut: true });
  },
  lepas: async () => {
    await lupakan();
    set({ token: null, tersimpan: null, tolak: null, dicabut: false });
  },
  tutupInfoDicabut: () => set({ dicabut: false }),
}));
