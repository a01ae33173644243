// The attendance-terminal identity of this device. The page root waits for `hydrated` and keeps a device with a
// token (or with the revocation notice still showing) in the kiosk group.
import { create } from 'zustand';
import { kioskApi, setTokenTerminal, storageKeys } from '@/lib/api';
import { ambilAman, hapusAman, simpanAman } from '@/lib/kv';
import { getDeviceId, getDeviceLabel } from '@/lib/perangkat';

export interface MetaTerminal {
  storeId: string;
  storeName: string;
  terminalId: string;
  label: string;
  locationMode: 'ENFORCE' | 'RECORD' | 'OFF';
  photoRequired: boolean;
}

interface KeadaanTerminal {
  hydrated: boolean;
  token: string | null;
  meta: MetaTerminal | null;
  dicabut: boolean;
  load: () => Promise<void>;
  pasangkan: (kode: string) => Promise<void>;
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

export const useTerminalStore = create<KeadaanTerminal>((set) => ({
  hydrated: false,
  token: null,
  meta: null,
  dicabut: false,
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
  tandaiDicabut: async () => {
    await lupakan();
    set({ token: null, meta: null, dicabut: true });
  },
  lepas: async () => {
    await lupakan();
    set({ token: null, meta: null, dicabut: false });
  },
  tutupInfoDicabut: () => set({ dicabut: false }),
}));
