import { headerUnggah, namaBerkasUnggah, type OpsiUnggah } from './unggahNama';
export type { OpsiUnggah } from './unggahNama';

export async function unggahBerkas(uri: string, url: string, opsi: OpsiUnggah): Promise<{ status: number; body: string }> {
  const blob = await (await fetch(uri, { signal: opsi.signal })).blob();
  const form = new FormData();
  for (const [k, v] of Object.entries(opsi.parameters ?? {})) form.append(k, v);
  form.append(opsi.fieldName, new Blob([blob], { type: opsi.mimeType }), namaBerkasUnggah(uri, opsi.mimeType));
  // No Content-Type of our own: the browser writes the multipart boundary.
  const res = await fetch(url, { method: 'POST', headers: headerUnggah(opsi.headers), body: form, ...(opsi.signal ? { signal: opsi.signal } : {}) });
  return { status: res.status, body: await res.text() };
}

export function hapusBerkasCache(uri: string): void {
  if (uri.startsWith('blob:')) {
    try {
      URL.revokeObjectURL(uri);
    } catch {
      /* already released */
    }
  }
}
