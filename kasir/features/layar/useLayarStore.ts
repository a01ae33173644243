// The store-display identity of this device. The page root waits for `hydrated` and keeps a device with a
// display token in the store-display group.
import { create } from 'zustand';
import { setTokenLayar, storageKeys } from '@/lib/api';
import { ambilAman, hapusAman } from '@/lib/kv';

interface KeadaanLayar {
  hydrated: boolean;
  token: string | null;
  tolak: string | null;
  dicabut: boolean;
  load: () => Promise<void>;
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
  tolak: null,
  dicabut: false,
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
    set({ token: null, tolak: null, dicabut: true });
  },
  lepas: async () => {
    await lupakan();
    set({ token: null, tolak: null, dicabut: false });
  },
  tutupInfoDicabut: () => set({ dicabut: false }),
}));
