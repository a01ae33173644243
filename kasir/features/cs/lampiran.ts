// Attachments of the inbox (chosen through a hidden file input, uploaded as multipart) and opening their links.
import { ApiError, apiUrl } from '@/lib/api';
import { headerSesiTersimpan, jsonAtauNull } from '@/lib/api/unggah';
import { bukaTautanLuar } from '@/lib/shell';
import { LAMPIRAN } from './inbox';

export interface BerkasLampiran {
  nama: string;
  tipe: string;
  ukuran: number;
  berkas: Blob;
}

export interface Lampiran {
  mediaUrl: string;
  mediaType: string;
  mediaName: string;
}

/** One file from a hidden file input limited to the allowed types; null when cancelled. */
export function pilihBerkasLampiran(): Promise<BerkasLampiran | null> {
  return new Promise((resolve) => {
    const doc = (globalThis as { document?: Document }).document;
    if (!doc) return resolve(null);
    const input = doc.createElement('input');
    input.type = 'file';
    input.accept = LAMPIRAN.tipe.join(',');
    input.style.display = 'none';
    let selesai = false;
    const akhiri = (v: BerkasLampiran | null) => {
      if (selesai) return;
      selesai = true;
      input.remove();
      resolve(v);
    };
    input.addEventListener('change', () => {
      const f = input.files?.[0];
      akhiri(f ? { nama: f.name, tipe: f.type, ukuran: f.size, berkas: f } : null);
    });
    input.addEventListener('cancel', () => akhiri(null));
    doc.body.appendChild(input);
    input.click();
  });
}

export async function unggahLampiranCs(store: string, berkas: BerkasLampiran): Promise<Lampiran> {
  const form = new FormData();
  form.append('file', berkas.berkas, berkas.nama);
  const headers = await headerSesiTersimpan();
  headers['x-store-id'] = store;
  const res = await fetch(`${apiUrl}/api/cs/conversations/${encodeURIComponent(store)}/upload`, { method: 'POST', headers, body: form });
  const data = jsonAtauNull(await res.text());
  if (!res.ok || data === null || typeof data !== 'object') {
    const pesan = data && typeof data.error === 'string' && data.error ? data.error : `Unggah gagal (status ${res.status})`;
    throw new ApiError(pesan, res.status);
  }
  if (typeof data.mediaUrl !== 'string' || !data.mediaUrl)
    throw new ApiError('Server belum dikonfigurasi untuk lampiran (URL publik kosong).', 500);
  return { mediaUrl: data.mediaUrl, mediaType: String(data.mediaType ?? ''), mediaName: String(data.mediaName ?? '') };
}

/** Whether an address may be opened from a message: web addresses only, never javascript:, data: and the like. */
export function alamatWeb(url: string): boolean {
  try {
    const u = new URL(url);
    return u.protocol === 'http:' || u.protocol === 'https:';
  } catch {
    return false;
  }
}

/** Opens a message's link outside the pages; other schemes are ignored without a word. */
export async function bukaUrlLuar(url: string): Promise<boolean> {
  if (!alamatWeb(url)) return false;
  return bukaTautanLuar(url);
}
