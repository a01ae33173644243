// The attendance-terminal identity of this device. The page root waits for `hydrated` and keeps a device with a
// token (or with the revocation notice still showing) in the kiosk group.
import { create } from 'zustand';
import { kioskApi, setTokenTerminal, storageKeys } from '@/lib/api';
import { ambilAman, hapusAman, simpanAman } from '@/lib/kv';
import { getDeviceId, getDeviceLabel } from '@/lib/perangkat';
import { adalahTerminalMati, selisihJamServer } from './kiosk';

export interface MetaTerminal {
  storeId: string;
  storeName: string;
  terminalId: string;
  label: string;
  locationMode: 'ENFORCE' | 'RECORD' | 'OFF';
  photoRequired: boolean;
}

export interface StatusTerminal {
  store?: { id: string; name: string };
  terminal?: { id: string; label: string; locationMode: string; photoRequired: boolean };
  serverTime?: string;
  storeLockedMessage?: string | null;
}

interface KeadaanTerminal {
  hydrated: boolean;
  token: string | null;
  meta: MetaTerminal | null;
  dicabut: boolean;
  status: StatusTerminal | null;
  /** Server clock minus device clock (ms). */
  selisihJamMs: number;
  load: () => Promise<void>;
  pasangkan: (kode: string) => Promise<void>;
  segarkanStatus: () => Promise<StatusTerminal>;
  tandaiDicabut: () => Promise<void>;
  lepas: () => Promise<void>;
  tutupInfoDicabut: () => void;
}

function bacaMeta(teks: string | null): MetaTerminal | null {
  if (!teks) return null;
  try {
    const v = JSON.parse(teks);
    return v && typeof v === 'object' && !Array.isArray(v) ? (v as MetaTerminal) : null;
  } catch {
    return null;
  }
}

const MODE_LOKASI = ['ENFORCE', 'RECORD', 'OFF'] as const;

/** The terminal's identity from a pairing or status answer. */
export function metaDariJawaban(j: any): MetaTerminal {
  const mode = j?.terminal?.locationMode;
  return {
    storeId: String(j?.store?.id ?? ''),
    storeName: String(j?.store?.name ?? ''),
    terminalId: String(j?.terminal?.id ?? ''),
    label: String(j?.terminal?.label ?? ''),
    locationMode: MODE_LOKASI.includes(mode) ? mode : 'ENFORCE',
    photoRequired: j?.terminal?.photoRequired !== false,
  };
}

async function lupakan(): Promise<void> {
  await Promise.all([hapusAman(storageKeys.KIOSK_TOKEN).catch(() => {}), hapusAman(storageKeys.KIOSK_META).catch(() => {})]);
  setTokenTerminal(null);
}

export const useTerminalStore = create<KeadaanTerminal>((set, get) => ({
  hydrated: false,
  token: null,
  meta: null,
  dicabut: false,
  status: null,
  selisihJamMs: 0,
  load: async () => {
    try {
      const [token, meta] = await Promise.all([ambilAman(storageKeys.KIOSK_TOKEN), ambilAman(storageKeys.KIOSK_META)]);
      setTokenTerminal(token);
      set({ token, meta: token ? bacaMeta(meta) : null, hydrated: true });
    } catch {
      set({ hydrated: true });
    }
  },
  pasangkan: async (kode) => {
    const [id, label] = await Promise.all([getDeviceId(), Promise.resolve(getDeviceLabel())]);
    const j: any = await kioskApi.pair(kode, id, label);
    const token = typeof j?.token === 'string' ? j.token : '';
    if (!token) throw new Error('Gagal memasangkan terminal.');
    const meta = metaDariJawaban(j);
    await simpanAman(storageKeys.KIOSK_TOKEN, token);
    await simpanAman(storageKeys.KIOSK_META, JSON.stringify(meta));
    setTokenTerminal(token);
    set({ token, meta, dicabut: false });
  },
  segarkanStatus: async () => {
    const sebelum = Date.now();
    let j: any;
    try {
      j = await kioskApi.status();
    } catch (e) {
      if (adalahTerminalMati(e)) await get().tandaiDicabut();
      throw e;
    }
    const sesudah = Date.now();
    const meta = metaDariJawaban(j);
    await simpanAman(storageKeys.KIOSK_META, JSON.stringify(meta)).catch(() => {});
    set({ status: j as StatusTerminal, meta, selisihJamMs: selisihJamServer(j?.serverTime, sebelum, sesudah) });
    return j as StatusTerminal;
  },
  tandaiDicabut: async () => {
    await lupakan();
    set({ token: null, meta: null, status: null, dicabut: true });
  },
  lepas: async () => {
    await lupakan();
    set({ token: null, meta: null, status: null, dicabut: false });
  },
  tutupInfoDicabut: () => set({ dicabut: false }),
}));
