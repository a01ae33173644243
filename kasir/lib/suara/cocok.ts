// Matching a heard text against the screens, the focused screen's actions and the elements of the screen map.
import { cariAngka, keAngka } from './angka';
import type { AksiLayar, ElemenSuara, HasilCocok, KandidatLayar, KonteksCocok, NilaiElemen } from './jenis';
import {
  FRASA_HAPUS_CARI, FRASA_KEMBALI, FRASA_TUTUP, KATA_HITUNG, KATA_TANYA, NAMA_LAIN, PENGHUBUNG_ISI, PERAN_PILIH, PERAN_TEKAN, URUTAN,
  VERBA_CARI, VERBA_EKSPLISIT, VERBA_ISI, VERBA_MATI, VERBA_NAVIGASI, VERBA_NYALA, VERBA_PILIH, VERBA_TAMBAH, VERBA_TEKAN, VERBA_TULIS,
} from './kata';
import { kanonik, pisahkanAngka, pisahVerba, ratakan, skorBersisa, skorFrasa, SISA_NAVIGASI_MAKS } from './teks';

export const AMBANG = 0.65;
export const MARGIN_AMBIGU = 0.12;
export const AMBANG_SARAN_PRODUK = 0.5;

export function buangVerba(teks: string): string {
  const p = ratakan(teks);
  const v = pisahVerba(p, VERBA_NAVIGASI);
  return v ? v.sisa : p;
}

export function memintaTulis(teks: string): boolean {
  return ratakan(teks).split(' ').some((w) => VERBA_TULIS.includes(w));
}

export function adalahPertanyaan(teks: string): boolean {
  const w = ratakan(teks).split(' ');
  return KATA_TANYA.includes(w[0]) || (w[0] === 'di' && w[1] === 'mana');
}

export function diawaliVerbaEksplisit(teks: string): boolean {
  return pisahVerba(teks, VERBA_EKSPLISIT) !== null;
}

export function skorNavigasi(frasa: string, layar: KandidatLayar): number {
  let best = skorBersisa(frasa, layar.label, SISA_NAVIGASI_MAKS);
  for (const n of NAMA_LAIN[layar.key] ?? []) best = Math.max(best, skorBersisa(frasa, n, SISA_NAVIGASI_MAKS));
  return best;
}

/** The option position a text names ("kedua", "pilih yang ketiga", "nomor 4"), or null. */
export function bacaUrutan(teks: string): number | null {
  let t = ratakan(teks);
  if (t.startsWith('pilih ')) t = t.slice(6);
  if (t.startsWith('yang ')) t = t.slice(5);
  if (t in URUTAN) return URUTAN[t];
  const m = /^(nomor|no|urutan) (.+)$/.exec(t);
  if (!m) return null;
  const n = keAngka(m[2]);
  return n !== null && Number.isInteger(n) && n > 0 ? n : null;
}

/** "tambah dua kopi susu" → {jumlah 2, nama "kopi susu"}; null when it is no add phrase or names nothing. */
export function bacaTambah(teks: string): { jumlah: number; nama: string } | null {
  const p = ratakan(teks);
  const w = p.split(' ');
  if (w.length < 2 || !VERBA_TAMBAH.includes(w[0])) return null;
  const { sisa, angka } = pisahkanAngka(w.slice(1).join(' '));
  const nama = sisa
    .split(' ')
    .filter((x) => x && !KATA_HITUNG.includes(x))
    .join(' ');
  if (!nama) return null;
  return { jumlah: angka !== null && Number.isInteger(angka) && angka > 0 ? angka : 1, nama };
}

function bacaIsi(teks: string, e: ElemenSuara): NilaiElemen | null {
  const w = ratakan(teks).split(' ').filter(Boolean);
  let best = 0;
  let potong = 0;
  for (let i = 1; i < w.length; i++) {
    const s = skorFrasa(w.slice(0, i).join(' '), e.label);
    if (s > 0 && s >= best) {
      best = s;
      potong = i;
    }
  }
  if (!potong) return null;
  const nilai = w.slice(potong);
  while (nilai.length && PENGHUBUNG_ISI.includes(nilai[0])) nilai.shift();
  if (!nilai.length) return null;
  if (e.jenis === 'angka') {
    const n = keAngka(nilai.join(' '));
    return n === null ? null : { elemen: e, arg: String(n), skor: best };
  }
  return { elemen: e, arg: nilai.join(' '), skor: best };
}

