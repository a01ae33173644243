// List state, filters and the list's small rules, shared by the list hook, its sheets and DataList.

import { endOfMonth, endOfYear, startOfMonth, startOfYear, subDays, subMonths } from 'date-fns';
import { canDoAdminAction, canDoPosAction } from '@/lib/akses/cek';
import { formatPrice, rentangSingkat, tanggalLokal, tanggalSingkat } from '@/lib/format';

export type RentangTanggal = { kind: 'date'; start: string; end: string; preset?: string };
export type RentangAngka = { kind: 'number'; min: number | null; max: number | null };
export type NilaiFilter = string | string[] | RentangTanggal | RentangAngka | boolean | null | undefined;

export interface KeadaanDaftar {
  sort: string;
  filter: Record<string, NilaiFilter>;
}

export type JenisFilter = 'select' | 'multi' | 'date-range' | 'number-range';
export interface OpsiFilter {
  value: string;
  label: string;
}
export interface BidangFilter {
  key: string;
  label: string;
  type?: JenisFilter;
  options?: OpsiFilter[];
  unit?: string;
}
export interface OpsiUrut {
  value: string;
  label: string;
}

export interface HalamanDaftar<T> {
  rows: T[];
  total?: number | null;
  hasMore: boolean;
  [lain: string]: unknown;
}

export function filterKosong(v: NilaiFilter): boolean {
  if (v === null || v === undefined || v === '' || v === false || v === 'all') return true;
  if (Array.isArray(v)) return v.length === 0;
  if (typeof v === 'object') {
    if (v.kind === 'date') return !v.start && !v.end;
    if (v.kind === 'number') return v.min === null && v.max === null;
  }
  return false;
}

export function jumlahFilterAktif(filter: Record<string, NilaiFilter>): number {
  return Object.values(filter).filter((v) => !filterKosong(v)).length;
}

export function nilaiFilterSama(a: NilaiFilter, b: NilaiFilter): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

/** The request parameters of a list: the sort when not the default, then every non-empty filter. */
export function paramDaftar(keadaan: KeadaanDaftar, sortDefault?: string): Record<string, string> {
  const p: Record<string, string> = {};
  if (keadaan.sort && keadaan.sort !== sortDefault) p.sort = keadaan.sort;
  for (const [k, v] of Object.entries(keadaan.filter)) {
    if (filterKosong(v)) continue;
    if (Array.isArray(v)) p[k] = v.join(',');
    else if (v && typeof v === 'object' && v.kind === 'date') {
      if (v.start) p.start = v.start;
      if (v.end) p.end = v.end;
    } else if (v && typeof v === 'object' && v.kind === 'number') {
      const K = k.charAt(0).toUpperCase() + k.slice(1);
      if (v.min !== null) p[`min${K}`] = String(v.min);
      if (v.max !== null) p[`max${K}`] = String(v.max);
    } else p[k] = String(v);
  }
  return p;
}

function labelOpsi(bidang: BidangFilter, v: string): string {
  return bidang.options?.find((o) => o.value === v)?.label ?? v;
}

/** The text of an active filter's chip; null for an empty value. */
export function labelFilter(bidang: BidangFilter, v: NilaiFilter): string | null {
  if (filterKosong(v)) return null;
  if (Array.isArray(v)) return `${bidang.label}: ${v.map((x) => labelOpsi(bidang, x)).join(', ')}`;
  if (v && typeof v === 'object' && v.kind === 'date') {
    if (v.preset) return v.preset;
    if (v.start && v.end) return rentangSingkat(v.start, v.end);
    return `${v.start ? tanggalSingkat(v.start) : '…'} s.d. ${v.end ? tanggalSingkat(v.end) : '…'}`;
  }
  if (v && typeof v === 'object' && v.kind === 'number') {
    if (v.min !== null && v.max !== null) return `${bidang.label} ${formatPrice(v.min)}–${formatPrice(v.max)}`;
    if (v.min !== null) return `${bidang.label} ≥ ${formatPrice(v.min)}`;
    return `${bidang.label} ≤ ${formatPrice(v.max as number)}`;
  }
  return `${bidang.label}: ${labelOpsi(bidang, String(v))}`;
}

export interface PresetTanggal {
  label: string;
  start: string;
  end: string;
}

