// The one road from the pages to their server: session and device headers, JSON in and out, a
// time-out, the online state told of every outcome, two error classes, and sign-out on a refused session.

import { ambilAman, padaHapus } from '../kv/penyimpan';
import { getDeviceId, getDeviceSecret } from '../perangkat/identitas';
import { laporkanJaringan } from '../online/keadaan';
import { apiUrl, storageKeys, VERSI_APP } from './config';
import { ApiError, NetworkError, PESAN_TANPA_KONEKSI } from './errors';

export interface OpsiRequest {
  method?: string;
  body?: unknown;
  headers?: Record<string, string>;
  skipAuth?: boolean;
  timeoutMs?: number;
  /** A successful answer's body as its bytes, unread (an error answer is read as always). */
  mentah?: boolean;
}

export interface JawabanRequest<T = unknown> {
  ok: true;
  status: number;
  data: T;
}

export const BATAS_WAKTU_BAWAAN_MS = 15_000;
export const PESAN_TANPA_TOKO_REQUEST = 'Belum ada toko yang dipilih.';

let tokenCache: string | null = null;
// undefined: not read from storage yet; '' means no store.
let storeIdCache: string | undefined;
let penangananTakSah: (() => unknown) | null = null;
let sudahDitangani = false;
// Raised by every change of the session's token or store: a read from storage that started before a change
// (a sign-out, a new sign-in, a store switch) must not put the old value back into memory.
let versiToken = 0;
let versiToko = 0;

export function getCachedAuthToken(): string | null {
  return tokenCache;
}

// A removed token (this page's sign-out, or another tab's) is no longer this page's session either.
padaHapus(storageKeys.SESSION_TOKEN, () => {
  tokenCache = null;
  versiToken++;
});

async function tokenSesi(): Promise<string | null> {
  if (tokenCache) return tokenCache;
  const versi = versiToken;
  const token = await ambilAman(storageKeys.SESSION_TOKEN);
  if (versi !== versiToken) return tokenCache;
  if (token) tokenCache = token;
  return token;
}

async function tokoSesi(): Promise<string> {
  if (storeIdCache !== undefined) return storeIdCache;
  const versi = versiToko;
  const id = (await ambilAman(storageKeys.STORE_ID)) ?? '';
  if (versi === versiToko) storeIdCache = id;
  return storeIdCache ?? id;
}

export interface SesiPermintaan {
  token: string | null;
  /** The empty text when no store is active. */
  storeId: string;
}

/** The session and store that this page's requests go out with now (read from storage once, as `request` does). */
export async function sesiPermintaan(): Promise<SesiPermintaan> {
  const token = await tokenSesi();
  return { token, storeId: await tokoSesi() };
}

/** Whether the page's requests still go out with this session and store (no sign-out, sign-in or switch since). */
export function masihSesiIni(s: SesiPermintaan): boolean {
  return tokenCache === s.token && (storeIdCache ?? '') === s.storeId;
}

/**
 * A new session token re-arms the refused-session handler: each sign-in may end once by a 401, so that
 * an expiry after a second sign-in still signs the user out instead of leaving every request failing.
 */
export function setCachedAuthToken(token: string | null): void {
  if (token && token !== tokenCache) sudahDitangani = false;
  tokenCache = token;
  versiToken++;
}

export function setCachedStoreId(id: string | null): void {
  storeIdCache = id ?? '';
  versiToko++;
}

/**
 * A sign-out the user chose: the server ends the session while the page's own requests may still be on their way,
 * and their 401 is the expected answer, not a session that ran out. The handler stays off until the next token.
 */
export function keluarAtasKehendak(): void {
  sudahDitangani = true;
}

export function aturPenanganTakSah(fn: (() => unknown) | null): void {
  penangananTakSah = fn;
  sudahDitangani = false;
}

function hapusNama(h: Record<string, string>, nama: string): void {
  const kecil = nama.toLowerCase();
  for (const k of Object.keys(h)) if (k.toLowerCase() === kecil) delete h[k];
}

