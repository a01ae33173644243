// A sale read back from the server, as a record the receipt and totals code reads like a queued payload.
import type { BarisAntrean, StatusAntrean } from '@/lib/db';

const teks = (v: unknown) => (typeof v === 'string' && v.trim() !== '' ? v : null);
const angka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export function recordDariServer(d: any): {
  payload: Record<string, any>;
  nota: string;
  notaServer: string | null;
  status: StatusAntrean;
  error: string | null;
  waktu: string;
  jamDiketahui: boolean;
  kasir: string | null;
} {
  const items = (Array.isArray(d?.items) ? d.items : []).filter((x: unknown) => typeof x === 'object' && x !== null);
  const waktu = teks(d?.tanggal) ?? '';
  return {
    payload: {
      items: items.map((it: any) => ({
        kode: it.kode,
        nama: it.nama,
        harga: angka(it.harga),
        jumlah: it.jumlah ?? 0,
        diskon_persen: angka(it.diskon_persen),
        diskon_harga: angka(it.diskon_harga),
        ...(teks(it.catatan) ? { catatan: it.catatan } : {}),
        ...(teks(it.unit_name) ? { unit_name: it.unit_name } : {}),
      })),
      jenisOrder: d?.jenisOrder ?? null,
      mejaLabel: d?.mejaLabel ?? null,
      paymentMethod: teks(d?.paymentMethod) ?? '',
      paymentAmount: angka(d?.paymentAmount),
      discountNominal: angka(d?.discountNominal),
      taxNominal: angka(d?.taxNominal),
      biaya: angka(d?.biaya),
      ...(teks(d?.biayaNama) ? { biayaNama: d.biayaNama } : {}),
      pembulatan: angka(d?.pembulatan),
      note: typeof d?.note === 'string' ? d.note : '',
    },
    nota: String(d?.nota ?? ''),
    notaServer: null,
    status: 'SYNCED',
    error: null,
    waktu,
    jamDiketahui: !/^\d{4}-\d{2}-\d{2}$/.test(waktu),
    kasir: teks(d?.kasir),
  };
}

/**
 * How a detail screen reads its record: an id with the server's prefix from the server (whose 404 reads as no
 * record), any other id from the device's queue, its payload read as JSON (a broken one as an empty object).
 */
export interface SumberRekaman<R, B extends BarisAntrean> {
  awalan: string;
  server: (idServer: string) => Promise<unknown>;
  dariServer: (d: any) => R;
  lokal: (id: string) => Promise<B | null> | B | null;
  dariLokal: (row: B, payload: Record<string, any>) => R;
}

export async function bacaRekaman<R, B extends BarisAntrean>(id: string, s: SumberRekaman<R, B>): Promise<R | null> {
  if (id.startsWith(s.awalan)) {
    const d = await s.server(id.slice(s.awalan.length)).catch((e: { status?: number }) => {
      if (e?.status === 404) return null;
      throw e;
    });
    return d ? s.dariServer(d) : null;
  }
  const row = await s.lokal(id);
  if (!row) return null;
  let payload: Record<string, any> = {};
  try {
    const v: unknown = JSON.parse(row.data);
    if (typeof v === 'object' && v !== null) payload = v as Record<string, any>;
  } catch {
    /* a broken payload shows as a sale without lines */
  }
  return s.dariLokal(row, payload);
}
