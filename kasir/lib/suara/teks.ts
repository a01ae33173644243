// Text normalisation and the phrase score every voice match is built on.
import { cariAngka } from './angka';

const SINGKATAN: Record<string, string> = { lap: 'laporan', ops: 'operasional', trx: 'transaksi', qty: 'jumlah', pel: 'pelanggan' };

export function ratakan(teks: string): string {
  return (teks ?? '')
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s]/gu, ' ')
    .split(/\s+/)
    .filter(Boolean)
    .join(' ');
}

export function tokenkan(teks: string): string[] {
  const r = ratakan(teks);
  return r ? r.split(' ').map((t) => SINGKATAN[t] ?? t) : [];
}

export function kanonik(teks: string): string {
  return tokenkan(teks).join(' ');
}

export function skorFrasa(a: string, b: string): number {
  const A = new Set(tokenkan(a));
  const B = new Set(tokenkan(b));
  if (!A.size || !B.size) return 0;
  if (kanonik(a) === kanonik(b)) return 1;
  let c = 0;
  for (const t of A) if (B.has(t)) c++;
  if (!c) return 0;
  const gabung = new Set([...A, ...B]).size;
  return (0.6 * c) / Math.min(A.size, B.size) + (0.4 * c) / gabung;
}

export const SISA_NAVIGASI_MAKS = 3;
export const SISA_LABEL_MAKS = 3;

/** The phrase score against a name, 0 when more than three words of the phrase are missing from it. */
export function skorBersisa(frasa: string, nama: string, maks = SISA_LABEL_MAKS): number {
  const N = new Set(tokenkan(nama));
  const sisa = new Set(tokenkan(frasa).filter((t) => !N.has(t)));
  if (sisa.size > maks) return 0;
  return skorFrasa(frasa, nama);
}

/** Removes a part (its words, the first place where all follow one another) from a normalised text. */
export function buangPotongan(teks: string, potongan: string): string {
  const k = ratakan(teks).split(' ').filter(Boolean);
  const p = ratakan(potongan).split(' ').filter(Boolean);
  if (!p.length) return k.join(' ');
  for (let i = 0; i + p.length <= k.length; i++) {
    if (p.every((w, j) => k[i + j] === w)) return [...k.slice(0, i), ...k.slice(i + p.length)].join(' ');
  }
  return k.join(' ');
}

export function pisahkanAngka(teks: string): { sisa: string; angka: number | null } {
  const a = cariAngka(teks);
  if (!a) return { sisa: ratakan(teks), angka: null };
  return { sisa: buangPotongan(teks, a.teks), angka: a.nilai };
}

/** The verb a text begins with and the words after it, or null. */
export function pisahVerba(teks: string, verba: readonly string[]): { verba: string; sisa: string } | null {
  const p = ratakan(teks);
  for (const v of verba) {
    if (p === v) return { verba: v, sisa: '' };
    if (p.startsWith(v + ' ')) return { verba: v, sisa: p.slice(v.length + 1) };
  }
  return null;
}
