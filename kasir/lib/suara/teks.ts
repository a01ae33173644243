// Text normalisation and the phrase score every voice match is built on.
import { cariAngka } from './angka';

const SINGKATAN: Record<string, string> = { lap: 'laporan', ops: 'operasional', trx: 'transaksi', qty: 'jumlah', pel: 'pelanggan' };

// Labels, screen names and phrases come back on every utterance (120 screens and their other names, the map's
// elements, the actions' phrases): their normal forms are kept, so a match builds no regex result and no token
// list twice. The memo is dropped whole when it grows past its bound (heard texts are new each time).
const MEMO_MAKS = 5_000;
const memoRata = new Map<string, string>();
interface Bentuk {
  readonly token: readonly string[];
  readonly himpunan: ReadonlySet<string>;
  readonly kanonik: string;
}
const memoBentuk = new Map<string, Bentuk>();

export function ratakan(teks: string): string {
  const t = teks ?? '';
  const ada = memoRata.get(t);
  if (ada !== undefined) return ada;
  const r = t
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s]/gu, ' ')
    .split(/\s+/)
    .filter(Boolean)
    .join(' ');
  if (memoRata.size >= MEMO_MAKS) memoRata.clear();
  memoRata.set(t, r);
  return r;
}

function bentuk(teks: string): Bentuk {
  const t = teks ?? '';
  const ada = memoBentuk.get(t);
  if (ada) return ada;
  const r = ratakan(t);
  const token = r ? r.split(' ').map((x) => SINGKATAN[x] ?? x) : [];
  const b: Bentuk = { token, himpunan: new Set(token), kanonik: token.join(' ') };
  if (memoBentuk.size >= MEMO_MAKS) memoBentuk.clear();
  memoBentuk.set(t, b);
  return b;
}

export function tokenkan(teks: string): string[] {
  return [...bentuk(teks).token];
}

export function kanonik(teks: string): string {
  return bentuk(teks).kanonik;
}

export function skorFrasa(a: string, b: string): number {
  const x = bentuk(a);
  const y = bentuk(b);
  const A = x.himpunan;
  const B = y.himpunan;
  if (!A.size || !B.size) return 0;
  if (x.kanonik === y.kanonik) return 1;
  let c = 0;
  for (const t of A) if (B.has(t)) c++;
  if (!c) return 0;
  const gabung = A.size + B.size - c;
  return (0.6 * c) / Math.min(A.size, B.size) + (0.4 * c) / gabung;
}

export const SISA_NAVIGASI_MAKS = 3;
export const SISA_LABEL_MAKS = 3;

/** The phrase score against a name, 0 when more than three words of the phrase are missing from it. */
export function skorBersisa(frasa: string, nama: string, maks = SISA_LABEL_MAKS): number {
  const N = bentuk(nama).himpunan;
  let sisa = 0;
  for (const t of bentuk(frasa).himpunan) if (!N.has(t) && ++sisa > maks) return 0;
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
