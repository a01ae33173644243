// Pure pieces of the multipart uploads: the file name sent and the headers kept.

export interface OpsiUnggah {
  fieldName: string;
  mimeType: string;
  headers?: Record<string, string>;
  parameters?: Record<string, string>;
  /** Aborts the upload (a time limit of the caller's). */
  signal?: AbortSignal;
}

const EKSTENSI_TIPE: Record<string, string> = {
  'image/png': 'png',
  'image/webp': 'webp',
  'image/jpeg': 'jpg',
  'application/pdf': 'pdf',
  'text/csv': 'csv',
};

export function namaBerkasUnggah(uri: string, contentType: string): string {
  const tanpaQuery = uri.split('?')[0].split('#')[0];
  const nama = tanpaQuery.slice(tanpaQuery.lastIndexOf('/') + 1);
  if (!uri.startsWith('data:') && /\.[A-Za-z0-9]{1,5}$/.test(nama)) return nama;
  const ext = Object.prototype.hasOwnProperty.call(EKSTENSI_TIPE, contentType) ? EKSTENSI_TIPE[contentType] : 'bin';
  return `unggahan.${ext}`;
}

export function headerUnggah(headers: Record<string, string> | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(headers ?? {})) if (k.toLowerCase() !== 'content-type') out[k] = v;
  return out;
}

/** Content type of an image by the URI's extension ("jpg" when it has none). */
export function tipeGambarDariUri(uri: string): string {
  const bersih = uri.split('?')[0].split('#')[0];
  const titik = bersih.lastIndexOf('.');
  const ext = titik >= 0 && titik > bersih.lastIndexOf('/') ? bersih.slice(titik + 1).toLowerCase() : 'jpg';
  if (ext === 'png') return 'image/png';
  if (ext === 'webp') return 'image/webp';
  return 'image/jpeg';
}
