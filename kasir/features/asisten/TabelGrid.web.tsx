// A Markdown table on the web: a real table element with plain cells. A long answer is hundreds of cells, and
// the React Native views' per-element style work was most of its drawing time; rows are memoised, so a
// conversation that grows does not build an earlier table again.
import { memo, type CSSProperties } from 'react';
import { gayaTeks } from '@/components/theme';
import type { NodeInline } from './markdown';
import type { PropsTabelGrid } from './tabelGridProps';

const SEL = gayaTeks('badan');
const KEPALA = gayaTeks('badanTegas');
const dasarSel: CSSProperties = { padding: 6, fontSize: 13, lineHeight: `${SEL.lineHeight}px`, textAlign: 'left', verticalAlign: 'top', overflowWrap: 'anywhere', whiteSpace: 'pre-wrap' };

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
          {sel(r[j] ?? [])}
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
