// A Markdown table on the web: a real table element with plain cells styled by one stylesheet (the theme's
// colours as custom properties on the table). A long answer is hundreds of cells, and their style and layout was
// most of its cost: a table longer than one block is cut into blocks of rows, each a table of its own with the
// same fixed columns, that the browser lays out only near the window (content-visibility), so a 100-row answer
// costs the rows in view. Rows drawn as elements are memoised, so a conversation that grows does not build an earlier
// table again.
import { Fragment, memo, useMemo, type CSSProperties, type ReactNode } from 'react';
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

// A cell without links drawn as plain elements; a link needs the app's navigation, so such a cell goes through the
// shared inline drawing (null here).
function selPolos(nodes: NodeInline[]): ReactNode | null {
  const out: ReactNode[] = [];
  for (let i = 0; i < nodes.length; i++) {
    const n = nodes[i]!;
    if (n.jenis === 'teks') out.push(<Fragment key={i}>{n.teks}</Fragment>);
    else if (n.jenis === 'kode') out.push(<code key={i}>{n.teks}</code>);
    else if (n.jenis === 'tautan') return null;
    else {
      const anak = selPolos(n.anak);
      if (anak === null) return null;
      out.push(n.jenis === 'tebal' ? <b key={i}>{anak}</b> : n.jenis === 'miring' ? <i key={i}>{anak}</i> : <s key={i}>{anak}</s>);
    }
  }
  return out;
}

const Baris = memo(function Baris({ r, kepala, kolom, sel }: { r: NodeInline[][]; kepala: boolean } & Pick<PropsTabelGrid, 'kolom' | 'sel'>) {
  const Sel = kepala ? 'th' : 'td';
  return (
    <tr data-testid="md-tabel-baris" role="row">
      {Array.from({ length: kolom }, (_, j) => (
        <Sel key={j} role={kepala ? 'columnheader' : 'cell'}>
          {selPolos(r[j] ?? []) ?? sel(r[j] ?? [])}
        </Sel>
      ))}
    </tr>
  );
});

// A block's height before the browser has laid it out: one line of text per row, its padding and its line.
const TINGGI_BARIS = SEL.lineHeight + 13;

/** The head (in the first block only) and some rows. */
function Isi({ kepala, baris, kolom, sel }: { kepala?: NodeInline[][]; baris: NodeInline[][][] } & Pick<PropsTabelGrid, 'kolom' | 'sel'>) {
  return (
    <>
      {kepala ? (
        <thead>
          <Baris r={kepala} kepala kolom={kolom} sel={sel} />
        </thead>
      ) : null}
      <tbody>
        {baris.map((r, i) => (
          <Baris key={i} r={r} kepala={false} kolom={kolom} sel={sel} />
        ))}
      </tbody>
    </>
  );
}

export const TabelGrid = memo(function TabelGrid({ kepala, baris, kolom, warna, sel }: PropsTabelGrid) {
  pasangGaya();
  const gaya = { '--md-garis': warna.border, '--md-teks': warna.text, '--md-latar': warna.surfaceAlt } as CSSProperties;
  const blok = useMemo(() => blokBaris(baris), [baris]);
  if (blok.length === 1)
    return (
      <table data-testid="md-tabel" className="md-tabel" style={gaya}>
        <Isi kepala={kepala} baris={baris} kolom={kolom} sel={sel} />
      </table>
    );
  return (
    <div data-testid="md-tabel" className="md-tabel" role="table" style={gaya}>
      {blok.map((b, i) => (
        <div key={i} className="md-tabel-blok" style={{ containIntrinsicSize: `auto ${(b.length + (i ? 0 : 1)) * TINGGI_BARIS}px` }}>
          <table role="presentation">
            <Isi kepala={i ? undefined : kepala} baris={b} kolom={kolom} sel={sel} />
          </table>
        </div>
      ))}
    </div>
  );
});
