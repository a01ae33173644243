// Brand, palettes and icon tones. Screens take colours only from here (or the utility classes).

export const BRAND = '#059669';
export const BRAND_DEEP = '#064E3B';
export const BRAND_GRADIENT = ['#047857', '#059669', '#0D9488'] as const;
export const HERO_GRADIENT = ['#022C22', '#064E3B', '#065F46'] as const;
export const SURFACE_GRADIENT = ['#ECFDF5', '#F0FDF4', '#FFFFFF'] as const;
export const HERO = { accent: '#A7F3D0', glowA: '#10B981', glowB: '#0D9488', bar: '#6EE7B7', white: '#FFFFFF' } as const;

export const LIGHT = {
  brand: '#059669',
  brandStrong: '#059669',
  brandSoft: '#D1FAE5',
  onBrand: '#FFFFFF',
  bg: '#FFFFFF',
  surface: '#F8FAFC',
  surfaceAlt: '#F1F5F9',
  border: '#E2E8F0',
  text: '#0F172A',
  textMuted: '#64748B',
  textFaint: '#94A3B8',
  iconFaint: '#CBD5E1',
  ikon: '#059669',
  ikonTegas: '#047857',
  ikonRedup: '#34D399',
  ikonLapis: '#34D399',
  success: '#10B981',
  warning: '#F59E0B',
  error: '#EF4444',
  errorStrong: '#B91C1C',
  info: '#3B82F6',
  warnBg: '#FEF3C7',
  warnBorder: '#FCD34D',
  warnText: '#92400E',
  okBg: '#D1FAE5',
  okBorder: '#6EE7B7',
  okText: '#065F46',
  skeleton: '#E2E8F0',
} as const;

export type Palet = { readonly [K in keyof typeof LIGHT]: string };

export const DARK: Palet = {
  brand: '#10B981',
  brandStrong: '#34D399',
  brandSoft: '#064E3B',
  onBrand: '#FFFFFF',
  bg: '#0F172A',
  surface: '#1E293B',
  surfaceAlt: '#334155',
  border: '#334155',
  text: '#F8FAFC',
  textMuted: '#94A3B8',
  textFaint: '#64748B',
  iconFaint: '#475569',
  ikon: '#34D399',
  ikonTegas: '#6EE7B7',
  ikonRedup: '#10B981',
  ikonLapis: '#10B981',
  success: '#34D399',
  warning: '#FBBF24',
  error: '#F87171',
  errorStrong: '#FCA5A5',
  info: '#60A5FA',
  warnBg: '#422006',
  warnBorder: '#92400E',
  warnText: '#FCD34D',
  okBg: '#064E3B',
  okBorder: '#065F46',
  okText: '#6EE7B7',
  skeleton: '#1E293B',
};

export const COLORS: Palet = LIGHT;

export const GARIS_IKON = 2.1;
export const DUOTONE_OPASITAS = 0.4;

/** The second tone of a duotone icon drawn in the given colour. */
export function lapisIkon(p: Palet, warna: string): string {
  const w = warna.toLowerCase();
  return [p.brand, p.ikon, p.ikonTegas, p.ikonRedup].some((x) => x.toLowerCase() === w) ? p.ikonLapis : warna;
}
