// Width breakpoints and what follows from them: columns, readable width, the assistant panel's room.

export type Breakpoint = 'compact' | 'medium' | 'expanded' | 'luas';

export const MEDIUM_MIN_WIDTH = 600;
export const EXPANDED_MIN_WIDTH = 840;
export const LUAS_MIN_WIDTH = 1440;

export function breakpointForWidth(w: number): Breakpoint {
  if (!Number.isFinite(w) || w < MEDIUM_MIN_WIDTH) return 'compact';
  if (w < EXPANDED_MIN_WIDTH) return 'medium';
  if (w < LUAS_MIN_WIDTH) return 'expanded';
  return 'luas';
}

export interface TataLetak {
  hasCartPanel: boolean;
  productColumns: number;
  cardColumns: number;
  listColumns: number;
  tileColumns: number;
  readableWidth: number | null;
}

const TATA: Record<Breakpoint, TataLetak> = {
  compact: { hasCartPanel: false, productColumns: 2, cardColumns: 2, listColumns: 1, tileColumns: 4, readableWidth: null },
  medium: { hasCartPanel: false, productColumns: 3, cardColumns: 3, listColumns: 2, tileColumns: 6, readableWidth: 640 },
  expanded: { hasCartPanel: true, productColumns: 4, cardColumns: 4, listColumns: 4, tileColumns: 8, readableWidth: 720 },
  luas: { hasCartPanel: true, productColumns: 5, cardColumns: 5, listColumns: 5, tileColumns: 10, readableWidth: 720 },
};

export function layoutForBreakpoint(bp: Breakpoint): TataLetak {
  return TATA[bp];
}

export const LEBAR_DOK_ASISTEN = 352;
export const LEBAR_DOK_ASISTEN_SEMPIT = 320;
export const TINGGI_MIN_LEMBAR = 480;

export type BentukPanelAsisten =
  | { jenis: 'dok'; lebar: number }
  | { jenis: 'lembar'; tinggiSetengah: number; tinggiPenuh: number };

export function bentukPanelAsisten(lebar: number, tinggi: number): BentukPanelAsisten {
  const bp = breakpointForWidth(lebar);
  if (bp === 'expanded' || bp === 'luas') return { jenis: 'dok', lebar: LEBAR_DOK_ASISTEN };
  if (bp === 'medium' && tinggi < TINGGI_MIN_LEMBAR) return { jenis: 'dok', lebar: LEBAR_DOK_ASISTEN_SEMPIT };
  const h = Number.isFinite(tinggi) && tinggi > 0 ? tinggi : 640;
  return { jenis: 'lembar', tinggiSetengah: Math.min(Math.max(288, 0.55 * h), 512), tinggiPenuh: Math.round(0.92 * h) };
}

const URUTAN: Breakpoint[] = ['compact', 'medium', 'expanded', 'luas'];

export function pickByBreakpoint<T>(bp: Breakpoint, nilai: Partial<Record<Breakpoint, T>>): T | undefined {
  for (let i = URUTAN.indexOf(bp); i >= 0; i--) {
    const v = nilai[URUTAN[i]];
    if (v !== undefined) return v;
  }
  return undefined;
}

export function lebarTersedia(lebar: number, { rail = 0, panelDok = 0 }: { rail?: number; panelDok?: number } = {}): number {
  const r = lebar - rail - panelDok;
  return Number.isFinite(r) && r > 0 ? r : 0;
}

export function kolomUbin(
  lebar: number,
  { lebarMin, celah = 8, min = 1, maks = 8 }: { lebarMin: number; celah?: number; min?: number; maks?: number },
): number {
  const n = Math.floor((Math.max(0, lebar) + celah) / (lebarMin + celah));
  return Math.min(maks, Math.max(min, n));
}

/** Everything useLayout answers, for a window and the assistant panel's state. */
export function hitungLayout(lebar: number, tinggi: number, asistenTerbuka: boolean) {
  const panelAsisten = bentukPanelAsisten(lebar, tinggi);
  const dokAsistenAktif = asistenTerbuka && panelAsisten.jenis === 'dok';
  const width = dokAsistenAktif ? lebarTersedia(lebar, { panelDok: (panelAsisten as { lebar: number }).lebar }) : lebar;
  const bp = breakpointForWidth(width);
  return {
    bp,
    width,
    isCompact: bp === 'compact',
    isWide: lebar >= MEDIUM_MIN_WIDTH,
    jendela: { lebar, tinggi },
    panelAsisten,
    dokAsistenAktif,
    ...layoutForBreakpoint(bp),
  };
}
