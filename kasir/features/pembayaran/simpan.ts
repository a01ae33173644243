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
   * Called with each attempt's sale once its write is on its way, and at the latest when the write has ended
   * (the screen draws it meanwhile). A stale attempt's sale may or may not be handed over.
   */
  padaSusun?: (nota: string, payload: P) => void;
}): Promise<{ nota: string; payload: P }> {
  const awalan = awalanNota(o.kini, o.kursi);
  let dasar = o.dasar?.awalan === awalan ? o.dasar : await bacaDasarNota(awalan);
  for (let coba = 1; ; coba++) {
    const nota = generateNota([dasar.terakhir, dasar.lokal], o.kini, o.kursi);
    const payload = o.susun(nota, `${nota}-${Date.now()}`);
    // The write leaves first and the sale is handed over in the next task, so the screen's render of it runs
    // beside the write instead of in front of it.
    const tulis = simpanPenjualan(dasar, { id: payload.transactionId, nota, payload, createdAt: payload.createdAt });
    let diserahkan = false;
    const serahkan = () => {
      if (diserahkan) return;
      diserahkan = true;
      o.padaSusun?.(nota, payload);
    };
    const h = setTimeout(serahkan, 0);
    try {
      await tulis;
      serahkan();
      return { nota, payload };
    } catch (e) {
      clearTimeout(h);
      if (!(e instanceof NotaBasi) || coba >= COBA_NOTA) throw e;
      dasar = await bacaDasarNota(awalan);
    }
  }
}
