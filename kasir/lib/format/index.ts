// How the pages show money, amounts, percentages and dates the Indonesian way, and read them back.

import { apiUrl } from '../api/config';
import { getCachedAuthToken } from '../api/request';

const RUPIAH = new Intl.NumberFormat('id-ID', {
  style: 'currency',
  currency: 'IDR',
  minimumFractionDigits: 0,
  maximumFractionDigits: 0,
});
const ANGKA = new Intl.NumberFormat('id-ID', { minimumFractionDigits: 0, maximumFractionDigits: 0 });

function keAngka(v: number | string): number {
  return typeof v === 'number' ? v : Number(v);
}

/** "Rp 1.234" with the locale's no-break space; money is whole rupiah. */
export function formatCurrency(v: number | string): string {
  return RUPIAH.format(keAngka(v));
}

export function formatPrice(v: number | string): string {
  return ANGKA.format(keAngka(v));
}

export function parseAmountInput(teks: string): number {
  const d = (teks ?? '').replace(/\D/g, '');
  if (!d) return 0;
  const n = Number(d);
  return Number.isFinite(n) ? n : 0;
}

export function formatAmountInput(teks: string): string {
  const d = (teks ?? '').replace(/\D/g, '');
  if (!d) return '';
  const tanpaNol = d.replace(/^0+(?=\d)/, '');
  // Regroup the digits as text: a long run of digits must not pass through a float.
  return tanpaNol.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

export function bacaPersen(teks: string): number {
  const t = (teks ?? '').replace(',', '.').replace(/[^\d.]/g, '');
  const n = parseFloat(t);
  if (!Number.isFinite(n) || n <= 0) return 0;
  return Math.min(100, Math.round(n * 100) / 100);
}

export function tulisPersen(n: number): string {
  return String(n).replace('.', ',');
}

export function persenUntukServer(n: number): number {
  if (!Number.isFinite(n) || n <= 0) return 0;
  return Math.min(100, Math.trunc(n));
}

export function jepitDiskonNota(diskon: number, subtotal: number): number {
  if (!Number.isFinite(diskon) || diskon <= 0) return 0;
  return Math.min(Math.round(diskon), Math.max(0, subtotal));
}

const dua = (n: number) => String(n).padStart(2, '0');

export function tanggalLokal(d: Date = new Date()): string {
  return `${d.getFullYear()}-${dua(d.getMonth() + 1)}-${dua(d.getDate())}`;
}

const BULAN_SINGKAT = ['Jan', 'Feb', 'Mar', 'Apr', 'Mei', 'Jun', 'Jul', 'Agu', 'Sep', 'Okt', 'Nov', 'Des'];

export function tanggalSingkat(v?: Date | string | null): string {
  if (v === undefined || v === null || v === '') return '—';
  let d: Date;
  if (v instanceof Date) d = v;
  else {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(v);
    d = m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : new Date(v);
  }
  if (Number.isNaN(d.getTime())) return String(v);
  return `${dua(d.getDate())} ${BULAN_SINGKAT[d.getMonth()]} ${dua(d.getFullYear() % 100)}`;
}

export function rentangSingkat(a?: Date | string | null, b?: Date | string | null): string {
  const x = tanggalSingkat(a);
  const y = tanggalSingkat(b);
  return x === y ? x : `${x} s.d. ${y}`;
}

export function initialsFromName(nama: string | null | undefined): string {
  const kata = (nama ?? '').trim().split(/\s+/).filter(Boolean);
  if (kata.length === 0) return '?';
  const s = kata.length >= 2 ? Array.from(kata[0])[0] + Array.from(kata[1])[0] : Array.from(kata[0]).slice(0, 2).join('');
  return s.toUpperCase();
}

export function cn(...kelas: Array<string | false | null | undefined>): string {
  return kelas.filter((k): k is string => typeof k === 'string' && k !== '').join(' ');
}

export function truncate(teks: string, n: number): string {
  const c = Array.from(teks);
  return c.length <= n ? teks : `${c.slice(0, Math.max(0, n - 1)).join('')}…`;
}

export function safeBigInt(v: unknown): bigint {
  if (v === undefined || v === null) return 0n;
  try {
    return BigInt(v as string | number | bigint | boolean);
  } catch {
    return 0n;
  }
}

export interface SumberGambar {
  uri: string;
  cacheKey?: string;
  headers?: Record<string, string>;
}

export function kunciCacheGambar(url: string): string | undefined {
  const q = url.indexOf('?');
  if (q < 0) return undefined;
  const p = new URLSearchParams(url.slice(q + 1));
  const src = p.get('src');
  if (!src) return undefined;
  return `img:${src}:w${p.get('w') ?? '0'}`;
}

export function getProductImageSource(path?: string | null, cachedUrl?: string | null): SumberGambar | null {
  if (cachedUrl) {
    const k = kunciCacheGambar(cachedUrl);
    return k ? { uri: cachedUrl, cacheKey: k } : { uri: cachedUrl };
  }
  if (!path) return null;
  if (/^(http|\/\/|data:|blob:)/.test(path)) return { uri: path.startsWith('//') ? `https:${path}` : path };
  const uri = `${apiUrl}/resources/image?src=${encodeURIComponent(path)}&w=256&q=70`;
  const token = getCachedAuthToken();
  const s: SumberGambar = { uri, cacheKey: kunciCacheGambar(uri) };
  if (token) s.headers = { Authorization: `Bearer ${token}` };
  return s;
}