function pesanDariBody(data: unknown, status: number): { pesan: string; kode?: string } {
  const b = data && typeof data === 'object' ? (data as Record<string, unknown>) : {};
  const ambilTeks = (v: unknown) => (typeof v === 'string' && v !== '' ? v : undefined);
  const pesan = ambilTeks(b.message) ?? ambilTeks(b.error) ?? `Request failed with status ${status}`;
  return { pesan, kode: typeof b.code === 'string' ? b.code : undefined };
}

export async function request<T = any>(path: string, opsi: OpsiRequest = {}): Promise<JawabanRequest<T>> {
  const method = (opsi.method ?? 'GET').toUpperCase();
  const skipAuth = opsi.skipAuth ?? false;
  const timeoutMs = opsi.timeoutMs ?? BATAS_WAKTU_BAWAAN_MS;
  const tambahan: Record<string, string> = {};

  let tokenDipakai: string | null = null;
  if (!skipAuth) {
    const token = await tokenSesi();
    if (token) {
      tambahan['Authorization'] = `Bearer ${token}`;
      tokenDipakai = token;
    }
  }
  const storeId = await tokoSesi();
  if (storeId) tambahan['x-store-id'] = storeId;
  // Every route of the till works under a store. A sign-out or store switch landing between a queue's check and
  // its send would otherwise send the sale with no store, which the server can only refuse; it waits instead,
  // with the server's own refusal.
  else if (path.startsWith('/api/mobile/pos/')) throw new ApiError(PESAN_TANPA_TOKO_REQUEST, 400, 'NO_STORE');
  if (!skipAuth) {
    const [id, secret] = await Promise.all([getDeviceId(), getDeviceSecret()]);
    tambahan['x-device-id'] = id;
    tambahan['x-device-secret'] = secret;
  }
  tambahan['x-qty-desimal'] = '1';
  tambahan['x-app-platform'] = 'Android';
  if (VERSI_APP) tambahan['x-app-version'] = VERSI_APP;

  const headers: Record<string, string> = { ...(opsi.headers ?? {}) };
  const punyaContentType = Object.keys(headers).some((k) => k.toLowerCase() === 'content-type');
  for (const k of Object.keys(tambahan)) hapusNama(headers, k);
  const semua: Record<string, string> = {
    ...(punyaContentType ? {} : { 'Content-Type': 'application/json' }),
    ...headers,
    ...tambahan,
  };

  const init: RequestInit = { method, headers: semua };
  if (opsi.body && method !== 'GET') init.body = JSON.stringify(opsi.body);

  const pengendali = new AbortController();
  init.signal = pengendali.signal;
  let habisWaktu = false;
  const timer = setTimeout(() => {
    habisWaktu = true;
    pengendali.abort();
  }, timeoutMs);

  let res: Response;
  let teks = '';
  let bita: ArrayBuffer | null = null;
  try {
    res = await fetch(apiUrl + path, init);
    laporkanJaringan('sukses');
    if (opsi.mentah && res.status >= 200 && res.status <= 299) bita = await res.arrayBuffer();
    else teks = await res.text();
  } catch {
    if (habisWaktu) throw new NetworkError(`Server tidak menjawab dalam ${Math.round(timeoutMs / 1000)} detik`);
    laporkanJaringan('gagal');
    throw new NetworkError(PESAN_TANPA_KONEKSI);
  } finally {
    clearTimeout(timer);
  }

  let data: unknown = null;
  if (teks) {
    try {
      data = JSON.parse(teks);
    } catch {
      data = null;
    }
  }

  if (res.status < 200 || res.status > 299) {
    const { pesan, kode } = pesanDariBody(data, res.status);
    // A 401 for a token that has since been replaced (an answer still in flight from the previous
    // session) must not end the new one.
    if (
      res.status === 401 &&
      !skipAuth &&
      penangananTakSah &&
      !sudahDitangani &&
      (tokenDipakai === null || tokenDipakai === tokenCache)
    ) {
      sudahDitangani = true;
      const fn = penangananTakSah;
      void Promise.resolve()
        .then(() => fn())
        .catch(() => {});
    }
    throw new ApiError(pesan, res.status, kode);
  }
  return { ok: true, status: res.status, data: (bita ?? data) as T };
}
