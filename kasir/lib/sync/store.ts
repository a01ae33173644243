import { create } from 'zustand';

export type Kursi = 'ADA' | 'TIDAK_ADA' | 'TAK_DIKETAHUI';

interface SyncState {
  catalogVersion: number;
  syncing: boolean;
  lastSyncAt: string | null;
  kursi: Kursi;
  bumpCatalog: () => void;
  setSyncing: (v: boolean) => void;
  setKursi: (k: Kursi) => void;
}

export const useSyncStore = create<SyncState>((set) => ({
  catalogVersion: 0,
  syncing: false,
  lastSyncAt: null,
  kursi: 'TAK_DIKETAHUI',
  bumpCatalog: () => set((s) => ({ catalogVersion: s.catalogVersion + 1, lastSyncAt: new Date().toISOString() })),
  setSyncing: (syncing) => set({ syncing }),
  setKursi: (kursi) => set({ kursi }),
}));