export function presetTanggal(hariIni: Date = new Date()): PresetTanggal[] {
  const t = tanggalLokal;
  const bulanLalu = subMonths(hariIni, 1);
  return [
    { label: 'Hari ini', start: t(hariIni), end: t(hariIni) },
    { label: '7 hari terakhir', start: t(subDays(hariIni, 6)), end: t(hariIni) },
    { label: '30 hari terakhir', start: t(subDays(hariIni, 29)), end: t(hariIni) },
    { label: 'Bulan ini', start: t(startOfMonth(hariIni)), end: t(endOfMonth(hariIni)) },
    { label: 'Bulan lalu', start: t(startOfMonth(bulanLalu)), end: t(endOfMonth(bulanLalu)) },
    { label: 'Tahun ini', start: t(startOfYear(hariIni)), end: t(endOfYear(hariIni)) },
  ];
}

/** The rows of all loaded pages in order, each key once (the first time it shows up). */
export function gabungHalaman<T>(halaman: ReadonlyArray<{ rows: readonly T[] }>, kunci: (r: T, i: number) => string): T[] {
  const dilihat = new Set<string>();
  const hasil: T[] = [];
  for (const h of halaman)
    for (const r of h.rows) {
      const k = kunci(r, hasil.length);
      if (dilihat.has(k)) continue;
      dilihat.add(k);
      hasil.push(r);
    }
  return hasil;
}

/** The count line under a list: none without a total. */
export function ringkasanJumlah(tampil: number, total: number | null | undefined, satuan = 'data'): string | null {
  if (total === null || total === undefined) return null;
  if (tampil >= total) return `${total} ${satuan}`;
  return `Menampilkan ${tampil} dari ${total} ${satuan}`;
}

/** What the footer counts as shown: the whole total once the last page is in, else the loaded rows. */
export function jumlahTampil(dimuat: number, total: number | null | undefined, hasMore: boolean | undefined): number {
  return !hasMore && total !== null && total !== undefined ? total : dimuat;
}

// ---- DataList columns ----

export type PeranKolom = 'title' | 'subtitle' | 'meta' | 'trailing';
export interface KolomDaftar<T> {
  header: string;
  accessorKey?: string;
  cell?: (row: T, i: number) => unknown;
  role?: PeranKolom;
  hideHeader?: boolean;
}

/** Each column's role: its own, the first column the title, the rest meta; a second title, subtitle or trailing is meta. */
export function perankanKolom<T>(kolom: ReadonlyArray<KolomDaftar<T>>): PeranKolom[] {
  const dipakai = new Set<PeranKolom>();
  return kolom.map((k, i) => {
    let r: PeranKolom = k.role ?? (i === 0 ? 'title' : 'meta');
    if (r !== 'meta' && dipakai.has(r)) r = 'meta';
    dipakai.add(r);
    return r;
  });
}

export function isiSel<T>(k: KolomDaftar<T>, row: T, i: number): unknown {
  if (k.cell) return k.cell(row, i);
  if (k.accessorKey) {
    const v = (row as Record<string, unknown>)?.[k.accessorKey];
    return v === null || v === undefined ? '—' : String(v);
  }
  return null;
}

// ---- row actions and retyped confirmations ----

/** Whether a row action shows: POS actions unless the session refuses them, others only when it grants them. */
export function aksiTerlihat(a: { permission?: string; gate?: 'pos' }, actions: Record<string, unknown> | null): boolean {
  if (!a.permission) return true;
  const c = { levels: null, submenus: null, actions: actions as Record<string, boolean> | null };
  return a.gate === 'pos' ? canDoPosAction(c, a.permission) : canDoAdminAction(c, a.permission);
}

/** The retyped text matches when, trimmed and in lower case, it equals the text to retype, which is not empty. */
export function cocokKetikUlang(ketik: string, pembanding: string): boolean {
  const p = pembanding.trim().toLowerCase();
  return p !== '' && ketik.trim().toLowerCase() === p;
}

export interface DaftarBerhalaman<T> {
  rows: T[];
  total: number | null;
  loading: boolean;
  loadingMore: boolean;
  hasMore: boolean;
  loadMore: () => void;
  refetch: () => unknown;
  pesanGalat: string | null;
  error: unknown;
}

/**
 * What a list screen hands its `DataList` as it is: the rows, the paging, and the error with its retry, shown
 * only while nothing is listed (a later page that fails leaves the rows already there).
 */
export function propsDataList<T>(list: DaftarBerhalaman<T>) {
  return {
    data: list.rows,
    loading: list.loading,
    loadingMore: list.loadingMore,
    total: list.total,
    hasMore: list.hasMore,
    onEndReached: list.loadMore,
    error: list.pesanGalat && !list.rows.length ? list.error : undefined,
    onRetry: () => void list.refetch(),
  };
}
