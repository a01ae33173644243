// The number-typed face of the quantity core for screens, and the checks of editable lines.

import {
  adalahSkalaQty,
  formatQty,
  kaliHarga,
  parseQty,
  QtyGalat,
  qtyPositif,
  toWire,
  type SkalaQty,
} from './inti';

export function skalaAman(v: unknown): SkalaQty {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return adalahSkalaQty(n) ? n : 1;
}

export function totalBaris(harga: number, tersimpan: number, skala: number): number {
  return Number(kaliHarga(Math.trunc(harga), Math.trunc(tersimpan), skala));
}

export function qtyNyata(tersimpan: number, skala: number): number {
  return tersimpan / skala;
}

export function tampilStok(stok: number | null | undefined, skala: number): string {
  const v = typeof stok === 'number' && Number.isFinite(stok) ? Math.trunc(stok) : 0;
  return skala === 1 ? String(v) : formatQty(v, skala);
}

function bacaWire(wire: unknown): bigint | null {
  try {
    return parseQty(wire, 1000);
  } catch (e) {
    if (e instanceof QtyGalat) return null;
    throw e;
  }
}

export function totalDariWire(harga: number, wire: unknown): number {
  const q = bacaWire(wire);
  return q === null ? 0 : Number(kaliHarga(Math.trunc(harga), q, 1000));
}

export function tampilDariWire(wire: unknown): string {
  const q = bacaWire(wire);
  return formatQty(q ?? 0n, 1000, { tanpaRibuan: true });
}

export function angkaDariWire(wire: unknown): number {
  const q = bacaWire(wire);
  return q === null ? 0 : Number(q) / 1000;
}

export function jumlahUntukPayload(tersimpan: number, skala: number): number | string {
  return skala === 1 ? tersimpan : toWire(Math.trunc(tersimpan), skala);
}

export type HasilCekQty = { ok: true; wire: string; tersimpan: number } | { ok: false; pesan: string };

export function cekQty(masukan: unknown, skala: number, opsi: { boleh0?: boolean } = {}): HasilCekQty {
  const v = typeof masukan === 'string' ? masukan.trim() : masukan;
  if (!opsi.boleh0 && !qtyPositif(v)) return { ok: false, pesan: 'Masukkan jumlah yang valid' };
  try {
    const q = parseQty(v === '' ? '0' : v, skala);
    return { ok: true, wire: toWire(q, skala), tersimpan: Number(q) };
  } catch (e) {
    if (e instanceof QtyGalat) return { ok: false, pesan: e.message };
    throw e;
  }
}

export interface BarisQty {
  jumlah: string;
  skala: number;
}

export function jumlahBaris(b: BarisQty): number | string {
  const skala = skalaAman(b.skala);
  const t = (b.jumlah ?? '').trim();
  if (skala === 1) return /^\d+$/.test(t) ? Number(t) : 0;
  const r = cekQty(t, skala, { boleh0: true });
  return r.ok ? r.wire : 0;
}

export function barisQtySah(b: BarisQty, opsi: { boleh0?: boolean } = {}): boolean {
  const t = (b.jumlah ?? '').trim();
  if (t === '') return false;
  const r = cekQty(t, skalaAman(b.skala), { boleh0: true });
  return r.ok && (!!opsi.boleh0 || r.tersimpan > 0);
}

export function qtyNyataBaris(b: BarisQty): number {
  const skala = skalaAman(b.skala);
  const r = cekQty(b.jumlah ?? '', skala, { boleh0: true });
  return r.ok ? r.tersimpan / skala : 0;
}

export function tampilTotalItem(n: number): string {
  const r = Math.round(n * 1000) / 1000;
  return Number.isInteger(r) ? String(r) : String(r).replace('.', ',');
}
