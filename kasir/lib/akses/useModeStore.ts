// The account's capabilities and the application mode it works in: "KASIR" (the cashier frame) or "SALES"
// (the field-sales frame). Nothing is stored: the next load brings back the server's mode.
import { create } from 'zustand';
import { meApi } from '@/lib/api';
import { daftarkanLangkahReset } from '@/lib/auth/reset';
import type { Capabilities, Mode } from './cek';

export const PESAN_KEMAMPUAN_GAGAL = 'Gagal memuat kemampuan akun';

interface KeadaanMode {
  capabilities: Capabilities | null;
  activeMode: Mode | null;
  isLoading: boolean;
  error: string | null;
  load: () => Promise<void>;
  switchMode: (mode: Mode) => void;
  refreshCapabilities: () => Promise<void>;
  reset: () => void;
}

const AWAL = { capabilities: null, activeMode: null, isLoading: false, error: null } as const;

function rapikan(v: unknown): Capabilities {
  const r = (v ?? {}) as Record<string, unknown>;
  const modes = Array.isArray(r.availableModes) ? r.availableModes.filter((m): m is Mode => m === 'KASIR' || m === 'SALES') : [];
  return {
    mode: r.mode === 'SALES' ? 'SALES' : 'KASIR',
    availableModes: modes,
    salesDimatikan: r.salesDimatikan === true,
    isSalesman: r.isSalesman === true,
  };
}

// A load started before a reset (sign-out, store change) must not write its late answer into the new state.
let generasi = 0;

export const useModeStore = create<KeadaanMode>((set, get) => ({
  ...AWAL,
  load: async () => {
    const g = ++generasi;
    set({ isLoading: true, error: null });
    try {
      const cap = rapikan(await meApi.capabilities());
      if (g !== generasi) return;
      set({ capabilities: cap, activeMode: cap.mode, isLoading: false });
    } catch (e) {
      if (g !== generasi) return;
      const pesan = e instanceof Error && e.message ? e.message : PESAN_KEMAMPUAN_GAGAL;
      set({ error: pesan, activeMode: get().activeMode ?? 'KASIR', isLoading: false });
    }
  },
  switchMode: (mode) => {
    if (get().capabilities?.availableModes.includes(mode)) set({ activeMode: mode });
  },
  refreshCapabilities: async () => {
    const g = generasi;
    try {
      const cap = rapikan(await meApi.capabilities());
      if (g === generasi) set({ capabilities: cap });
    } catch {
      /* the capabilities held stay */
    }
  },
  reset: () => {
    generasi++;
    set({ ...AWAL });
  },
}));

// A store switch, or another person signing in, starts the mode over: the previous store's capabilities and mode
// are not carried into the next one while its own load is on the way.
daftarkanLangkahReset('resetMode', () => useModeStore.getState().reset());
