// Which assistant images may be drawn and opened: web addresses and the server's own image route only, never
// script, file or data addresses an answer might carry.
import { apiUrl } from '@/lib/api/config';

const RUTE_GAMBAR = '/resources/image';

export function gambarBolehDibuka(url: unknown): url is string {
  if (typeof url !== 'string') return false;
  const u = url.trim();
  if (/^https?:\/\/[^\s]+$/i.test(u)) return true;
  return u === RUTE_GAMBAR || u.startsWith(`${RUTE_GAMBAR}?`);
}

/** The address to load: the server's image route is relative to the server, not to the page. */
export function alamatGambar(url: string): string {
  const u = url.trim();
  return u.startsWith(RUTE_GAMBAR) ? `${apiUrl}${u}` : u;
}
