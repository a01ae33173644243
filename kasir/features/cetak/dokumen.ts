// HTML documents through the system print dialog (phones: the print module's own dialog).
import * as Print from 'expo-print';

export interface HasilDokumen {
  ok: boolean;
  message?: string;
}

function pesan(e: unknown, cadangan: string): string {
  if (typeof e === 'string' && e.trim() !== '') return e;
  if (e instanceof Error && e.message) return e.message;
  return cadangan;
}

export async function cetakHtmlSistem(html: string): Promise<HasilDokumen> {
  try {
    await Print.printAsync({ html });
    return { ok: true };
  } catch (e) {
    return { ok: false, message: pesan(e, 'Gagal membuka dialog cetak') };
  }
}

export async function bagikanHtmlSebagaiPdf(o: { html: string; fileName?: string; dialogTitle?: string }): Promise<HasilDokumen> {
  try {
    await Print.printAsync({ html: o.html });
    return { ok: true };
  } catch (e) {
    return { ok: false, message: pesan(e, 'Gagal membuat PDF') };
  }
}
