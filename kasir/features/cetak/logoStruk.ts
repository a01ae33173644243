// The receipt logo kept on the device (sync metadata) and what the settings screen says about it.

import type { PaperWidth } from './jenis';

export const RECEIPT_LOGO_META_KEY = 'receipt_logo_base64';
export const RECEIPT_LOGO_SOURCE_META_KEY = 'receipt_logo_source';
export const RECEIPT_LOGO_STATUS_META_KEY = 'receipt_logo_status';
export const RECEIPT_LOGO_MAX_BASE64_LENGTH = 98_304;

export type AlasanLogo = 'TANPA_URL' | 'UNDUH_DITOLAK' | 'UNDUH_GAGAL' | 'KEBESARAN' | 'SIMPAN_GAGAL';

export interface StatusLogo {
  ok: boolean;
  ukuran?: number;
  alasan?: AlasanLogo | string;
  detail?: string;
  pada?: string;
}

export function stripDataUrlPrefix(v: string): string {
  return v.replace(/^data:image\/[^;,]+;base64,/, '');
}

export function isUsableLogoBase64(v: unknown): v is string {
  if (typeof v !== 'string') return false;
  const s = stripDataUrlPrefix(v);
  return s.length > 0 && s.length <= RECEIPT_LOGO_MAX_BASE64_LENGTH;
}

function awalBytes(b64: string): number[] {
  try {
    const potong = b64.slice(0, 16).replace(/[^A-Za-z0-9+/]/g, '');
    const bin = atob(potong.slice(0, potong.length - (potong.length % 4)));
    return Array.from(bin, (c) => c.charCodeAt(0));
  } catch {
    return [];
  }
}

/** A data URL whose type follows the file's own signature: JPEG, WebP, otherwise PNG. */
export function logoDataUrl(base64: string): string {
  const b64 = stripDataUrlPrefix(base64);
  const b = awalBytes(b64);
  const huruf = (i: number, s: string) => [...s].every((c, k) => b[i + k] === c.charCodeAt(0));
  const jenis = b[0] === 0xff && b[1] === 0xd8 ? 'jpeg' : huruf(0, 'RIFF') && huruf(8, 'WE') ? 'webp' : 'png';
  return `data:image/${jenis};base64,${b64}`;
}

/** Dots across the printable width: 192 on 80 mm paper, 128 otherwise. */
export function logoPrintWidth(lebar: PaperWidth | string | null | undefined): number {
  return lebar === '80mm' ? 192 : 128;
}

export function parseLogoStatus(teks: string | null | undefined): StatusLogo | null {
  if (!teks) return null;
  try {
    const v = JSON.parse(teks);
    return v && typeof v === 'object' && !Array.isArray(v) && typeof v.ok === 'boolean' ? (v as StatusLogo) : null;
  } catch {
    return null;
  }
}

export function jelaskanLogoStatus(s: StatusLogo | null | undefined): string {
  if (!s) return 'Logo belum pernah diunduh — jalankan Sinkron.';
  if (s.ok) return `Logo tersimpan di perangkat (${Math.round((Number(s.ukuran) || 0) / 1024)} KB).`;
  switch (s.alasan) {
    case 'TANPA_URL':
      return 'Server tidak mengirim logo. Pastikan logo toko sudah diunggah di Pengaturan → Umum (web), lalu Sinkron.';
    case 'UNDUH_DITOLAK':
      return `Unduhan logo ditolak server${s.detail ? ` (${s.detail})` : ''}. Coba Sinkron lagi.`;
    case 'KEBESARAN':
      return 'Berkas logo terlalu besar untuk printer. Unggah ulang logo yang lebih kecil di web.';
    case 'SIMPAN_GAGAL':
      return 'Logo terunduh tetapi gagal disimpan di perangkat.';
    default:
      return 'Logo gagal diunduh — periksa koneksi, lalu ketuk Unduh Logo.';
  }
}
