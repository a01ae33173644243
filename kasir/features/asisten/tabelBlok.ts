// How a long Markdown table is cut into blocks of rows on the web: each block is laid out only when it comes near
// the window, so a long answer costs the style and layout of the rows in view.

/** Rows per block of a long table. */
export const BARIS_PER_BLOK = 25;

/** The rows cut into blocks of `BARIS_PER_BLOK`; a table that fits one block stays whole. */
export function blokBaris<T>(baris: readonly T[], per = BARIS_PER_BLOK): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < baris.length; i += per) out.push(baris.slice(i, i + per));
  return out.length ? out : [[]];
}
