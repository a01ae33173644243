// Sharing a receipt as a PDF: the HTML receipt (with the stored logo) through the print dialog.
import { getSyncMeta } from '@/lib/db';
import { bagikanHtmlSebagaiPdf, type HasilDokumen } from './dokumen';
import { buildReceiptHtml, receiptPdfFileName } from './html';
import type { ReceiptItem, ReceiptTransaction } from './jenis';
import { isUsableLogoBase64, logoDataUrl, RECEIPT_LOGO_META_KEY } from './logoStruk';
import type { JenisStruk, ReceiptStoreProfile } from './profil';

export async function shareReceiptPdf(
  profil: ReceiptStoreProfile | null | undefined,
  trx: ReceiptTransaction,
  items: readonly ReceiptItem[],
  jenis: JenisStruk = 'BARANG',
): Promise<HasilDokumen> {
  try {
    let logo: string | null = null;
    try {
      const b64 = await getSyncMeta(RECEIPT_LOGO_META_KEY);
      if (isUsableLogoBase64(b64)) logo = logoDataUrl(b64);
    } catch {
      /* no stored logo: the receipt goes without */
    }
    const html = buildReceiptHtml(profil, trx, items, { jenis, logoDataUrl: logo });
    const r = await bagikanHtmlSebagaiPdf({ html, fileName: receiptPdfFileName(trx.nota), dialogTitle: `Struk ${trx.nota}` });
    return r.ok ? { ok: true } : { ok: false, message: r.message || 'Gagal membuat PDF struk' };
  } catch (e) {
    return { ok: false, message: e instanceof Error && e.message ? e.message : 'Gagal membuat PDF struk' };
  }
}
