// Groups that speak for a device rather than a signed-in user: the attendance kiosk and the store display.

import { laporkanJaringan } from '../../online/keadaan';
import { apiUrl } from '../config';
import { ApiError, NetworkError } from '../errors';
import { jsonAtauNull, unggahBerkas } from '../unggah';
import { ambil, post } from './bantu';

let tokenTerminal: string | null = null;
export function setTokenTerminal(token: string | null): void {
  tokenTerminal = token;
}
function headerTerminal(): Record<string, string> {
  return tokenTerminal ? { 'x-terminal-token': tokenTerminal } : {};
}

export const BATAS_WAKTU_ABSEN_MS = 25_000;
/** A punch with a photo: one stalled upload must not hold the shared kiosk on its sending screen. */
export const BATAS_UNGGAH_FOTO_MS = 60_000;

/** A punch that got no answer; `habisWaktu` when our own time limit ended it. */
class PunchTanpaJawaban extends Error {
  constructor(readonly habisWaktu: boolean) {
    super('no answer');
  }
}

export interface IsianAbsen {
  userId: string;
  pin: string;
  expectedNext: string;
  latitude?: number | null;
  longitude?: number | null;
  photoUri?: string | null;
}

async function kirimAbsen(p: IsianAbsen): Promise<{ status: number; body: string }> {
  const url = `${apiUrl}/api/mobile/kiosk/punch`;
  const fields: Record<string, string> = { userId: p.userId, pin: p.pin, expectedNext: p.expectedNext };
  if (Number.isFinite(p.latitude) && Number.isFinite(p.longitude)) {
    fields.latitude = String(p.latitude);
    fields.longitude = String(p.longitude);
  }
  const ctrl = new AbortController();
  let habis = false;
  const t = setTimeout(() => {
    habis = true;
    ctrl.abort();
  }, p.photoUri ? BATAS_UNGGAH_FOTO_MS : BATAS_WAKTU_ABSEN_MS);
  try {
    if (p.photoUri) {
      return await unggahBerkas(p.photoUri, url, {
        fieldName: 'photo',
        mimeType: 'image/jpeg',
        headers: headerTerminal(),
        parameters: fields,
        signal: ctrl.signal,
      });
    }
    const form = new FormData();
    for (const [k, v] of Object.entries(fields)) form.append(k, v);
    const res = await fetch(url, { method: 'POST', headers: headerTerminal(), body: form, signal: ctrl.signal });
    return { status: res.status, body: await res.text() };
  } catch {
    throw new PunchTanpaJawaban(habis);
  } finally {
    clearTimeout(t);
  }
}

export const kioskApi = {
  pair: (code: string, deviceId: string, deviceLabel: string) =>
    post('/api/mobile/kiosk/pair', { code, deviceId, deviceLabel }, { skipAuth: true }),
  status: () => ambil('/api/mobile/kiosk/status', { skipAuth: true, headers: headerTerminal() }),
  identify: (userId: string) =>
    post('/api/mobile/kiosk/identify', { userId }, { skipAuth: true, headers: headerTerminal() }),
  punch: async (p: IsianAbsen): Promise<any> => {
    let jawab: { status: number; body: string };
    try {
      jawab = await kirimAbsen(p);
    } catch (e) {
      // Our own time limit says nothing about the connection; only a request that got no answer does.
      if (!(e instanceof PunchTanpaJawaban && e.habisWaktu)) laporkanJaringan('gagal');
      throw new NetworkError();
    }
    laporkanJaringan('sukses');
    const data = jsonAtauNull(jawab.body);
    if (jawab.status < 200 || jawab.status > 299) {
      const teks = (v: unknown) => (typeof v === 'string' && v ? v : undefined);
      throw new ApiError(
        teks(data?.message) ?? teks(data?.error) ?? `Permintaan gagal (status ${jawab.status})`,
        jawab.status,
        typeof data?.code === 'string' ? data.code : undefined,
      );
    }
    return data;
  },
  exit: (username: string, password: string) =>
    post('/api/mobile/kiosk/exit', { username, password }, { skipAuth: true, headers: headerTerminal() }),
};

let tokenLayar: string | null = null;
export function setTokenLayar(token: string | null): void {
  tokenLayar = token;
}

export interface JawabanPlaylist {
  status: number;
  body: any;
  retryAfterDetik: number | null;
}

export const layarApi = {
  pair: (kode: string, deviceLabel: string) =>
    post<{ token: string }>('/api/signage/pair', { kode, deviceLabel }, { skipAuth: true }),
  playlist: async (etag?: string | null, signal?: AbortSignal): Promise<JawabanPlaylist> => {
    const headers: Record<string, string> = {};
    if (tokenLayar) headers['x-signage-token'] = tokenLayar;
    if (etag) headers['if-none-match'] = `"${etag}"`;
    let res: Response;
    try {
      res = await fetch(`${apiUrl}/api/signage/playlist`, { headers, signal });
    } catch (e) {
      throw new NetworkError(e instanceof Error && e.message ? e.message : undefined);
    }
    const ra = res.headers.get('retry-after');
    const n = ra === null ? NaN : Number(ra);
    const retryAfterDetik = Number.isFinite(n) ? n : null;
    // A full answer carrying the playlist already held (a cache or proxy that dropped the condition) is the
    // same as a 304: its body is never read, so a display polling all day parses no copy it already has.
    if (res.status === 304 || (res.status === 200 && etag && res.headers.get('etag') === `"${etag}"`)) {
      if (res.status !== 304) void res.body?.cancel().catch(() => {});
      return { status: 304, body: null, retryAfterDetik };
    }
    return { status: res.status, body: jsonAtauNull(await res.text()), retryAfterDetik };
  },
  exit: (username: string, password: string) =>
    post(
      '/api/signage/exit',
      { username, password },
      { skipAuth: true, headers: tokenLayar ? { 'x-signage-token': tokenLayar } : {} },
    ),
};
