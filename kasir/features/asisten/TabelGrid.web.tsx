// A Markdown table on the web: a real table element with plain cells styled by one stylesheet (the theme's
// colours as custom properties on the table). A long answer is hundreds of cells, and their style and layout was
// most of its cost: a table longer than one block is cut into blocks of rows, each a table of its own with the
// same fixed columns, that the browser lays out only near the window (content-visibility), so a 100-row answer
// costs the rows in view. The rows are made once per table, so a conversation that grows does not build an earlier
// table again.
import { memo, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type Ref } from 'react';
import { createPortal } from 'react-dom';
import { FONTS, gayaTeks } from '@/components/theme';
import type { NodeInline } from './markdown';
import type { PropsTabelGrid } from './tabelGridProps';
import { blokBaris } from './tabelBlok';

const SEL = gayaTeks('badan');
const KEPALA = gayaTeks('badanTegas');
const GAYA = `
table.md-tabel{width:100%;table-layout:fixed;border-collapse:separate;border-spacing:0;border:1px solid var(--md-garis);border-radius:8px;overflow:hidden;contain:content}
div.md-tabel{border:1px solid var(--md-garis);border-radius:8px;overflow:hidden;contain:content}
.md-tabel-blok{content-visibility:auto}
.md-tabel-blok>table{width:100%;table-layout:fixed;border-collapse:separate;border-spacing:0}
.md-tabel th,.md-tabel td{padding:6px;font-size:13px;line-height:${SEL.lineHeight}px;text-align:left;vertical-align:top;overflow-wrap:anywhere;white-space:pre-wrap;color:var(--md-teks);font-family:${SEL.fontFamily};font-weight:normal}
.md-tabel th{font-family:${KEPALA.fontFamily};background-color:var(--md-latar)}
.md-tabel td{border-top:1px solid var(--md-garis)}
.md-tabel th+th,.md-tabel td+td{border-left:1px solid var(--md-garis)}
.md-tabel b{font-family:${FONTS.bodySemiBold};font-weight:normal}
.md-tabel code{font-family:${FONTS.mono};font-size:13px;background-color:var(--md-latar);border-radius:4px;padding:0 3px}
`;

let terpasang = false;
function pasangGaya() {
  if (terpasang || typeof document === 'undefined') return;
  terpasang = true;
  const el = document.createElement('style');
  el.setAttribute('data-kovra', 'md-tabel');
  el.textContent = GAYA;
  document.head.appendChild(el);
}

// A cell's inline nodes as plain elements, or false for a cell with a link: a link needs the app's navigation,
// so such a cell is drawn by the shared inline drawing (through a portal into the cell).
function isiPolos(sel: HTMLElement, nodes: NodeInline[]): boolean {
  for (const n of nodes) {
    if (n.jenis === 'teks') sel.append(n.teks);
    else if (n.jenis === 'kode') {
      const e = document.createElement('code');
      e.textContent = n.teks;
      sel.append(e);
    } else if (n.jenis === 'tautan') return false;
    else {
      const e = document.createElement(n.jenis === 'tebal' ? 'b' : n.jenis === 'miring' ? 'i' : 's');
      if (!isiPolos(e, n.anak)) return false;
      sel.append(e);
    }
  }
  return true;
}

interface SelTautan {
  el: HTMLElement;
  nodes: NodeInline[];
}

function baris(r: NodeInline[][], kepala: boolean, kolom: number, tautan: SelTautan[]): HTMLTableRowElement {
  const tr = document.createElement('tr');
  tr.setAttribute('data-testid', 'md-tabel-baris');
  tr.setAttribute('role', 'row');
  for (let j = 0; j < kolom; j++) {
    const sel = document.createElement(kepala ? 'th' : 'td');
    sel.setAttribute('role', kepala ? 'columnheader' : 'cell');
    const nodes = r[j] ?? [];
    if (!isiPolos(sel, nodes)) {
      sel.textContent = '';
      tautan.push({ el: sel, nodes });
    }
    tr.append(sel);
  }
  return tr;
}

/** The head (in the first block only) and some rows, into a table element. */
function isiTabel(tabel: HTMLElement, kepala: NodeInline[][] | undefined, rows: NodeInline[][][], kolom: number, tautan: SelTautan[]) {
  if (kepala) {
    const thead = document.createElement('thead');
    thead.append(baris(kepala, true, kolom, tautan));
    tabel.append(thead);
  }
  const tbody = document.createElement('tbody');
  for (const r of rows) tbody.append(baris(r, false, kolom, tautan));
  tabel.append(tbody);
}

// A block's height before the browser has laid it out: one line of text per row, its padding and its line.
const TINGGI_BARIS = SEL.lineHeight + 13;

// The rows are plain elements made once per table, outside React: a 100-row answer is some 700 elements, and
// React with its style resolution took several times what the browser needs to make them. The outer element is
// React's (its theme colours follow the theme); its content is rebuilt only when the table's rows change.
export const TabelGrid = memo(function TabelGrid({ kepala, baris: rows, kolom, warna, sel }: PropsTabelGrid) {
  pasangGaya();
  const gaya = { '--md-garis': warna.border, '--md-teks': warna.text, '--md-latar': warna.surfaceAlt } as CSSProperties;
  const blok = useMemo(() => blokBaris(rows), [rows]);
  const akar = useRef<HTMLElement | null>(null);
  const [tautan, setTautan] = useState<SelTautan[]>([]);
  useLayoutEffect(() => {
    const el = akar.current;
    if (!el) return;
    const isiTautan: SelTautan[] = [];
    el.textContent = '';
    // The blocks after the first wait one frame out of the layout: the answer shows with its first rows in the
    // frame it arrives in (the blocks below are off the window then), and the rest is styled in the next.
    const tunggu: HTMLElement[] = [];
    if (blok.length === 1) isiTabel(el, kepala, rows, kolom, isiTautan);
    else
      blok.forEach((b, i) => {
        const wadah = document.createElement('div');
        wadah.className = 'md-tabel-blok';
        wadah.style.containIntrinsicSize = `auto ${(b.length + (i ? 0 : 1)) * TINGGI_BARIS}px`;
        if (i) {
          wadah.style.display = 'none';
          tunggu.push(wadah);
        }
        const t = document.createElement('table');
        t.setAttribute('role', 'presentation');
        isiTabel(t, i ? undefined : kepala, b, kolom, isiTautan);
        wadah.append(t);
        el.append(wadah);
      });
    setTautan((lama) => (lama.length || isiTautan.length ? isiTautan : lama));
    if (!tunggu.length) return;
    const f = requestAnimationFrame(() => tunggu.forEach((w) => w.style.removeProperty('display')));
    return () => {
      cancelAnimationFrame(f);
      tunggu.forEach((w) => w.style.removeProperty('display'));
    };
  }, [blok, kepala, rows, kolom]);
  const portal = tautan.map((t, i) => createPortal(sel(t.nodes), t.el, String(i)));
  if (blok.length === 1)
    return (
      <table ref={akar as Ref<HTMLTableElement>} data-testid="md-tabel" className="md-tabel" style={gaya}>
        {portal}
      </table>
    );
  return (
    <div ref={akar as Ref<HTMLDivElement>} data-testid="md-tabel" className="md-tabel" role="table" style={gaya}>
      {portal}
    </div>
  );
});
