// What the catalogue shows: presets filtered by search and kind, credit presets folded into one tile per
// nominal, and the sections scheduled and direct services fall into.
import { formatPrice } from '@/lib/format';
import { JENIS_LAYANAN } from './estimasi';
import { katalogPulsaPerNominal, presetPulsaDari } from './pulsa';
import { presetBerjadwal } from './rute';
import type { PresetLayanan } from './jenis';

export interface Ubin {
  preset: PresetLayanan;
  judul?: string;
  harga?: number;
  /** A credit tile opens the top-up dialog at its nominal. */
  nominalPulsa?: number;
}

export function jenisHadir(presets: readonly PresetLayanan[]): string[] {
  const ada = new Set(presets.filter((p) => p.aktif).map((p) => p.jenis));
  return JENIS_LAYANAN.filter((j) => ada.has(j));
}

// Each keystroke filters the whole catalogue: a preset's lower-cased name is made once per preset, and a tile stays
// the same object while its preset and what it shows are unchanged, so a tile kept in the list is not built again.
const namaKecil = new WeakMap<PresetLayanan, string>();
const ubinPreset = new WeakMap<PresetLayanan, Ubin>();
const ubinNominal = new WeakMap<PresetLayanan, Map<number, Ubin>>();

function cocok(p: PresetLayanan, q: string): boolean {
  if (!q) return true;
  let n = namaKecil.get(p);
  if (n === undefined) namaKecil.set(p, (n = p.nama.toLowerCase()));
  return n.includes(q);
}

function ubinDari(preset: PresetLayanan): Ubin {
  let u = ubinPreset.get(preset);
  if (!u) ubinPreset.set(preset, (u = { preset }));
  return u;
}

function ubinPulsaDari(preset: PresetLayanan, nominal: number, harga: number): Ubin {
  let m = ubinNominal.get(preset);
  if (!m) ubinNominal.set(preset, (m = new Map()));
  const judul = `Pulsa ${formatPrice(nominal)}`;
  const ada = m.get(nominal);
  if (ada && ada.harga === harga) return ada;
  const u: Ubin = { preset, judul, harga, nominalPulsa: nominal };
  m.set(nominal, u);
  return u;
}

export function susunKatalog(presets: readonly PresetLayanan[], cari: string, jenis: string): { berjadwal: Ubin[]; langsung: Ubin[] } {
  const q = cari.trim().toLowerCase();
  const lolos = presets.filter((p) => p.aktif && (jenis === 'all' || p.jenis === jenis) && cocok(p, q));
  const pulsaLolos = lolos.filter((p) => p.jenis === 'PULSA');
  const perId = new Map(pulsaLolos.map((p) => [p.id, p]));
  const pulsa = katalogPulsaPerNominal(pulsaLolos.map(presetPulsaDari));
  const ubinPulsa: Ubin[] = pulsa.map((g) => ubinPulsaDari(perId.get(g.wakil.id)!, g.nominal, g.hargaTerendah));
  const lain = lolos.filter((p) => p.jenis !== 'PULSA');
  const urut = (a: PresetLayanan, b: PresetLayanan) => JENIS_LAYANAN.indexOf(a.jenis as never) - JENIS_LAYANAN.indexOf(b.jenis as never);
  const berjadwal = lain.filter(presetBerjadwal).map(ubinDari);
  const langsung = [...lain.filter((p) => !presetBerjadwal(p)).sort(urut).map(ubinDari)];
  // Credit sits where its kind falls in the display order (after general services).
  const iJasa = langsung.filter((u) => u.preset.jenis === 'JASA').length;
  langsung.splice(iJasa, 0, ...ubinPulsa);
  return { berjadwal, langsung };
}

export const PADDING = 12;
export const JARAK = 10;
/** The narrowest a tile gets before a row holds one fewer. */
const LEBAR_UBIN_MIN = 150;

/** Tiles per row in a list `lebar` px wide: as many of at least 150 px as fit, at least one. */
export function kolomKatalog(lebar: number): number {
  return Math.max(1, Math.floor((lebar - 2 * PADDING + JARAK) / (LEBAR_UBIN_MIN + JARAK)));
}

export type BarisKatalog =
  | { t: 'judul'; kunci: string; judul: string; keterangan: string | null; pertama: boolean }
  | { t: 'ubin'; kunci: string; ubin: Ubin[] };

export const kunciUbin = (u: Ubin) => `${u.preset.id}-${u.nominalPulsa ?? ''}`;
export const kunciBarisKatalog = (b: BarisKatalog) => b.kunci;

/**
 * The catalogue as the rows of a windowed list: a title row per section, then its tiles `kolom` to a row.
 * Scheduled services come first under their own title; with none, the direct services have the plain title.
 */
export function barisKatalog(berjadwal: readonly Ubin[], langsung: readonly Ubin[], kolom: number, menagih: boolean): BarisKatalog[] {
  const k = Math.max(1, kolom);
  const out: BarisKatalog[] = [];
  const bagian = (nama: string, judul: string, keterangan: string | null, ubin: readonly Ubin[]) => {
    if (!ubin.length) return;
    out.push({ t: 'judul', kunci: `judul-${nama}`, judul, keterangan, pertama: out.length === 0 });
    for (let i = 0; i < ubin.length; i += k) {
      const isi = ubin.slice(i, i + k);
      out.push({ t: 'ubin', kunci: `${nama}-${kunciUbin(isi[0]!)}`, ubin: isi });
    }
  };
  bagian(
    'berjadwal',
    'Jasa Berjadwal (Order)',
    menagih
      ? 'Sedang menagih order — ketuk kartu untuk menambah item tanpa jadwal.'
      : 'Ketuk kartu atau "Jadwal" untuk membuat order; "+ Keranjang" untuk item tanpa jadwal.',
    berjadwal,
  );
  bagian(
    'langsung',
    berjadwal.length ? 'Layanan Langsung' : 'Preset Layanan',
    berjadwal.length ? 'Selesai saat itu juga — langsung masuk keranjang.' : null,
    langsung,
  );
  return out;
}
