// The history list: the device's queued goods and service sales together with what the server already
// holds, one entry per sale.
import type { BarisLayanan, BarisTransaksi, StatusAntrean } from '@/lib/db';
import { deriveTransactionTotals } from '@/lib/qty';
import { estimateServiceTotal, JENIS_LABEL, type BarisLayananRingkas } from '@/features/layanan/estimasi';

export const AWALAN_SERVER = 'srv:';
export const AWALAN_SERVER_LAYANAN = 'srvl:';

export type SumberRiwayat = 'transaksi' | 'layanan';
export type UrutanRiwayat = 'newest' | 'oldest';

export interface EntriRiwayat {
  id: string;
  sumber: SumberRiwayat;
  title: string;
  subtitle: string | null;
  total: number;
  itemCount: number | null;
  status: StatusAntrean;
  createdAt: string;
  jamDiketahui: boolean;
  error: string | null;
}

/** A goods sale as the server lists it. */
export interface PenjualanServer {
  nota: string;
  transactionId?: string | null;
  tanggal: string;
  kasir?: string | null;
  metode?: string | null;
  total?: number | null;
  jumlahBaris?: number | null;
}

/** A service sale as the server lists it. */
export interface LayananServer {
  id: string;
  nota?: string | null;
  clientId?: string | null;
  nama?: string | null;
  jenis?: string | null;
  kasir?: string | null;
  total?: number | null;
  tanggal: string;
  jumlahBaris?: number | null;
}

function bacaJson(teks: string): any {
  try {
    return JSON.parse(teks);
  } catch {
    return null;
  }
}

const isi = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const angka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
/** A bare "yyyy-MM-dd" means the server holds the day but not the time of day. */
const jamAda = (t: string) => !/^\d{4}-\d{2}-\d{2}$/.test(t);

export function toEntryFromTransaction(row: BarisTransaksi): EntriRiwayat {
  const p = bacaJson(row.data);
  const server = isi(row.server_nota) ? row.server_nota : null;
  return {
    id: row.id,
    sumber: 'transaksi',
    title: server ?? row.nota,
    subtitle: server && server !== row.nota ? `struk: ${row.nota}` : null,
    total: p ? deriveTransactionTotals(p).total : 0,
    itemCount: Array.isArray(p?.items) ? p.items.length : 0,
    status: row.status,
    createdAt: row.created_at,
    jamDiketahui: true,
    error: row.error ?? null,
  };
}

function namaLayanan(lines: BarisLayananRingkas[]): string {
  if (lines.length === 1) return isi(lines[0]!.nama) ? lines[0]!.nama!.trim() : 'Jasa';
  return `${lines.length} layanan`;
}

export function toEntryFromService(row: BarisLayanan): EntriRiwayat {
  const p = bacaJson(row.data);
  const lines: BarisLayananRingkas[] = Array.isArray(p?.items) ? p.items.filter((x: unknown) => typeof x === 'object' && x !== null) : [];
  const server = isi(row.server_nota) ? row.server_nota : null;
  const nama = namaLayanan(lines);
  return {
    id: row.id,
    sumber: 'layanan',
    title: server ?? nama,
    subtitle: server ? nama : null,
    total: estimateServiceTotal(lines),
    itemCount: lines.length,
    status: row.status,
    createdAt: row.created_at,
    jamDiketahui: true,
    error: row.error ?? null,
  };
}

export function toEntryFromServer(s: PenjualanServer): EntriRiwayat {
  return {
    id: AWALAN_SERVER + s.nota,
    sumber: 'transaksi',
    title: s.nota,
    subtitle: [s.kasir, s.metode].filter(isi).join(' · ') || null,
    total: angka(s.total),
    itemCount: typeof s.jumlahBaris === 'number' && Number.isFinite(s.jumlahBaris) ? s.jumlahBaris : null,
    status: 'SYNCED',
    createdAt: s.tanggal,
    jamDiketahui: jamAda(s.tanggal),
    error: null,
  };
}

