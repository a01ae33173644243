// What recording a service sale checks and writes: the refusals, the queued payload and its key.
import { isMarginJenis, marginLayanan } from './estimasi';
import type { BarisLayanan } from './jenis';

export const PESAN_DISKON_MELEBIHI_MARGIN = 'Diskon melebihi margin keranjang — kurangi diskonnya.';

type BarisCek = Pick<BarisLayanan, 'jenis' | 'nama' | 'qty' | 'hargajual' | 'modal' | 'nominalPokok' | 'fee' | 'feeMode'>;

/** The first reason the cart cannot be recorded, or null. */
export function cekRekamLayanan(items: readonly BarisCek[], diskon: number): string | null {
  for (const l of items) {
    const nama = `"${l.nama}"`;
    if (isMarginJenis(l.jenis)) {
      if (!(l.hargajual > 0) || (l.modal ?? 0) > l.hargajual) return `${nama}: harga jual harus > 0 dan modal tidak boleh melebihinya`;
      continue;
    }
    if (!(l.nominalPokok > 0)) return `${nama}: nominal pokok harus > 0`;
    // A deducted fee above the principal would have the drawer pay a customer who paid nothing.
    const fee = l.fee ?? 0;
    if (fee < 0 || (l.jenis === 'TARIK' && l.feeMode === 'DEDUCTED' && fee > l.nominalPokok)) return `${nama}: fee melebihi nominal pokok`;
  }
  if (diskon > marginLayanan(items)) return PESAN_DISKON_MELEBIHI_MARGIN;
  return null;
}

/**
 * "layanan-" and milliseconds above the last key this device used: two sales in one millisecond, or a clock set
 * back, would otherwise reuse a key (refused locally as the same row, or by the server as another payload).
 */
export function kunciLayananBerikut(sekarangMs: number, terakhirMs: number | null): string {
  const ms = terakhirMs !== null && Number.isFinite(terakhirMs) && terakhirMs >= sekarangMs ? terakhirMs + 1 : sekarangMs;
  return `layanan-${ms}`;
}

export interface BahanPayload {
  key: string;
  items: readonly BarisLayanan[];
  pelangganKode: string | null;
  pelangganNama: string | null;
  diskonPersen: number;
  diskonNominal: number;
  diskonLoyalitas: number | null;
  bolehDiskon: boolean;
  metode: string;
  sesiId: string | null;
}

export function susunPayloadLayanan(b: BahanPayload) {
  const loyal = b.bolehDiskon && b.diskonLoyalitas !== null && b.diskonLoyalitas > 0 && b.diskonLoyalitas === b.diskonPersen;
  return {
    items: b.items.map((l) => ({
      jenis: l.jenis,
      produkId: l.produkId,
      nama: l.nama,
      qty: l.qty,
      modal: l.modal,
      hargajual: l.hargajual,
      nominalPokok: l.nominalPokok,
      fee: l.fee,
      feeMode: l.feeMode,
      order: l.order ?? null,
      tujuan: l.tujuan ?? null,
      provider: l.provider ?? null,
      // The server records an order's extra items in that order's own sale.
      ...(l.tagihOrderId ? { tagihOrderId: l.tagihOrderId } : {}),
    })),
    idempotencyKey: b.key,
    pelangganKode: b.pelangganKode,
    ...(b.pelangganNama ? { pelanggan: b.pelangganNama } : {}),
    diskonPersen: b.bolehDiskon ? b.diskonPersen : 0,
    diskonNominal: b.bolehDiskon ? b.diskonNominal : 0,
    diskonSumber: loyal ? ('LOYALITAS' as const) : null,
    metode: b.metode,
    sesiId: b.sesiId,
  };
}
