// Chains of spoken steps, the waits between them, and assistant plans turned into spoken steps.
import { bacaTambah } from './cocok';
import { PEMISAH_RANGKAIAN } from './kata';

export const MAKS_LANGKAH = 5;

const POLA_PEMISAH = new RegExp(`\\s+(?:${PEMISAH_RANGKAIAN.map((p) => p.replace(/ /g, '\\s+')).join('|')})(?=\\s)`, 'i');

export function pecahRangkaian(teks: string): string[] {
  return ` ${(teks ?? '').trim()} `
    .split(POLA_PEMISAH)
    .map((s) => s.trim().replace(/[.,;]+$/, '').trim())
    .filter(Boolean)
    .slice(0, MAKS_LANGKAH);
}

/** On a screen whose product grid shows only after a search, an add phrase first searches its name. */
export function langkahCadangan(teks: string): string | null {
  const t = bacaTambah(teks);
  return t ? `cari ${t.nama}` : null;
}

export interface Jam {
  sekarang: () => number;
  tidur: (ms: number) => Promise<void>;
}

export const jamNyata: Jam = { sekarang: () => Date.now(), tidur: (ms) => new Promise((r) => setTimeout(r, ms)) };

/** Waits until the screen map has changed (when required) and then stayed quiet; false after the limit. */
export async function tungguTenang(
  bacaVersi: () => number,
  jam: Jam = jamNyata,
  o: { wajibBerubah?: boolean; sejakVersi?: number; tenangMs?: number; batasMs?: number; langkahMs?: number } = {},
): Promise<boolean> {
  const { wajibBerubah = true, sejakVersi, tenangMs = 400, batasMs = 3000, langkahMs = 100 } = o;
  const mulai = jam.sekarang();
  let terakhir = bacaVersi();
  let berubahPada: number | null = !wajibBerubah || (sejakVersi !== undefined && sejakVersi !== terakhir) ? mulai : null;
  for (;;) {
    if (jam.sekarang() - mulai >= batasMs) return false;
    await jam.tidur(langkahMs);
    const kini = jam.sekarang();
    const v = bacaVersi();
    if (v !== terakhir) {
      terakhir = v;
      berubahPada = kini;
    } else if (berubahPada !== null && kini - berubahPada >= tenangMs) return true;
    if (kini - mulai >= batasMs) return false;
  }
}

export interface LangkahRencana {
  aksi: string;
  target?: string;
  nilai?: string;
}
export interface Rencana {
  ringkasan: string;
  langkah: LangkahRencana[];
}

export function langkahKeUcapan(l: LangkahRencana): string | null {
  const target = (l.target ?? '').trim();
  const nilai = (l.nilai ?? '').trim();
  switch (l.aksi) {
    case 'tutup':
      return 'tutup';
    case 'kembali':
      return 'kembali';
    case 'isi':
      return target && nilai ? `isi ${target} ${nilai}` : null;
    case 'tambah':
      return target ? `tambah ${/^\d+$/.test(nilai) ? nilai : '1'} ${target}` : null;
    case 'cari':
    case 'tekan':
    case 'pilih':
    case 'nyalakan':
    case 'matikan':
    case 'buka':
      return target ? `${l.aksi} ${target}` : null;
    default:
      return null;
  }
}

export function rencanaKeUcapan(r: Rencana | null | undefined): string[] | null {
  if (!r || !r.langkah?.length) return null;
  const hasil: string[] = [];
  for (const l of r.langkah) {
    const u = langkahKeUcapan(l);
    if (u === null) return null;
    hasil.push(u);
  }
  return hasil;
}
