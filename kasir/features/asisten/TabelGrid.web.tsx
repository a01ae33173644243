// A Markdown table on the web: a real table element with plain cells. A long answer is hundreds of cells, and
// the React Native views' per-element style work was most of its drawing time; rows are memoised, so a
// conversation that grows does not build an earlier table again.
import { Fragment, memo, type CSSProperties, type ReactNode } from 'react';
import { FONTS, gayaTeks } from '@/components/theme';
import type { NodeInline } from './markdown';
import type { PropsTabelGrid } from './tabelGridProps';

const SEL = gayaTeks('badan');
const KEPALA = gayaTeks('badanTegas');
const dasarSel: CSSProperties = { padding: 6, fontSize: 13, lineHeight: `${SEL.lineHeight}px`, textAlign: 'left', verticalAlign: 'top', overflowWrap: 'anywhere', whiteSpace: 'pre-wrap' };

// A cell without links drawn as plain elements; a link needs the app's navigation, so such a cell goes through the
// shared inline drawing (null here).
function selPolos(nodes: NodeInline[], latar: string): ReactNode | null {
  const out: ReactNode[] = [];
  for (let i = 0; i < nodes.length; i++) {
    const n = nodes[i]!;
    if (n.jenis === 'teks') out.push(<Fragment key={i}>{n.teks}</Fragment>);
    else if (n.jenis === 'kode') out.push(<code key={i} style={{ fontFamily: FONTS.mono, fontSize: 13, backgroundColor: latar, borderRadius: 4, padding: '0 3px' }}>{n.teks}</code>);
    else if (n.jenis === 'tautan') return null;
    else {
      const anak = selPolos(n.anak, latar);
      if (anak === null) return null;
      const gaya: CSSProperties = n.jenis === 'tebal' ? { fontFamily: FONTS.bodySemiBold, fontWeight: 'normal' } : n.jenis === 'miring' ? { fontStyle: 'italic' } : { textDecoration: 'line-through' };
      out.push(<span key={i} style={gaya}>{anak}</span>);
    }
  }
  return out;
}

const Baris = memo(function Baris({ r, kepala, kolom, warna, sel }: { r: NodeInline[][]; kepala: boolean } & Omit<PropsTabelGrid, 'kepala' | 'baris'>) {
  const gaya = (j: number): CSSProperties => ({
    ...dasarSel,
    fontFamily: kepala ? KEPALA.fontFamily : SEL.fontFamily,
    fontWeight: 'normal',
    color: warna.text,
    borderTop: kepala ? undefined : `1px solid ${warna.border}`,
    borderLeft: j ? `1px solid ${warna.border}` : undefined,
  });
  const Sel = kepala ? 'th' : 'td';
  return (
    <tr data-testid="md-tabel-baris" style={kepala ? { backgroundColor: warna.surfaceAlt } : undefined}>
      {Array.from({ length: kolom }, (_, j) => (
        <Sel key={j} style={gaya(j)}>
          {selPolos(r[j] ?? [], warna.surfaceAlt) ?? sel(r[j] ?? [])}
        </Sel>
      ))}
    </tr>
  );
});

export const TabelGrid = memo(function TabelGrid({ kepala, baris, kolom, warna, sel }: PropsTabelGrid) {
  return (
    <table
      data-testid="md-tabel"
      style={{ width: '100%', tableLayout: 'fixed', borderCollapse: 'separate', borderSpacing: 0, border: `1px solid ${warna.border}`, borderRadius: 8, overflow: 'hidden', contain: 'content' }}
    >
      <thead>
        <Baris r={kepala} kepala kolom={kolom} warna={warna} sel={sel} />
      </thead>
      <tbody>
        {baris.map((r, i) => (
          <Baris key={i} r={r} kepala={false} kolom={kolom} warna={warna} sel={sel} />
        ))}
      </tbody>
    </table>
  );
});