export function nilaiElemen(teks: string, elemen: readonly ElemenSuara[]): NilaiElemen[] {
  const p = ratakan(teks);
  if (!p || !elemen.length) return [];
  const dari = (peran: readonly string[]) => elemen.filter((e) => peran.includes(e.peran));
  if (FRASA_TUTUP.includes(p)) {
    const t = elemen.find((e) => e.peran === 'tutup');
    if (t) return [{ elemen: t, skor: 1 }];
  }
  if (FRASA_HAPUS_CARI.includes(p)) return dari(['cari']).map((e) => ({ elemen: e, arg: '', skor: 1 }));
  const cari = pisahVerba(p, VERBA_CARI);
  if (cari) {
    if (!cari.sisa) return [];
    // The words as said (letter case kept), after the verb.
    const asli = (teks ?? '').trim().split(/\s+/).slice(1).join(' ');
    return dari(['cari']).map((e) => ({ elemen: e, arg: asli || cari.sisa, skor: 1 }));
  }
  const urut = bacaUrutan(p);
  if (urut !== null) {
    const o = dari(['opsi'])[urut - 1];
    return o ? [{ elemen: o, skor: 1 }] : [];
  }
  const tambah = bacaTambah(p);
  const produk = dari(['produk']);
  if (tambah && produk.length) return produk.map((e) => ({ elemen: e, arg: String(tambah.jumlah), skor: skorFrasa(tambah.nama, e.label) }));
  const tekan = pisahVerba(p, VERBA_TEKAN);
  if (tekan?.sisa) return dari(PERAN_TEKAN).map((e) => ({ elemen: e, skor: skorBersisa(tekan.sisa, e.label) }));
  const pilih = pisahVerba(p, VERBA_PILIH);
  if (pilih?.sisa) {
    const hasil: NilaiElemen[] = dari(PERAN_PILIH).map((e) => ({ elemen: e, skor: skorBersisa(pilih.sisa, e.label) }));
    for (const e of dari(['pilihan']))
      for (const o of e.opsi ?? [])
        hasil.push({ elemen: e, arg: o, skor: Math.max(skorFrasa(pilih.sisa, o), skorFrasa(pilih.sisa, `${e.label} ${o}`)) });
    return hasil;
  }
  const nyala = pisahVerba(p, VERBA_NYALA);
  const mati = pisahVerba(p, VERBA_MATI);
  const sakelar = nyala?.sisa ? { sisa: nyala.sisa, arg: 'true' } : mati?.sisa ? { sisa: mati.sisa, arg: 'false' } : null;
  if (sakelar) return dari(['sakelar']).map((e) => ({ elemen: e, arg: sakelar.arg, skor: skorFrasa(sakelar.sisa, e.label) }));
  const isi = pisahVerba(p, VERBA_ISI);
  if (isi?.sisa) return dari(['isian']).flatMap((e) => bacaIsi(isi.sisa, e) ?? []);
  const hasil: NilaiElemen[] = [];
  if (/ (jadi|menjadi) /.test(` ${p} `))
    for (const e of dari(['isian'])) {
      const r = bacaIsi(p, e);
      if (r) hasil.push(r);
    }
  for (const e of elemen) if (PERAN_TEKAN.includes(e.peran) && e.peran !== 'produk') hasil.push({ elemen: e, skor: skorBersisa(p, e.label) });
  return hasil;
}

type Kandidat =
  | { jenis: 'aksi'; aksi: AksiLayar; angka: number | null; skor: number }
  | { jenis: 'elemen'; elemen: ElemenSuara; arg?: string; skor: number }
  | { jenis: 'navigasi'; layar: KandidatLayar; skor: number };

function cocokKonteks(k: Kandidat): boolean {
  if (k.jenis === 'aksi') return true;
  if (k.jenis === 'elemen') return k.elemen.peran !== 'isian' || k.elemen.terisi === false;
  return false;
}

/** The tie-break among candidates sorted best first: the best, the only one that fits the context, or none. */
export function pecahSeri<K extends Kandidat>(urut: readonly K[]): (K & { olehKonteks?: boolean }) | null {
  const best = urut[0];
  if (!best || best.skor < AMBANG) return null;
  const rival = urut.filter((k) => k.skor >= AMBANG && best.skor - k.skor < MARGIN_AMBIGU);
  if (rival.length === 1) return best;
  const pas = rival.filter(cocokKonteks);
  return pas.length === 1 ? { ...pas[0], olehKonteks: true } : null;
}

