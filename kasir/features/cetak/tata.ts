// Layout primitives of the thermal texts. Widths are measured as printed (after folding to ASCII), so an
// ellipsis counts three columns and an emoji one.

import { kelompokRibuan } from '@/lib/qty';
import { panjangCetak } from './escpos';
import type { PaperWidth } from './jenis';

export function kolomKertas(lebar: PaperWidth | string | null | undefined): number {
  return lebar === '58mm' ? 32 : 48;
}

const spasi = (n: number) => ' '.repeat(Math.max(0, n));

export function tengah(teks: string, w: number): string {
  return spasi(Math.floor((w - panjangCetak(teks)) / 2)) + teks;
}

export function duaKolom(kiri: string, kanan: string, w: number): string {
  return kiri + spasi(Math.max(1, w - panjangCetak(kiri) - panjangCetak(kanan))) + kanan;
}

export const garisTipis = (w: number) => '-'.repeat(w);
export const garisGanda = (w: number) => '='.repeat(w);

function kata(teks: string): string[] {
  return String(teks ?? '')
    .split(/\s+/)
    .filter((k) => k !== '');
}

function isiSerakah(daftar: string[], batas: number): string[] {
  const out: string[] = [];
  let baris = '';
  for (const k of daftar) {
    if (baris === '') baris = k;
    else if (panjangCetak(baris) + 1 + panjangCetak(k) <= batas) baris += ' ' + k;
    else {
      out.push(baris);
      baris = k;
    }
  }
  if (baris !== '') out.push(baris);
  return out;
}

/** Receipt wrap: greedy; a word longer than the limit stands on its own line, uncut. */
export function bungkus(teks: string, batas: number): string[] {
  return isiSerakah(kata(teks), Math.max(1, batas));
}

function potongKata(k: string, batas: number): string[] {
  const out: string[] = [];
  let cur = '';
  for (const ch of k) {
    if (cur !== '' && panjangCetak(cur + ch) > batas) {
      out.push(cur);
      cur = '';
    }
    cur += ch;
  }
  if (cur !== '') out.push(cur);
  return out;
}

/** Kitchen-ticket wrap: as the receipt's, but a word longer than the limit is first cut to the limit. */
export function bungkusDapur(teks: string, batas: number): string[] {
  const b = Math.max(1, batas);
  return isiSerakah(
    kata(teks).flatMap((k) => (panjangCetak(k) > b ? potongKata(k, b) : [k])),
    b,
  );
}

/** Whole rupiah with "." thousands grouping, "-" before a negative amount; a missing amount is 0. */
export function angkaStruk(v: unknown): string {
  const n = typeof v === 'number' && Number.isFinite(v) ? Math.round(v) : 0;
  const abs = kelompokRibuan(String(Math.abs(n)));
  return n < 0 ? '-' + abs : abs;
}

/** "+" or "-" followed by the absolute amount. */
export function teksPembulatan(n: number): string {
  const v = typeof n === 'number' && Number.isFinite(n) ? Math.round(n) : 0;
  return (v < 0 ? '-' : '+') + kelompokRibuan(String(Math.abs(v)));
}

const dua = (n: number) => String(n).padStart(2, '0');

/** The local time of an ISO text; the current time when it cannot be read. */
export function waktuStruk(iso: unknown): Date {
  const d = typeof iso === 'string' || typeof iso === 'number' ? new Date(iso) : new Date(NaN);
  return Number.isNaN(d.getTime()) ? new Date() : d;
}

export const tglPanjang = (d: Date) => `${dua(d.getDate())}/${dua(d.getMonth() + 1)}/${d.getFullYear()}`;
export const tglPendek = (d: Date) => `${dua(d.getDate())}/${dua(d.getMonth() + 1)}/${dua(d.getFullYear() % 100)}`;
export const jamPanjang = (d: Date) => `${dua(d.getHours())}:${dua(d.getMinutes())}:${dua(d.getSeconds())}`;
export const jamPendek = (d: Date) => `${dua(d.getHours())}:${dua(d.getMinutes())}`;

/** A business date "yyyy-MM-dd" reads "dd/MM/yyyy" like the receipt's own date; other text stays as given. */
export function tanggalBisnis(t: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(t.trim());
  return m ? `${m[3]}/${m[2]}/${m[1]}` : t.trim();
}
