// A rendered view (the receipt preview) as a PNG image: handed to the browser's share sheet when it can
// share files, otherwise saved as a downloaded file (the desktop's way of keeping a shared file).
import type { RefObject } from 'react';
import { captureRef } from 'react-native-view-shot';
import type { HasilDokumen } from './dokumen';

export function namaBerkasGambar(judul: string | undefined): string {
  const dasar = String(judul ?? '')
    .trim()
    .replace(/\s+/g, '-')
    .replace(/[^A-Za-z0-9_-]/g, '');
  return `${dasar || 'struk'}.png`;
}

function keBlob(dataUrl: string): Blob {
  const [kepala, isi] = dataUrl.split(',', 2);
  if (!/^data:image\/png;base64$/i.test(kepala ?? '') || !isi) throw new Error('Gagal membuat gambar struk');
  const bin = atob(isi);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type: 'image/png' });
}

function unduh(blob: Blob, nama: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = nama;
  a.rel = 'noopener';
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

export async function bagikanViewSebagaiGambar(
  viewRef: RefObject<unknown>,
  opsi: { dialogTitle?: string; namaBerkas?: string } = {},
): Promise<HasilDokumen> {
  if (!viewRef?.current) return { ok: false, message: 'Struk belum siap dipotret.' };
  const bisaUnduh = typeof document !== 'undefined' && !!document.body && typeof URL?.createObjectURL === 'function';
  const nav = typeof navigator !== 'undefined' ? navigator : undefined;
  if (!bisaUnduh && typeof nav?.share !== 'function') return { ok: false, message: 'Perangkat ini tidak mendukung berbagi berkas.' };
  try {
    const dataUrl = await captureRef(viewRef as RefObject<any>, { format: 'png', quality: 1, result: 'data-uri' });
    const blob = keBlob(dataUrl);
    const nama = opsi.namaBerkas || namaBerkasGambar(opsi.dialogTitle);
    const berkas = typeof File === 'function' ? new File([blob], nama, { type: 'image/png' }) : null;
    if (berkas && typeof nav?.share === 'function' && nav.canShare?.({ files: [berkas] })) {
      try {
        await nav.share({ files: [berkas], title: opsi.dialogTitle });
        return { ok: true };
      } catch (e) {
        // The user closed the share sheet: nothing to report.
        if ((e as { name?: string })?.name === 'AbortError') return { ok: true };
        if (!bisaUnduh) throw e;
      }
    }
    if (!bisaUnduh) return { ok: false, message: 'Perangkat ini tidak mendukung berbagi berkas.' };
    unduh(blob, nama);
    return { ok: true };
  } catch (e) {
    return { ok: false, message: e instanceof Error && e.message ? e.message : 'Gagal membuat gambar struk' };
  }
}
