// Where the pages send their API calls. A page served by the local server talks to its own origin with
// relative paths; the compiled-in pages of the online edition (the shell's asset protocol, or a file)
// talk to the cloud service.

/** Scheme of the shell's asset protocol on this platform (kovra://localhost/...). */
export const SKEMA_ASET_SHELL = 'kovra:';
/**
 * Host under which a web view that cannot register a scheme serves the same assets
 * (http://kovra.localhost/...). Plain "localhost" is deliberately not it: the local server is also
 * reachable as http://localhost:<port>, and that page must keep talking to its own server.
 */
export const HOST_ASET_SHELL = 'kovra.localhost';

/** The cloud service's origin; a build setting. */
export const ASAL_CLOUD: string =
  (typeof process !== 'undefined' && process.env?.EXPO_PUBLIC_KOVRA_CLOUD_ORIGIN) || 'https://cloud.kovrapos.id';

export interface LokasiHalaman {
  protocol?: string;
  hostname?: string;
}

export function apiUrlUntukLokasi(lokasi: LokasiHalaman | null | undefined, asalCloud: string): string {
  if (!lokasi) return asalCloud;
  const skema = (lokasi.protocol ?? '').toLowerCase();
  const host = (lokasi.hostname ?? '').toLowerCase();
  if (skema === SKEMA_ASET_SHELL || skema === 'file:' || host === HOST_ASET_SHELL) return asalCloud;
  return '';
}
