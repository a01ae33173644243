import { ambilAman } from '../kv/penyimpan';
import { apiUrl, storageKeys } from './config';
import { ApiError } from './errors';
import { tipeGambarDariUri } from './unggahNama';
import { unggahBerkas } from './unggahBerkas';

export { namaBerkasUnggah, headerUnggah } from './unggahNama';
export { unggahBerkas, hapusBerkasCache } from './unggahBerkas';

/** Bearer and store headers read from storage, as the uploads send them. */
export async function headerSesiTersimpan(): Promise<Record<string, string>> {
  const h: Record<string, string> = {};
  const [token, toko] = await Promise.all([ambilAman(storageKeys.SESSION_TOKEN), ambilAman(storageKeys.STORE_ID)]);
  if (token) h['Authorization'] = `Bearer ${token}`;
  if (toko) h['x-store-id'] = toko;
  return h;
}

export function jsonAtauNull(teks: string): any {
  try {
    return teks ? JSON.parse(teks) : null;
  } catch {
    return null;
  }
}

export async function unggahGambarMultipart(path: string, uri: string): Promise<any> {
  const headers = await headerSesiTersimpan();
  const { status, body } = await unggahBerkas(uri, apiUrl + path, {
    fieldName: 'image',
    mimeType: tipeGambarDariUri(uri),
    headers,
  });
  const data = jsonAtauNull(body);
  if (status < 200 || status > 299) {
    const err = data && typeof data.error === 'string' && data.error ? data.error : `Upload gagal (status ${status})`;
    throw new ApiError(err, status);
  }
  return data ?? {};
}
