// Saving a file the page made (the backup archive, one table's CSV). Until the shared file toolkit lands this
// is the screen's own: a browser download in a browser; inside the desktop shell a page download of a blob
// is dropped unless the host handles it, so there the save answers not ok instead of reporting a file that
// was never written.
import { adaShellDesktop } from '@/lib/shell';
import { tanggalLokal } from '@/lib/format';

export type HasilBerkas = { ok: true } | { ok: false; message: string };

export const PESAN_UNDUH_TIDAK_DIDUKUNG = 'Menyimpan berkas belum didukung di perangkat ini.';

function unduh(blob: Blob, nama: string): HasilBerkas {
  if (adaShellDesktop()) return { ok: false, message: PESAN_UNDUH_TIDAK_DIDUKUNG };
  if (typeof document === 'undefined' || typeof URL === 'undefined' || !URL.createObjectURL)
    return { ok: false, message: PESAN_UNDUH_TIDAK_DIDUKUNG };
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = nama;
  a.rel = 'noopener';
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  // The download has taken the blob by the next task; the address is freed a little later to be sure.
  setTimeout(() => URL.revokeObjectURL(url), 30_000);
  return { ok: true };
}

export async function bagikanBinerSebagaiBerkas(isi: Uint8Array, nama: string, jenis: string, _judul: string): Promise<HasilBerkas> {
  return unduh(new Blob([isi as BlobPart], { type: jenis }), nama);
}

export async function bagikanTeksSebagaiBerkas(isi: string, nama: string, jenis: string, _judul: string): Promise<HasilBerkas> {
  return unduh(new Blob([isi], { type: `${jenis};charset=utf-8` }), nama);
}

/** "<slug>-<yyyy-MM-dd>.pdf" ("dokumen" for an empty slug). */
export function namaBerkasPdf(dasar: string, d: Date = new Date()): string {
  const slug = dasar
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return `${slug || 'dokumen'}-${tanggalLokal(d)}.pdf`;
}
