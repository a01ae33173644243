// The pages' key-value store. Every persistent setting goes through ambilAman / simpanAman / hapusAman;
// the adapter underneath is the browser's local storage unless one is installed. Credentials
// (KUNCI_KREDENSIAL) are sealed with a key the platform holds outside this storage; where no such key
// can be had they are kept for this page load only, never written in plain text.

import { KUNCI_KREDENSIAL } from '../api/config';
import { ambilKunciPlatform } from './kunci';
import { bukaSegel, segel, tersegel } from './segel';

export interface PenyimpanWeb {
  ambil(kunci: string): Promise<string | null>;
  simpan(kunci: string, nilai: string): Promise<void>;
  hapus(kunci: string): Promise<void>;
}

type StorageMirip = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export function localStorageBilaAda(): StorageMirip | null {
  try {
    const ls = (globalThis as { localStorage?: StorageMirip }).localStorage;
    return ls ?? null;
  } catch {
    return null;
  }
}

export function buatPenyimpanWeb(storage: StorageMirip | null): PenyimpanWeb {
  return {
    async ambil(kunci) {
      if (!storage) return null;
      try {
        return storage.getItem(kunci);
      } catch {
        return null;
      }
    },
    async simpan(kunci, nilai) {
      if (!storage) throw new Error(`Penyimpanan tidak tersedia di peramban ini (kunci "${kunci}").`);
      storage.setItem(kunci, nilai);
    },
    async hapus(kunci) {
      if (!storage) return;
      try {
        storage.removeItem(kunci);
      } catch {
        /* a failing removal is silent */
      }
    },
  };
}

let adapter: PenyimpanWeb | null = null;
function penyimpan(): PenyimpanWeb {
  if (!adapter) adapter = buatPenyimpanWeb(localStorageBilaAda());
  return adapter;
}

export function pasangPenyimpanAmanWeb(a: PenyimpanWeb): void {
  adapter = a;
}

// Where the sealing key comes from; replaceable for tests.
let sumberKunci: () => Promise<CryptoKey | null> = ambilKunciPlatform;
export function pasangSumberKunci(f: () => Promise<CryptoKey | null>): void {
  sumberKunci = f;
  memoriKredensial.clear();
}

// Credentials of this page load when the platform offers no sealing key.
const memoriKredensial = new Map<string, string>();

async function kunciSegel(): Promise<CryptoKey | null> {
  try {
    return await sumberKunci();
  } catch {
    return null;
  }
}

// Listeners told when a key is removed (in-memory copies elsewhere follow the stored value).
const pendengarHapus = new Map<string, Set<() => void>>();
export function padaHapus(kunci: string, fn: () => void): () => void {
  let s = pendengarHapus.get(kunci);
  if (!s) pendengarHapus.set(kunci, (s = new Set()));
  s.add(fn);
  return () => s!.delete(fn);
}

function beriTahuHapus(kunci: string): void {
  for (const fn of pendengarHapus.get(kunci) ?? []) {
    try {
      fn();
    } catch {
      /* a listener's failure is its own */
    }
  }
}

// Per key, the number of the latest save or removal begun. Sealing a credential takes a moment; a save
// writes only while no later save or removal has begun, so a sign-out's removal is never undone by a save
// of the old token that finishes after it.
const urutan = new Map<string, number>();
const mulaiUrutan = (kunci: string): number => {
  const n = (urutan.get(kunci) ?? 0) + 1;
  urutan.set(kunci, n);
  return n;
};
const masihTerakhir = (kunci: string, n: number) => urutan.get(kunci) === n;

export async function ambilAman(kunci: string): Promise<string | null> {
  const awal = urutan.get(kunci) ?? 0;
  const nilai = await penyimpan().ambil(kunci);
  if (!KUNCI_KREDENSIAL.has(kunci)) return nilai;
  if (nilai === null) return memoriKredensial.get(kunci) ?? null;
  const k = await kunciSegel();
  if (tersegel(nilai)) return k ? bukaSegel(k, nilai) : null;
  // A plain value left by an earlier version: still valid, now moved into the protected form, unless the
  // key was saved or removed since it was read.
  if ((urutan.get(kunci) ?? 0) === awal) {
    try {
      await simpan(kunci, nilai, mulaiUrutan(kunci));
    } catch {
      /* reading never fails because of the rewrite */
    }
  }
  return nilai;
}

async function simpan(kunci: string, nilai: string, n: number): Promise<void> {
  if (!KUNCI_KREDENSIAL.has(kunci)) return penyimpan().simpan(kunci, nilai);
  const k = await kunciSegel();
  if (!masihTerakhir(kunci, n)) return;
  if (!k) {
    memoriKredensial.set(kunci, nilai);
    await penyimpan().hapus(kunci);
    return;
  }
  const tersegelNilai = await segel(k, nilai);
  if (!masihTerakhir(kunci, n)) return;
  memoriKredensial.delete(kunci);
  await penyimpan().simpan(kunci, tersegelNilai);
}

export function simpanAman(kunci: string, nilai: string): Promise<void> {
  return simpan(kunci, nilai, mulaiUrutan(kunci));
}

export async function hapusAman(kunci: string): Promise<void> {
  mulaiUrutan(kunci);
  memoriKredensial.delete(kunci);
  try {
    await penyimpan().hapus(kunci);
  } catch {
    /* never rejects */
  }
  beriTahuHapus(kunci);
}

/**
 * Another tab changed local storage (the browser's "storage" event). A removal there (a sign-out) counts as
 * a removal here: a save begun before it is dropped and the in-memory copies are told.
 */
export function terimaPerubahanTabLain(ev: { key: string | null; newValue: string | null }): void {
  const kunci = ev.key === null ? [...new Set([...urutan.keys(), ...pendengarHapus.keys()])] : ev.newValue === null ? [ev.key] : [];
  for (const k of kunci) {
    mulaiUrutan(k);
    memoriKredensial.delete(k);
    beriTahuHapus(k);
  }
}

(() => {
  const g = globalThis as { addEventListener?: (t: string, fn: (e: StorageEvent) => void) => void };
  try {
    g.addEventListener?.('storage', (e) => {
      if (e.storageArea && e.storageArea !== localStorageBilaAda()) return;
      terimaPerubahanTabLain(e);
    });
  } catch {
    /* no window: no other tabs */
  }
})();
