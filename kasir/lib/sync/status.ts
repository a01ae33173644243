// Row statuses as screens show them, and the kinds of queued writes.
import type { StatusAntrean } from '../db';

export type Nada = 'neutral' | 'primary' | 'success' | 'warning' | 'error' | 'info';

export const SYNC_STATUS: Record<StatusAntrean, { label: string; tone: Nada }> = {
  PENDING: { label: 'Menunggu', tone: 'warning' },
  SYNCING: { label: 'Sinkronisasi…', tone: 'info' },
  SYNCED: { label: 'Tersinkron', tone: 'primary' },
  FAILED: { label: 'Gagal — akan dicoba lagi', tone: 'error' },
  DEAD: { label: 'Gagal permanen — perlu tindakan', tone: 'error' },
};

export function syncStatusMeta(status: string | null | undefined) {
  return status && Object.prototype.hasOwnProperty.call(SYNC_STATUS, status) ? SYNC_STATUS[status as StatusAntrean] : SYNC_STATUS.PENDING;
}

export const JENIS_TULIS = ['STOK_MASUK', 'STOK_KELUAR', 'BIAYA'] as const;
export type JenisTulis = (typeof JENIS_TULIS)[number];
export const LABEL_TULIS: Record<JenisTulis, string> = {
  STOK_MASUK: 'Stok masuk',
  STOK_KELUAR: 'Stok keluar',
  BIAYA: 'Biaya operasional',
};

export function adalahJenisTulis(v: unknown): v is JenisTulis {
  return typeof v === 'string' && (JENIS_TULIS as readonly string[]).includes(v);
}

const ribuan = (n: number) => String(Math.trunc(n)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');

export function ringkasTulis(jenis: string, payload: any): string {
  if (jenis === 'BIAYA') {
    const biaya = Number(payload?.biaya);
    return `${payload?.nama || 'Biaya'} · Rp ${ribuan(Number.isFinite(biaya) ? biaya : 0)}`;
  }
  const cart: any[] = Array.isArray(payload?.cart) ? payload.cart : [];
  let s = `${cart.length} barang`;
  if (cart.length) {
    s += ` · ${cart[0]?.nama || cart[0]?.kode || ''}`;
    if (cart.length > 1) s += ` +${cart.length - 1} lainnya`;
  }
  return s;
}
