// A rendered view (the receipt preview) shared as a PNG image through the system share sheet.
import type { RefObject } from 'react';
import * as Sharing from 'expo-sharing';
import { captureRef } from 'react-native-view-shot';
import type { HasilDokumen } from './dokumen';

export async function bagikanViewSebagaiGambar(
  viewRef: RefObject<unknown>,
  opsi: { dialogTitle?: string; namaBerkas?: string } = {},
): Promise<HasilDokumen> {
  if (!viewRef?.current) return { ok: false, message: 'Struk belum siap dipotret.' };
  try {
    if (!(await Sharing.isAvailableAsync())) return { ok: false, message: 'Perangkat ini tidak mendukung berbagi berkas.' };
    const uri = await captureRef(viewRef as RefObject<any>, { format: 'png', quality: 1, result: 'tmpfile' });
    await Sharing.shareAsync(uri, { mimeType: 'image/png', dialogTitle: opsi.dialogTitle });
    return { ok: true };
  } catch (e) {
    return { ok: false, message: e instanceof Error && e.message ? e.message : 'Gagal membuat gambar struk' };
  }
}
