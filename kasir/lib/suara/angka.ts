// Reading Indonesian spoken numbers ("dua belas ribu lima ratus", "12rb", "Rp 25.000") into values.

const SATUAN: Record<string, number> = {
  nol: 0, kosong: 0, satu: 1, se: 1, dua: 2, tiga: 3, empat: 4, lima: 5, enam: 6, tujuh: 7, delapan: 8, sembilan: 9,
};
const PULUHAN: Record<string, number> = { puluh: 10, ratus: 100 };
const SKALA: Record<string, number> = {
  ribu: 1e3, rb: 1e3, k: 1e3, juta: 1e6, jt: 1e6, miliar: 1e9, milyar: 1e9, m: 1e9, triliun: 1e12,
};
const PECAHAN: Record<string, number> = { setengah: 0.5, seperempat: 0.25, seperdelapan: 0.125 };
const PENGHUBUNG = new Set(['koma', 'titik', 'dan']);
const MATA_UANG = new Set(['rp', 'rupiah', 'idr', 'harga', 'seharga', 'sebesar']);
const MAJEMUK: Record<string, string[]> = {
  sebelas: ['se', 'belas'], sepuluh: ['se', 'puluh'], seratus: ['se', 'ratus'], seribu: ['se', 'ribu'],
  sejuta: ['se', 'juta'], semilyar: ['se', 'milyar'], semiliar: ['se', 'miliar'],
};

interface Token {
  t: string;
  /** Index of the word it came from. */
  kata: number;
}

function kataKata(teks: string): string[] {
  return (teks ?? '')
    .toLowerCase()
    .replace(/[^\p{L}\p{N}.,\s]/gu, ' ')
    .split(/\s+/)
    .filter(Boolean);
}

function tokenAngka(teks: string): { kata: string[]; token: Token[] } {
  const kata = kataKata(teks);
  const token: Token[] = [];
  kata.forEach((w, i) => {
    const akhiran = /^(rp)?(\d[\d.,]*)(rb|jt|k|m)$/.exec(w);
    if (akhiran) {
      token.push({ t: akhiran[2], kata: i }, { t: akhiran[3], kata: i });
    } else if (MAJEMUK[w]) {
      for (const b of MAJEMUK[w]) token.push({ t: b, kata: i });
    } else token.push({ t: w, kata: i });
  });
  return { kata, token };
}

/** A numeral token's value: dot- or comma-grouped thousands, else "." and "," are decimal points. */
function bacaNumeral(t: string): number | null {
  const s = t.startsWith('rp') ? t.slice(2) : t;
  if (!/^\d[\d.,]*$/.test(s)) return null;
  let n: number;
  if (/^\d{1,3}(\.\d{3})+$/.test(s)) n = Number(s.replace(/\./g, ''));
  else if (/^\d{1,3}(,\d{3})+$/.test(s)) n = Number(s.replace(/,/g, ''));
  else n = Number(s.replace(/,/g, '.'));
  return Number.isFinite(n) ? n : null;
}

function adalahTokenAngka(t: string): boolean {
  return (
    t in SATUAN || t in PULUHAN || t in SKALA || t in PECAHAN || t === 'belas' || PENGHUBUNG.has(t) || MATA_UANG.has(t) || bacaNumeral(t) !== null
  );
}

function jalan(token: readonly string[]): number | null {
  let total = 0;
  let grup = 0;
  let tunda: number | null = null;
  let terlihat = false;
  let pecahan = 0;
  let desimal: string | null = null;
  for (const t of token) {
    if (desimal !== null) {
      if (t in SATUAN) desimal += String(SATUAN[t]);
      else if (/^\d+$/.test(t)) desimal += t;
      else break;
      continue;
    }
    if (MATA_UANG.has(t)) continue;
    if (t === 'koma') {
      desimal = '';
      continue;
    }
    if (t in PECAHAN) {
      pecahan += PECAHAN[t];
      terlihat = true;
      continue;
    }
    if (t === 'dan' || t === 'titik') continue;
    if (t === 'belas') {
      grup += 10 + (tunda ?? 0);
      tunda = null;
      terlihat = true;
      continue;
    }
    if (t in PULUHAN) {
      grup += (tunda ?? 1) * PULUHAN[t];
      tunda = null;
      terlihat = true;
      continue;
    }
    if (t in SKALA) {
      grup += tunda ?? 0;
      tunda = null;
      total += (grup || 1) * SKALA[t];
      grup = 0;
      terlihat = true;
      continue;
    }
    const v = t in SATUAN ? SATUAN[t] : bacaNumeral(t);
    if (v === null) break;
    if (tunda !== null) break;
    tunda = v;
    terlihat = true;
  }
  grup += tunda ?? 0;
  if (!terlihat) return null;
  let hasil = total + grup + pecahan;
  // A fraction before "koma" gives a value that already has a point ("1.5" + ".5"): not a number, so no answer.
  if (desimal !== null && desimal !== '') hasil = Number(`${hasil}.${desimal}`);
  return Number.isFinite(hasil) ? hasil : null;
}

/** The number a spoken or typed text says, or null. */
export function keAngka(teks: string): number | null {
  return jalan(tokenAngka(teks).token.map((x) => x.t));
}

/** The first number said in a sentence, with the words that said it. */
export function cariAngka(kalimat: string): { nilai: number; teks: string } | null {
  const { kata, token } = tokenAngka(kalimat);
  let i = 0;
  while (i < token.length) {
    if (!adalahTokenAngka(token[i].t) || MATA_UANG.has(token[i].t)) {
      i++;
      continue;
    }
    let j = i;
    while (j < token.length && adalahTokenAngka(token[j].t)) j++;
    let akhir = j;
    while (akhir > i && MATA_UANG.has(token[akhir - 1].t)) akhir--;
    const run = token.slice(i, akhir);
    const nilai = jalan(run.map((x) => x.t));
    if (nilai !== null) {
      const dipakai: number[] = [];
      for (const x of run) if (!MATA_UANG.has(x.t) && !dipakai.includes(x.kata)) dipakai.push(x.kata);
      return { nilai, teks: dipakai.map((k) => kata[k]).join(' ') };
    }
    i = j;
  }
  return null;
}
