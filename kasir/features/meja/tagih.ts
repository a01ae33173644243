// The charge's rules: what the server answers, when its id is kept, how the tax is labelled.
import { adalahApiError } from '@/lib/api/errors';
import { persenKoma, type PreBill } from './logika';

export interface HasilTagih {
  nota: string;
  subtotal: number;
  biaya: number;
  pajak: number;
  pajakPersen: number | null;
  pembulatan: number;
  total: number;
  dibayar: number;
  kembalian: number;
  lunas: boolean;
  baris: { nama: string; satuan: string | null; qty: number; harga: number; catatan: string | null }[];
}

export const PESAN_TAGIH_MUAT_ULANG = 'Bill sudah berubah di perangkat lain — rincian dimuat ulang. Periksa total lalu tagih lagi.';

/** The charge id after a failed attempt: kept when the server may have recorded it, else a new one. */
export function idSetelahGagal(id: string, e: unknown, baru: () => string): string {
  return adalahApiError(e) && e.status < 500 ? baru() : id;
}

export function labelPajakTagih(h: Pick<HasilTagih, 'pajakPersen'> | null, f: Pick<PreBill, 'pajakPersen'> | null): string {
  const p = h?.pajakPersen ?? f?.pajakPersen;
  return p ? `PBJT ${persenKoma(p)}%` : 'PBJT';
}