export function toEntryFromServerLayanan(s: LayananServer): EntriRiwayat {
  const nama = isi(s.nama) ? s.nama.trim() : isi(s.jenis) ? (JENIS_LABEL[s.jenis] ?? s.jenis) : null;
  const sub = isi(s.nota) ? [nama, s.kasir].filter(isi).join(' · ') : isi(s.kasir) ? s.kasir : '';
  return {
    id: AWALAN_SERVER_LAYANAN + s.id,
    sumber: 'layanan',
    title: isi(s.nota) ? s.nota : (nama ?? 'Jasa'),
    subtitle: sub || null,
    total: angka(s.total),
    itemCount: Math.max(1, angka(s.jumlahBaris)),
    status: 'SYNCED',
    createdAt: s.tanggal,
    jamDiketahui: jamAda(s.tanggal),
    error: null,
  };
}

function urutkan(e: EntriRiwayat[], order: UrutanRiwayat): EntriRiwayat[] {
  const w = (x: EntriRiwayat) => {
    const t = Date.parse(x.createdAt);
    return Number.isFinite(t) ? t : 0;
  };
  return e.sort((a, b) => (order === 'oldest' ? w(a) - w(b) : w(b) - w(a)));
}

export function mergeRiwayat(sales: readonly BarisTransaksi[], services: readonly BarisLayanan[], order: UrutanRiwayat = 'newest'): EntriRiwayat[] {
  return urutkan([...sales.map(toEntryFromTransaction), ...services.map(toEntryFromService)], order);
}

/**
 * Server goods sales the device does not hold join the list. The device knows a sale by its local number,
 * its server number, and its queue id (the sale's idempotency key): a sale whose answer was lost is still
 * waiting for its server number, but the server lists it under the same key.
 */
export function gabungServer(
  entries: readonly EntriRiwayat[],
  serverSales: readonly PenjualanServer[],
  localNumbers: ReadonlySet<string>,
  order: UrutanRiwayat = 'newest',
): EntriRiwayat[] {
  const baru = serverSales
    .filter((s) => isi(s?.nota) && !localNumbers.has(s.nota) && !(isi(s.transactionId) && localNumbers.has(s.transactionId)))
    .map(toEntryFromServer);
  return baru.length ? urutkan([...entries, ...baru], order) : [...entries];
}

/**
 * A queued service sale that the server lists under its client id takes the server's number as its
 * title; server service sales the device does not hold join the list.
 */
export function gabungServerLayanan(
  entries: readonly EntriRiwayat[],
  serverServices: readonly LayananServer[],
  localIds: ReadonlySet<string>,
  order: UrutanRiwayat = 'newest',
): EntriRiwayat[] {
  const menurutKlien = new Map<string, LayananServer>();
  for (const s of serverServices) if (isi(s?.clientId)) menurutKlien.set(s.clientId, s);
  const keluar = entries.map((e) => {
    const s = e.sumber === 'layanan' ? menurutKlien.get(e.id) : undefined;
    if (!s || !isi(s.nota) || e.title === s.nota) return e;
    return { ...e, title: s.nota, subtitle: e.subtitle ?? e.title };
  });
  const baru = serverServices
    .filter((s) => s && isi(s.id) && !localIds.has(s.id) && !(isi(s.clientId) && localIds.has(s.clientId)))
    .map(toEntryFromServerLayanan);
  return baru.length ? urutkan([...keluar, ...baru], order) : keluar;
}

export function countDead(entries: readonly EntriRiwayat[]): { total: number; transaksi: number; layanan: number } {
  let transaksi = 0;
  let layanan = 0;
  for (const e of entries)
    if (e.status === 'DEAD') {
      if (e.sumber === 'transaksi') transaksi++;
      else layanan++;
    }
  return { total: transaksi + layanan, transaksi, layanan };
}
