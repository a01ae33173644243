// Type: two families (Rubik for text, JetBrains Mono for money and codes) and the named text roles.

export const FONTS = {
  displayBold: 'Rubik_700Bold',
  displayExtraBold: 'Rubik_800ExtraBold',
  body: 'Rubik_400Regular',
  bodyMedium: 'Rubik_500Medium',
  bodySemiBold: 'Rubik_600SemiBold',
  bodyBold: 'Rubik_700Bold',
  mono: 'JetBrainsMono_500Medium',
  monoSemiBold: 'JetBrainsMono_600SemiBold',
  monoBold: 'JetBrainsMono_700Bold',
} as const;
export type KunciFont = keyof typeof FONTS;

export interface PeranTeks {
  ukuran: number;
  baris: number;
  font: KunciFont;
  kelasWarna: string;
  kapital?: boolean;
  jarak?: number;
}

const r = (ukuran: number, baris: number, font: KunciFont, kelasWarna: string, kapital?: boolean, jarak?: number): PeranTeks =>
  kapital ? { ukuran, baris, font, kelasWarna, kapital, jarak } : { ukuran, baris, font, kelasWarna };

export const TEKS = {
  judulLayar: r(22, 30, 'displayExtraBold', 'text-white'),
  judulLayarRingkas: r(18, 24, 'displayExtraBold', 'text-white'),
  hero: r(26, 32, 'displayExtraBold', 'text-white'),
  judulBagian: r(17, 24, 'displayBold', 'text-typography-900'),
  judulKartu: r(15, 21, 'bodySemiBold', 'text-typography-900'),
  badan: r(14, 20, 'body', 'text-typography-800'),
  badanTegas: r(14, 20, 'bodySemiBold', 'text-typography-900'),
  sekunder: r(13, 18, 'body', 'text-typography-600'),
  redup: r(12, 16, 'body', 'text-typography-400'),
  mungil: r(11, 14, 'body', 'text-typography-400'),
  nilaiRingkas: r(13, 18, 'bodySemiBold', 'text-typography-900'),
  labelBagian: r(13, 18, 'bodyBold', 'text-typography-500', true, 0.6),
  labelMungil: r(11, 14, 'bodyMedium', 'text-typography-400', true, 0.4),
  labelIsian: r(12, 16, 'bodyBold', 'text-typography-500', true, 0.6),
  lencana: r(10, 12, 'bodyBold', 'text-white'),
  tombol: r(15, 20, 'bodyBold', 'text-typography-900'),
  tombolKecil: r(13, 18, 'bodyBold', 'text-typography-900'),
  uangKecil: r(12, 16, 'mono', 'text-typography-600'),
  uang: r(14, 20, 'monoSemiBold', 'text-typography-900'),
  uangTegas: r(15, 20, 'monoBold', 'text-typography-900'),
  uangTotal: r(17, 24, 'monoBold', 'text-typography-900'),
  uangBesar: r(22, 28, 'monoBold', 'text-typography-900'),
  uangHero: r(30, 38, 'monoBold', 'text-typography-900'),
  kodeBesar: r(17, 24, 'monoBold', 'text-typography-900'),
  kode: r(13, 18, 'mono', 'text-typography-700'),
  kodeMungil: r(11, 14, 'mono', 'text-typography-400'),
} as const satisfies Record<string, PeranTeks>;
export type NamaPeran = keyof typeof TEKS;

export function peranTeks(peran: NamaPeran): PeranTeks {
  return TEKS[peran];
}

export function gayaTeks(peran: NamaPeran): { fontSize: number; lineHeight: number; fontFamily: string; letterSpacing?: number } {
  const p: PeranTeks = TEKS[peran];
  const g: { fontSize: number; lineHeight: number; fontFamily: string; letterSpacing?: number } = {
    fontSize: p.ukuran,
    lineHeight: p.baris,
    fontFamily: FONTS[p.font],
  };
  if (p.jarak !== undefined) g.letterSpacing = p.jarak;
  return g;
}

const NAMA_WARNA_TEMA =
  'white|black|transparent|current|typography|primary|secondary|tertiary|error|success|warning|info|outline|background|indicator';
const KELAS_WARNA_TEKS = new RegExp(`(^|\\s)(?:[a-z-]+:)*text-(?:${NAMA_WARNA_TEMA})(?:-\\d+)?(?:\\/\\d+)?(?=\\s|$)`);

/** The role's colour class (unless the extra classes bring their own text colour) and capitals. */
export function kelasTeks(peran: NamaPeran, tambahan = ''): string {
  const p: PeranTeks = TEKS[peran];
  const kelas: string[] = [];
  if (!KELAS_WARNA_TEKS.test(tambahan)) kelas.push(p.kelasWarna);
  if (p.kapital) kelas.push('uppercase');
  if (tambahan.trim()) kelas.push(tambahan.trim());
  return kelas.join(' ');
}

/** Money is always set in the monospaced family so digits line up. */
export function adalahPeranUang(peran: NamaPeran): boolean {
  return peran.startsWith('uang');
}
