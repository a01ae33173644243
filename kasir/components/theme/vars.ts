// The colour variables behind the utility classes ("--color-<name>-<step>": "r g b"), per scheme.

const P = {
  slate: { 50: '248 250 252', 100: '241 245 249', 200: '226 232 240', 300: '203 213 225', 400: '148 163 184', 500: '100 116 139', 600: '71 85 105', 700: '51 65 85', 800: '30 41 59', 900: '15 23 42', 950: '2 6 23' },
  emerald: { 50: '236 253 245', 100: '209 250 229', 200: '167 243 208', 300: '110 231 183', 400: '52 211 153', 500: '16 185 129', 600: '5 150 105', 700: '4 120 87', 800: '6 95 70', 900: '6 78 59', 950: '2 44 34' },
  amber: { 50: '255 251 235', 100: '254 243 199', 200: '253 230 138', 300: '252 211 77', 400: '251 191 36', 500: '245 158 11', 600: '217 119 6', 700: '180 83 9', 800: '146 64 14', 900: '120 53 15', 950: '69 26 3' },
  red: { 50: '254 242 242', 100: '254 226 226', 200: '254 202 202', 300: '252 165 165', 400: '248 113 113', 500: '239 68 68', 600: '220 38 38', 700: '185 28 28', 800: '153 27 27', 900: '127 29 29', 950: '69 10 10' },
  blue: { 50: '239 246 255', 100: '219 234 254', 200: '191 219 254', 300: '147 197 253', 400: '96 165 250', 500: '59 130 246', 600: '37 99 235', 700: '29 78 216', 800: '30 64 175', 900: '30 58 138', 950: '23 37 84' },
} as const;
type Keluarga = keyof typeof P;
type Langkah = 50 | 100 | 200 | 300 | 400 | 500 | 600 | 700 | 800 | 900 | 950;

export const LANGKAH = [0, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950] as const;
const PUTIH = '255 255 255';
const c = (k: Keluarga, l: Langkah) => P[k][l];

type Skala = Record<(typeof LANGKAH)[number], string>;
const dariDaftar = (nilai: string[]): Skala => Object.fromEntries(LANGKAH.map((l, i) => [l, nilai[i]])) as Skala;

// Light: slate families start at white; emerald, amber and blue are shifted one step darker.
const abuTerang = () => dariDaftar([PUTIH, ...LANGKAH.slice(1).map((l) => c('slate', l as Langkah))]);
const geser = (k: Keluarga, akhir?: string) =>
  dariDaftar([...LANGKAH.slice(1).map((l) => c(k, l as Langkah)), akhir ?? c(k, 950)]);
// Dark: every family reversed.
const ABU_GELAP = dariDaftar([
  c('slate', 950), c('slate', 900), c('slate', 800), c('slate', 700), c('slate', 600), c('slate', 500),
  c('slate', 400), c('slate', 300), c('slate', 200), c('slate', 100), c('slate', 50), PUTIH,
]);
const LATAR_GELAP = dariDaftar([
  c('slate', 900), c('slate', 800), c('slate', 700), c('slate', 600), c('slate', 500), c('slate', 400),
  c('slate', 300), c('slate', 200), c('slate', 100), c('slate', 50), PUTIH, PUTIH,
]);
const balik = (k: Keluarga, akhir?: string) =>
  dariDaftar([
    c(k, 950), c(k, 900), c(k, 800), c(k, 700), c(k, 600), c(k, 500),
    c(k, 400), c(k, 300), c(k, 200), c(k, 100), c(k, 50), akhir ?? c(k, 50),
  ]);

function rata(nama: Record<string, Skala>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [n, s] of Object.entries(nama)) for (const l of LANGKAH) out[`--color-${n}-${l}`] = s[l];
  return out;
}

export const VARS_TEMA: Record<'light' | 'dark', Record<string, string>> = {
  light: {
    ...rata({
      primary: geser('emerald', '2 30 24'),
      secondary: abuTerang(),
      tertiary: geser('amber'),
      error: dariDaftar(['254 245 245', ...LANGKAH.slice(1).map((l) => c('red', l as Langkah))]),
      success: geser('emerald'),
      warning: geser('amber'),
      info: geser('blue'),
      typography: abuTerang(),
      outline: abuTerang(),
      background: abuTerang(),
    }),
    '--color-background-error': c('red', 50),
    '--color-background-warning': c('amber', 50),
    '--color-background-success': c('emerald', 50),
    '--color-background-muted': c('slate', 50),
    '--color-background-info': c('blue', 50),
    '--color-indicator-primary': c('emerald', 500),
    '--color-indicator-info': c('blue', 500),
    '--color-indicator-error': c('red', 500),
  },
  dark: {
    ...rata({
      primary: dariDaftar([
        c('emerald', 950), c('emerald', 900), c('emerald', 800), c('emerald', 700), c('emerald', 600), c('emerald', 500),
        c('emerald', 500), c('emerald', 400), c('emerald', 300), c('emerald', 200), c('emerald', 100), c('emerald', 50),
      ]),
      secondary: ABU_GELAP,
      tertiary: balik('amber'),
      error: balik('red', '254 245 245'),
      success: balik('emerald'),
      warning: balik('amber'),
      info: balik('blue'),
      typography: ABU_GELAP,
      outline: ABU_GELAP,
      background: LATAR_GELAP,
    }),
    '--color-background-error': '66 30 30',
    '--color-background-warning': '69 46 15',
    '--color-background-success': '20 51 41',
    '--color-background-muted': c('slate', 800),
    '--color-background-info': '23 37 65',
    '--color-indicator-primary': c('emerald', 400),
    '--color-indicator-info': c('blue', 400),
    '--color-indicator-error': c('red', 400),
  },
};

/** Writes a scheme's variables onto an element (the document root by default); answers how many. */
export function pasangVarsTema(skema: 'light' | 'dark', el?: { style: { setProperty(n: string, v: string): void }; classList?: DOMTokenList }): number {
  const target =
    el ?? ((globalThis as { document?: Document }).document?.documentElement as unknown as typeof el | undefined);
  if (!target) return 0;
  let n = 0;
  for (const [k, v] of Object.entries(VARS_TEMA[skema])) {
    if (!k.startsWith('--')) continue;
    target.style.setProperty(k, v);
    n++;
  }
  if (target.classList) {
    if (skema === 'dark') target.classList.add('dark');
    else target.classList.remove('dark');
  }
  return n;
}
