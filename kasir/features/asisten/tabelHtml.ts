// A Markdown table's rows as one HTML text for the web's table, and how a long table is cut into blocks. Handing
// the browser one string to parse costs a fraction of building every cell as a React element; only cells
// without links can go this way (a link needs the app's navigation), so a table with any link returns null and
// is drawn element by element.
import type { NodeInline } from './markdown';

/** Rows per block of a long table; each block is laid out only when it comes near the window. */
export const BARIS_PER_BLOK = 25;

const GANTI: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export function escHtml(t: string): string {
  return t.replace(/[&<>"']/g, (c) => GANTI[c]!);
}

/** One cell's inline nodes as HTML, or null when a link is among them. */
export function htmlSel(nodes: readonly NodeInline[]): string | null {
  let out = '';
  for (const n of nodes) {
    if (n.jenis === 'teks') out += escHtml(n.teks);
    else if (n.jenis === 'kode') out += `<code>${escHtml(n.teks)}</code>`;
    else if (n.jenis === 'tautan') return null;
    else {
      const anak = htmlSel(n.anak);
      if (anak === null) return null;
      const tag = n.jenis === 'tebal' ? 'b' : n.jenis === 'miring' ? 'i' : 's';
      out += `<${tag}>${anak}</${tag}>`;
    }
  }
  return out;
}

/**
 * Rows as HTML, each with `kolom` cells (missing ones empty), or null when any cell holds a link. Rows and cells
 * carry their roles, since a long table's blocks are tables of their own that only show one table to a reader.
 */
export function htmlBaris(baris: readonly (readonly NodeInline[][])[], kolom: number, kepala = false): string | null {
  const sel = kepala ? 'th' : 'td';
  const peran = kepala ? 'columnheader' : 'cell';
  let out = '';
  for (const r of baris) {
    out += '<tr data-testid="md-tabel-baris" role="row">';
    for (let j = 0; j < kolom; j++) {
      const isi = htmlSel(r[j] ?? []);
      if (isi === null) return null;
      out += `<${sel} role="${peran}">${isi}</${sel}>`;
    }
    out += '</tr>';
  }
  return out;
}

/** The rows cut into blocks of `BARIS_PER_BLOK`; a table that fits one block stays whole. */
export function blokBaris<T>(baris: readonly T[], per = BARIS_PER_BLOK): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < baris.length; i += per) out.push(baris.slice(i, i + per));
  return out.length ? out : [[]];
}
