// The waiter's own kitchen ticket when no station takes the round.
import type { KitchenTicket, KitchenTicketItem } from '@/features/cetak/jenis';
import { asciiCetak } from './cetak';

/**
 * The counter's ticket builder folds text its own way (an accent becomes "?"), the hub's station ticket drops
 * accents; table-service texts are folded the hub's way first so both tickets of one kitchen agree.
 */
export function lipatTiketPelayan(
  tiket: KitchenTicket,
  items: readonly KitchenTicketItem[],
): { tiket: KitchenTicket; baris: KitchenTicketItem[] } {
  const l = (v: string | null | undefined) => (typeof v === 'string' ? asciiCetak(v) : v);
  return {
    tiket: { ...tiket, nota: asciiCetak(tiket.nota), kasir: asciiCetak(tiket.kasir), mejaLabel: l(tiket.mejaLabel), catatan: l(tiket.catatan) },
    baris: items.map((i) => ({ ...i, nama: asciiCetak(i.nama), satuan: l(i.satuan), catatan: l(i.catatan) })),
  };
}
