// Test doubles shared by the data layer's unit tests: an in-memory storage, a sealing key, and a
// scripted fetch that records every call.

import { vi } from 'vitest';

export function storagePalsu() {
  const isi = new Map<string, string>();
  return {
    isi,
    getItem: (k: string) => (isi.has(k) ? isi.get(k)! : null),
    setItem: (k: string, v: string) => void isi.set(k, String(v)),
    removeItem: (k: string) => void isi.delete(k),
  };
}

export async function kunciUji(): Promise<CryptoKey> {
  return crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}

/**
 * A fresh module graph with the key-value store on an in-memory storage and a test sealing key: every test
 * starts as a new page load would. Import the modules under test after this.
 */
export async function kvSegar() {
  vi.resetModules();
  const kv = await import('../kv/penyimpan');
  const storage = storagePalsu();
  kv.pasangPenyimpanAmanWeb(kv.buatPenyimpanWeb(storage));
  const kunci = await kunciUji();
  kv.pasangSumberKunci(async () => kunci);
  return { kv, storage };
}

export interface PanggilanFetch {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
}

export type Jawab = { status?: number; body?: string | object | null; gagal?: boolean; gantung?: boolean };

/** A fetch that answers from a script (a function of the call) and records what it was sent. */
export function fetchPalsu(skrip: (p: PanggilanFetch) => Jawab) {
  const panggilan: PanggilanFetch[] = [];
  const fn = vi.fn(async (url: string, init: RequestInit = {}) => {
    const p: PanggilanFetch = {
      url,
      method: init.method ?? 'GET',
      headers: { ...((init.headers as Record<string, string>) ?? {}) },
      body: typeof init.body === 'string' ? init.body : undefined,
    };
    panggilan.push(p);
    const j = skrip(p);
    if (j.gagal) throw new TypeError('Failed to fetch');
    if (j.gantung) {
      return new Promise<Response>((_, reject) => {
        init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      });
    }
    const body = j.body === undefined || j.body === null ? '' : typeof j.body === 'string' ? j.body : JSON.stringify(j.body);
    return new Response(body === '' ? null : body, { status: j.status ?? 200 });
  });
  return { fn, panggilan };
}
