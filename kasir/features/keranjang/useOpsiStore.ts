// The menu-option catalogue of the current store: read once per page load from the local database, then
// replaced by every catalogue pull that brings one.
import { create } from 'zustand';
import { getSyncMeta } from '@/lib/db';
import { aturPenerimaOpsi } from '@/lib/sync';
import { KATALOG_OPSI_KOSONG, parseOpsiKatalog, type KatalogOpsi } from './opsi';

export const KUNCI_META_OPSI = 'opsi_katalog';

interface OpsiStore {
  katalog: KatalogOpsi;
  siap: boolean;
  muat: () => Promise<void>;
  setKatalog: (c: unknown) => void;
}

let muatan: Promise<void> | null = null;

export const useOpsiStore = create<OpsiStore>((set) => ({
  katalog: KATALOG_OPSI_KOSONG,
  siap: false,
  muat: () =>
    (muatan ??= (async () => {
      try {
        set({ katalog: parseOpsiKatalog(await getSyncMeta(KUNCI_META_OPSI)) });
      } catch {
        /* an unreadable catalogue is an empty one */
      }
      set({ siap: true });
    })()),
  setKatalog: (c) => set({ katalog: parseOpsiKatalog(c), siap: true }),
}));

aturPenerimaOpsi((opsi) => useOpsiStore.getState().setKatalog(opsi));
