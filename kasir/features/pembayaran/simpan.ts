// Numbering and queueing a counter sale: the row and its number are written together, from numbers that
// are still the stored ones when the write happens.
import { bacaDasarNota, NotaBasi, simpanPenjualan, type DasarNota } from '@/lib/db';
import { awalanNota, generateNota } from './nota';

/** Each attempt reads the numbers again, so a second stale read in a row is already rare. */
const COBA_NOTA = 3;

/**
 * `dasar`: the numbers read ahead (when the payment screen opened), used when they are of the sale's prefix;
 * the write checks them, and when they moved meanwhile the sale is numbered again from the stored ones.
 */
export async function nomoriDanSimpan<P extends { transactionId: string; createdAt: string }>(o: {
  kini: Date;
  kursi: number | null;
  dasar?: DasarNota | null;
  susun: (nota: string, transactionId: string) => P;
  /**
   * Called with the sale once its write has ended, in the task that takes the write's answer up, before the
   * answer is given back: the screen shows it in the same render. Nothing is handed over while the worker
   * writes: the page's work then held the write (WebKitGTK's worker reaches IndexedDB through the page's
   * thread) or, in Chromium, the write's answer. A stale attempt's sale is not handed over.
   */
  padaSusun?: (nota: string, payload: P) => void;
}): Promise<{ nota: string; payload: P }> {
  const awalan = awalanNota(o.kini, o.kursi);
  let dasar = o.dasar?.awalan === awalan ? o.dasar : await bacaDasarNota(awalan);
  for (let coba = 1; ; coba++) {
    const nota = generateNota([dasar.terakhir, dasar.lokal], o.kini, o.kursi);
    const payload = o.susun(nota, `${nota}-${Date.now()}`);
    try {
      await simpanPenjualan(dasar, { id: payload.transactionId, nota, payload, createdAt: payload.createdAt });
    } catch (e) {
      if (!(e instanceof NotaBasi) || coba >= COBA_NOTA) throw e;
      dasar = await bacaDasarNota(awalan);
      continue;
    }
    o.padaSusun?.(nota, payload);
    return { nota, payload };
  }
}
