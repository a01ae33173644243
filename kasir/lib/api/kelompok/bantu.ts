import { request, type OpsiRequest } from '../request';

export type Rec = Record<string, any>;
export type Nilai = string | number | boolean | null | undefined;

/** A path segment taken from an argument. */
export function seg(v: string | number): string {
  return encodeURIComponent(String(v));
}

export function ada(v: Nilai): boolean {
  return v !== undefined && v !== null && v !== '';
}

/** Form-encoded query of the parts that have a value, in the order given; "" when none. */
export function qs(...bagian: Array<Record<string, Nilai> | undefined | null>): string {
  const p = new URLSearchParams();
  for (const b of bagian) {
    if (!b) continue;
    for (const [k, v] of Object.entries(b)) if (ada(v)) p.append(k, String(v));
  }
  const s = p.toString();
  return s ? `?${s}` : '';
}

export async function ambil<T = any>(path: string, opsi?: OpsiRequest): Promise<T> {
  return (await request<T>(path, opsi)).data;
}

export async function kirim<T = any>(method: string, path: string, body?: unknown, opsi?: OpsiRequest): Promise<T> {
  return (await request<T>(path, { ...opsi, method, body })).data;
}

export const post = <T = any>(path: string, body?: unknown, opsi?: OpsiRequest) => kirim<T>('POST', path, body, opsi);
export const put = <T = any>(path: string, body?: unknown, opsi?: OpsiRequest) => kirim<T>('PUT', path, body, opsi);
export const del = <T = any>(path: string, body?: unknown, opsi?: OpsiRequest) => kirim<T>('DELETE', path, body, opsi);

/** The member of an answer that an operation hands back. */
export async function anggota<T = any>(p: Promise<any>, nama: string): Promise<T> {
  const d = await p;
  return d?.[nama];
}

/**
 * Values that go into a path or query as they are: only the ones the pages know. Anything else is a
 * programming error and never reaches the server.
 */
export function dikenal<T extends string>(nilai: string, daftar: readonly T[], apa: string): T {
  if (!(daftar as readonly string[]).includes(nilai)) throw new Error(`${apa} tidak dikenal: ${JSON.stringify(nilai)}`);
  return nilai as T;
}

export function bulatPositif(n: number, apa: string, maks = 500): number {
  if (!Number.isSafeInteger(n) || n < 1 || n > maks) throw new Error(`${apa} tidak sah: ${JSON.stringify(n)}`);
  return n;
}
