// HTML documents through the browser's print dialog (in the desktop shell, the toolkit's dialog, where the
// user can also save a PDF). The print module's web build only prints the page itself, so the document is
// printed from a hidden frame of its own: it runs no script and is removed once the dialog has closed.

export interface HasilDokumen {
  ok: boolean;
  message?: string;
}

/** How long the frame stays after the dialog returns, for browsers that render the preview afterwards. */
export const SISA_BINGKAI_MS = 1_000;
/** A frame that never loads (a refused document) fails instead of leaving the caller waiting. */
export const BATAS_MUAT_MS = 10_000;

function pesan(e: unknown, cadangan: string): string {
  if (typeof e === 'string' && e.trim() !== '') return e;
  if (e instanceof Error && e.message) return e.message;
  return cadangan;
}

function cetakDiBingkai(html: string): Promise<void> {
  return new Promise((ok, gagal) => {
    const bingkai = document.createElement('iframe');
    const jam = setTimeout(() => {
      bingkai.remove();
      gagal(null);
    }, BATAS_MUAT_MS);
    bingkai.setAttribute('sandbox', 'allow-same-origin allow-modals');
    bingkai.setAttribute('aria-hidden', 'true');
    bingkai.tabIndex = -1;
    bingkai.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;opacity:0;pointer-events:none;';
    bingkai.dataset.kovraCetak = '1';
    bingkai.onload = () => {
      clearTimeout(jam);
      try {
        const w = bingkai.contentWindow;
        if (!w) throw new Error('Gagal membuka dialog cetak');
        w.focus();
        w.print();
        ok();
      } catch (e) {
        gagal(e);
      } finally {
        setTimeout(() => bingkai.remove(), SISA_BINGKAI_MS);
      }
    };
    bingkai.srcdoc = html;
    document.body.appendChild(bingkai);
  });
}

export async function cetakHtmlSistem(html: string): Promise<HasilDokumen> {
  try {
    if (typeof document === 'undefined' || !document.body) throw null;
    await cetakDiBingkai(html);
    return { ok: true };
  } catch (e) {
    return { ok: false, message: pesan(e, 'Gagal membuka dialog cetak') };
  }
}

/** The file name and title have no effect here: the dialog names the PDF. */
export async function bagikanHtmlSebagaiPdf(o: { html: string; fileName?: string; dialogTitle?: string }): Promise<HasilDokumen> {
  try {
    if (typeof document === 'undefined' || !document.body) throw null;
    await cetakDiBingkai(o.html);
    return { ok: true };
  } catch (e) {
    return { ok: false, message: pesan(e, 'Gagal membuat PDF') };
  }
}
