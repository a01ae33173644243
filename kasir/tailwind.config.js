/** @type {import('tailwindcss').Config} */
const LANGKAH = [0, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950];
const NAMA = ['primary', 'secondary', 'tertiary', 'error', 'success', 'warning', 'info', 'typography', 'outline', 'background'];
const warna = (nama) => Object.fromEntries(LANGKAH.map((l) => [l, `rgb(var(--color-${nama}-${l}) / <alpha-value>)`]));
const colors = Object.fromEntries(NAMA.map((n) => [n, warna(n)]));
for (const x of ['error', 'warning', 'success', 'muted', 'info']) colors.background[x] = `rgb(var(--color-background-${x}) / <alpha-value>)`;
colors.indicator = Object.fromEntries(['primary', 'info', 'error'].map((x) => [x, `rgb(var(--color-indicator-${x}) / <alpha-value>)`]));

module.exports = {
  darkMode: 'class',
  content: ['./app/**/*.{ts,tsx}', './components/**/*.{ts,tsx}', './features/**/*.{ts,tsx}', './lib/**/*.tsx'],
  presets: [require('nativewind/preset')],
  theme: { extend: { colors } },
  plugins: [],
  // The transform, ring, shadow and filter defaults go only on the elements that carry those utilities: on every
  // element (and its ::before and ::after) they were some fifty custom properties each, most of a long page's
  // style cost in WebKitGTK.
  experimental: { optimizeUniversalDefaults: true },
};
