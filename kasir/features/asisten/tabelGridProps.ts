// What both drawings of a Markdown grid (native views, the web's table element) take.
import type { ReactNode } from 'react';
import type { NodeInline } from './markdown';

export interface PropsTabelGrid {
  kepala: NodeInline[][];
  baris: NodeInline[][][];
  kolom: number;
  warna: { text: string; border: string; surfaceAlt: string };
  /** Draws one cell's inline nodes; stable for one answer, so memoised rows are not built again. */
  sel: (nodes: NodeInline[]) => ReactNode;
}