function butuhTerpenuhi(a: AksiLayar, keadaan: Record<string, unknown>): boolean {
  if (!a.butuh) return true;
  const v = keadaan[a.butuh];
  return v === true || (typeof v === 'number' && v > 0);
}

export function cocokkanPerintah(teks: string, konteks: KonteksCocok | readonly KandidatLayar[]): HasilCocok {
  const k: KonteksCocok = Array.isArray(konteks) ? { layar: konteks as readonly KandidatLayar[] } : (konteks as KonteksCocok);
  const keadaan = k.keadaan ?? {};
  const aksi = (k.aksi ?? []).filter((a) => butuhTerpenuhi(a, keadaan));
  const p = ratakan(teks);
  if (!p) return { jenis: 'tidak-dikenal', transkrip: teks, saran: [] };
  if (FRASA_KEMBALI.includes(p)) return { jenis: 'kembali' };

  const tanpaVerba = buangVerba(p);
  const nav: Array<Kandidat & { jenis: 'navigasi' }> =
    tanpaVerba && cariAngka(p) === null && !memintaTulis(p) ? k.layar.map((l) => ({ jenis: 'navigasi', layar: l, skor: skorNavigasi(tanpaVerba, l) })) : [];

  const dipisah = pisahkanAngka(teks);
  const calonAksi: Kandidat[] = aksi.map((a) => {
    if (a.angka) {
      if (dipisah.angka === null) return { jenis: 'aksi', aksi: a, angka: null, skor: 0 };
      return { jenis: 'aksi', aksi: a, angka: dipisah.angka, skor: Math.max(0, ...a.frasa.map((f) => skorFrasa(f, dipisah.sisa))) };
    }
    return { jenis: 'aksi', aksi: a, angka: null, skor: Math.max(0, ...a.frasa.map((f) => skorFrasa(f, p))) };
  });
  const labelLayar = new Set(k.layar.map((l) => kanonik(l.label)));
  const calonElemen: Kandidat[] = nilaiElemen(teks, k.elemen ?? [])
    .filter((n) => !(n.elemen.peran === 'baris' && labelLayar.has(kanonik(n.elemen.label))))
    .map((n) => ({ jenis: 'elemen', elemen: n.elemen, ...(n.arg !== undefined ? { arg: n.arg } : {}), skor: n.skor }));

  // A stable sort keeps actions before elements before screens at equal scores.
  const semua = [...calonAksi, ...calonElemen, ...nav].sort((a, b) => b.skor - a.skor);
  const menang = pecahSeri(semua);
  if (menang) return menang as HasilCocok;

  const saran = adalahPertanyaan(p) ? [] : nav.filter((n) => n.skor > 0).sort((a, b) => b.skor - a.skor).slice(0, 3).map((n) => n.layar);
  const produk = calonElemen
    .filter((c): c is Kandidat & { jenis: 'elemen' } => c.jenis === 'elemen' && c.elemen.peran === 'produk' && c.skor >= AMBANG_SARAN_PRODUK)
    .sort((a, b) => b.skor - a.skor)
    .slice(0, 4)
    .map((c) => ({ elemen: c.elemen, ...(c.arg !== undefined ? { arg: c.arg } : {}) }));
  return { jenis: 'tidak-dikenal', transkrip: teks, saran, ...(produk.length ? { saranProduk: produk } : {}) };
}

export function labelTindakan({ elemen, arg }: { elemen: Pick<ElemenSuara, 'peran' | 'label'>; arg?: string }): string {
  switch (elemen.peran) {
    case 'cari':
      return arg ? `Cari “${arg}”` : 'Hapus pencarian';
    case 'isian':
    case 'pilihan':
      return `${elemen.label}: ${arg ?? ''}`;
    case 'sakelar':
      return `${arg === 'false' ? 'Matikan ' : 'Nyalakan '}${elemen.label}`;
    case 'produk':
      return `${arg && arg !== '1' ? `${arg} × ` : ''}${elemen.label}`;
    default:
      return elemen.label;
  }
}

/** Whether running a match may change what the screen shows (and so the next chain step must wait). */
export function mengubahSusunan(h: HasilCocok): boolean {
  return !(h.jenis === 'elemen' && ['isian', 'pilihan', 'sakelar'].includes(h.elemen.peran));
}
