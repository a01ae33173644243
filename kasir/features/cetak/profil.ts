// The store's receipt profile (header, closing lines, customer row, tax, table mode, pharmacy switch) as the
// catalogue pull stores it, and the printed header made from it.

import { parseReceiptStoreProfile as parseMentah } from '@/lib/sync/katalog';
import type { PrinterStore } from './jenis';
import type { LayananMejaMode } from './pesanan';
import { namaPelangganStruk, PENUTUP_BAWAAN, type JenisStruk } from './struk';

export { PENUTUP_BAWAAN, type JenisStruk };

export const RECEIPT_STORE_META_KEY = 'receipt_store_profile';

export interface ReceiptStoreProfile {
  nama: string | null;
  tagline: string | null;
  alamat: string | null;
  notelp: string | null;
  avatarUrl: string | null;
  pajakPersen: number | null;
  strukPenutup: string | null;
  strukPenutupJasa: string | null;
  strukPelanggan: boolean | null;
  layananMejaMode: LayananMejaMode | null;
  farmasiAktif: boolean | null;
}

export const PROFIL_KOSONG: Readonly<ReceiptStoreProfile> = Object.freeze({
  nama: null,
  tagline: null,
  alamat: null,
  notelp: null,
  avatarUrl: null,
  pajakPersen: null,
  strukPenutup: null,
  strukPenutupJasa: null,
  strukPelanggan: null,
  layananMejaMode: null,
  farmasiAktif: null,
});

/** The server's store record as a profile; null when it is not an object or every field is missing. */
export function parseReceiptStoreProfile(v: unknown): ReceiptStoreProfile | null {
  return parseMentah(v) as ReceiptStoreProfile | null;
}

export function serializeReceiptStoreProfile(p: ReceiptStoreProfile): string {
  return JSON.stringify(p);
}

export function deserializeReceiptStoreProfile(teks: string | null | undefined): ReceiptStoreProfile | null {
  if (!teks) return null;
  try {
    const v = JSON.parse(teks);
    return v && typeof v === 'object' && !Array.isArray(v) ? { ...PROFIL_KOSONG, ...v } : null;
  } catch {
    return null;
  }
}

const teksAda = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

/** Every field of the empty profile, overlaid by the stored one; the name falls back to the signed-in store's. */
export function resolveReceiptStore(p: ReceiptStoreProfile | null | undefined, namaToko?: string | null): ReceiptStoreProfile {
  const out: ReceiptStoreProfile = { ...PROFIL_KOSONG, ...(p ?? {}) };
  out.nama = teksAda(out.nama) ? out.nama : teksAda(namaToko) ? namaToko.trim() : null;
  return out;
}

export interface PengaturanStruk {
  struk_penutup: string | null;
  struk_penutup_jasa: string | null;
  struk_pelanggan: boolean | null;
}

export function pengaturanStruk(p: ReceiptStoreProfile | null | undefined): PengaturanStruk {
  return {
    struk_penutup: p?.strukPenutup ?? null,
    struk_penutup_jasa: p?.strukPenutupJasa ?? null,
    struk_pelanggan: p?.strukPelanggan ?? null,
  };
}

export function barisPenutup(s: PengaturanStruk | null | undefined, jenis: JenisStruk = 'BARANG'): string[] {
  const teks = jenis === 'JASA' ? s?.struk_penutup_jasa : s?.struk_penutup;
  const baris = String(teks ?? '')
    .split(/\r\n|\r|\n/)
    .map((b) => b.trim())
    .filter((b) => b !== '');
  return baris.length ? baris : [...PENUTUP_BAWAAN[jenis === 'JASA' ? 'JASA' : 'BARANG']];
}

/** The customer a receipt names: none when the store hides customers, nor for an empty name or "Umum". */
export function pelangganStruk(s: PengaturanStruk | null | undefined, nama: unknown): string | null {
  if (s?.struk_pelanggan === false) return null;
  return namaPelangganStruk(nama);
}

export function toPrinterStore(p: ReceiptStoreProfile | null | undefined, jenis: JenisStruk = 'BARANG'): PrinterStore {
  return {
    name: teksAda(p?.nama) ? p.nama.trim() : 'Toko Retail',
    tagline: p?.tagline ?? null,
    address: p?.alamat ?? null,
    phone: p?.notelp ?? null,
    penutup: barisPenutup(pengaturanStruk(p), jenis),
    tampilkanPelanggan: p?.strukPelanggan !== false,
  };
}
