// The kit's small rules, kept apart from the components so they are tested on their own.

import { formatCurrency } from '@/lib/format';
import { EXPANDED_MIN_WIDTH } from '@/components/layout/tata';

const WARNA_TEMA =
  'white|black|transparent|current|typography|primary|secondary|tertiary|error|success|warning|info|outline|background|indicator';

const JENIS_KELAS: Array<[string, RegExp]> = [
  ['padding', /^p-(\d|px|\[)/],
  ['latar', new RegExp(`^bg-(${WARNA_TEMA})(-|$)`)],
  ['tepi', new RegExp(`^border-(${WARNA_TEMA})(-|$)`)],
  ['sudut', /^rounded(-(none|sm|md|lg|xl|2xl|3xl|full|\[[^\]]*\]))?$/],
  ['teks', new RegExp(`^text-(${WARNA_TEMA})(-|$)`)],
];

function jenisKelas(k: string): string | null {
  for (const [j, r] of JENIS_KELAS) if (r.test(k)) return j;
  return null;
}

/** Base classes with every one dropped that the caller replaces by a class of the same kind. */
export function lepasBawaan(bawaan: string, pemanggil?: string | null): string {
  const milik = (pemanggil ?? '').split(/\s+/).filter(Boolean);
  const diganti = new Set(milik.map(jenisKelas).filter((j): j is string => j !== null));
  const sisa = bawaan.split(/\s+/).filter((k) => k && !diganti.has(jenisKelas(k) ?? ''));
  return [...sisa, ...milik].join(' ');
}

/** A header button's short text: " baru" at the end is dropped; an explicit text wins. */
export function teksTombolKop(label: string, teks?: string): string {
  return teks ?? label.replace(/\s+baru\s*$/i, '');
}

/** The money text: "-" before a negative amount, "+" before a non-negative one when asked. */
export function teksUang(nilai: number | string, tanda = false): string {
  const n = typeof nilai === 'number' ? nilai : Number(nilai);
  if (!Number.isFinite(n)) return formatCurrency(0);
  if (n < 0) return `-${formatCurrency(-n)}`;
  return `${tanda ? '+' : ''}${formatCurrency(n)}`;
}

// ---- screen entrance ----

/**
 * As long as the kit's other entrances (a sheet's fade): a screen change never keeps the cashier waiting. From the
 * desktop width on (`EXPANDED_MIN_WIDTH`) a screen appears at once, without sliding.
 */
export const DURASI_SLIDE_MS = 220;

/** Whether a screen's entrance slides at this window width (not on the desktop). */
export function masukBergeser(lebarJendela: number): boolean {
  return lebarJendela < EXPANDED_MIN_WIDTH;
}
export type Arah = 'maju' | 'mundur';
let mundur = false;

/** The next entrance slides in from the left: the user went back. */
export function tandaiMundur() {
  mundur = true;
}

/** The direction of this entrance; reading it resets it. */
export function ambilArah(): Arah {
  const a: Arah = mundur ? 'mundur' : 'maju';
  mundur = false;
  return a;
}

export function hitungGeser(lebarJendela: number, arah: Arah): number {
  const g = 0.35 * Math.min(lebarJendela, 480);
  return arah === 'maju' ? g : -g;
}

/** Ease-out cubic. */
export function easeOutCubic(t: number): number {
  return 1 - Math.pow(1 - t, 3);
}

export const JARAK_UJUNG_GULIR = 480;
export function dekatUjungGulir(
  e: { layoutMeasurement: { height: number }; contentOffset: { y: number }; contentSize: { height: number } },
  jarak = JARAK_UJUNG_GULIR,
): boolean {
  return e.layoutMeasurement.height + e.contentOffset.y >= e.contentSize.height - jarak;
}

// ---- tiles ----

/** Tiles in rows of min(count, 4) wide or min(count, 2) narrow; a short last row is filled with empty cells. */
export function barisUbin<T>(ubin: readonly T[], lebar: boolean): Array<Array<T | null>> {
  const n = Math.max(1, Math.min(ubin.length, lebar ? 4 : 2));
  const baris: Array<Array<T | null>> = [];
  for (let i = 0; i < ubin.length; i += n) {
    const b: Array<T | null> = ubin.slice(i, i + n);
    while (b.length < n) b.push(null);
    baris.push(b);
  }
  return baris;
}

// ---- bottom sheet drag ----

export const AMBANG_SERET_PX = 90;
export const AMBANG_LAJU_PX_S = 800;
/** Whether a released drag closes the sheet. */
export function seretMenutup(geser: number, laju: number): boolean {
  return geser > AMBANG_SERET_PX || laju > AMBANG_LAJU_PX_S;
}

// ---- web-only accessibility props the native typings do not list ----

/** ARIA roles that react-native-web renders but the native typings lack (listbox, option lists). */
export function peranWeb(role: string): object {
  return { role };
}
/** Plain data attributes on the rendered element. */
export function dataWeb(data: Record<string, string>): object {
  return { dataSet: data };
}
/** Whether the pointer is over a pressable (react-native-web passes it to the style function). */
export function dilayangi(s: unknown): boolean {
  return Boolean((s as { hovered?: boolean }).hovered);
}
