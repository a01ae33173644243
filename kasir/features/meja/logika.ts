// Shared rules of table service: board tiles, seated time, bill layout, what can be voided or chosen for a
// part, line splits and the equal-split calculator. Every amount the guest pays is the server's; these only
// arrange and choose.
import { adalahApiError } from '@/lib/api/errors';

export const INTERVAL_MEJA_MS = 5_000;
export const SEGAR_MEJA_MS = 2_000;
export const KUNCI_PAPAN = ['meja-papan'] as const;
export const kunciBill = (id: string) => ['meja-bill', id] as const;

export type StatusPesanan = 'BUKA' | 'DITAGIH' | 'BATAL' | string;
export type StatusItem = 'DRAFT' | 'DIKIRIM' | 'SIAP' | 'BATAL' | string;

export interface RingkasPesanan {
  id: string;
  kode: string;
  label: string | null;
  status: StatusPesanan;
  jumlahDraft: number;
  pax: number | null;
  dibukaPada: string;
  subtotal: number | string;
}

export interface MejaPapan {
  id: string;
  kode: string;
  areaId: string | null;
  pesanan: RingkasPesanan | null;
}

export interface Papan {
  berubah: boolean;
  versi: number;
  area: { id: string; nama: string }[];
  meja: MejaPapan[];
  tanpaMeja: RingkasPesanan[];
}

/** The board to hold after a poll: an unchanged answer keeps the held object, so nothing that reads it re-renders. */
export function papanBaru(held: Papan | undefined, jawab: Papan): Papan {
  return held && !jawab.berubah ? held : jawab;
}

export interface PesananBill {
  id: string;
  kode: string;
  status: StatusPesanan;
  versi: number;
  jenis: 'DINE_IN' | 'TAKEAWAY' | string;
  mejaId?: string | null;
  mejaKode: string | null;
  label: string | null;
  pax: number | null;
  dibukaPada: string;
  subtotal: number | string;
  batalAlasan: string | null;
}

export interface ItemBill {
  id: string;
  kode?: string;
  nama: string;
  satuan: string | null;
  qty: number;
  harga: number | string;
  catatan: string | null;
  status: StatusItem;
  kirimId: string | null;
  nota: string | null;
  indukItemId: string | null;
  batalAlasan: string | null;
  batalSetelahKirim: boolean;
  batalKirimId: string | null;
}

export interface RondeBill {
  id: string;
  nomor: number;
  jenis: 'KIRIM' | 'VOID' | string;
  dikirimPada: string;
  dikirimOleh: string | null;
  antreCetak: boolean;
  dicetakPada: string | null;
}

export interface Bill {
  pesanan: PesananBill;
  items: ItemBill[];
  ronde: RondeBill[];
}

export interface PreBill {
  subtotal: number;
  serviceChargePersen: number;
  biaya: number;
  pajakPersen: number;
  pajak: number;
  pembulatan: number;
  total: number;
  adaDraft: boolean;
  sebagian: boolean;
  itemIds: string[];
  versi?: number;
  baris: { kode: string; nama: string; satuan: string | null; qty: number; harga: number; jumlah: number; catatan: string | null }[];
}

/** Money as an integer: numbers truncated, integer texts read; anything else 0. */
export function rupiah(v: unknown): number {
  if (typeof v === 'number') return Number.isFinite(v) ? Math.trunc(v) : 0;
  if (typeof v === 'string' && /^\s*-?\d+\s*$/.test(v)) return Number.parseInt(v, 10);
  return 0;
}

/** qty × price over the lines not cancelled, exact in BigInt. */
export function subtotalItem(lines: readonly Pick<ItemBill, 'qty' | 'harga' | 'status'>[]): number {
  let s = 0n;
  for (const l of lines) if (l.status !== 'BATAL') s += BigInt(Math.trunc(Number(l.qty) || 0)) * BigInt(rupiah(l.harga));
  return Number(s);
}

export type StatusUbin = 'KOSONG' | 'DITAGIH' | 'BELUM_DIKIRIM' | 'TERISI';
export const LABEL_STATUS_UBIN: Record<StatusUbin, string> = {
  KOSONG: 'Kosong',
  DITAGIH: 'Ditagih',
  BELUM_DIKIRIM: 'Belum dikirim',
  TERISI: 'Terisi',
};

export function statusUbin(p: Pick<RingkasPesanan, 'status' | 'jumlahDraft'> | null | undefined): StatusUbin {
  if (!p) return 'KOSONG';
  if (p.status === 'DITAGIH') return 'DITAGIH';
  if ((Number(p.jumlahDraft) || 0) > 0) return 'BELUM_DIKIRIM';
  return 'TERISI';
}

export function lamaDuduk(openedAt: unknown, now: number | Date): string {
  const t = typeof openedAt === 'string' || typeof openedAt === 'number' ? new Date(openedAt).getTime() : NaN;
  const n = typeof now === 'number' ? now : now.getTime();
  if (!Number.isFinite(t) || !Number.isFinite(n)) return '';
  const m = Math.max(0, Math.floor((n - t) / 60_000));
  if (m < 60) return `${m} mnt`;
  const h = Math.floor(m / 60);
  return m % 60 === 0 ? `${h} j` : `${h} j ${m % 60} mnt`;
}

export interface SusunanBill {
  draft: ItemBill[];
  batal: ItemBill[];
  lain: ItemBill[];
  ronde: { ronde: RondeBill; items: ItemBill[] }[];
}

export function susunBill(bill: Pick<Bill, 'items' | 'ronde'>): SusunanBill {
  const draft = bill.items.filter((i) => i.status === 'DRAFT');
  const batal = bill.items.filter((i) => i.status === 'BATAL');
  const lain = bill.items.filter((i) => i.status !== 'DRAFT' && i.status !== 'BATAL');
  const ronde = bill.ronde
    .filter((r) => r.jenis === 'KIRIM')
    .sort((a, b) => a.nomor - b.nomor)
    .map((r) => ({ ronde: r, items: lain.filter((i) => i.kirimId === r.id) }))
    .filter((r) => r.items.length > 0);
  return { draft, batal, lain, ronde };
}

/** Lines a long bill draws in its first frame: more than the tallest window holds (about 25 at 1,000 px). */
export const BARIS_BERTAHAP = 30;
/** Lines drawn in each frame after that: few enough frames to finish soon, each short enough not to hold a press. */
export const BARIS_LANGKAH = 45;

/**
 * The bill's first `batas` lines in screen order (drafts, then each round's, then the cancelled ones); every
 * round keeps its card. `lain` stays whole: it is the bill's figures, not what is drawn.
 */
export function potongSusunan(s: SusunanBill, batas: number): SusunanBill {
  if (s.draft.length + s.lain.length + s.batal.length <= batas) return s;
  let sisa = batas;
  const ambil = (xs: ItemBill[]) => {
    const n = Math.max(0, Math.min(xs.length, sisa));
    sisa -= n;
    return n === xs.length ? xs : xs.slice(0, n);
  };
  const draft = ambil(s.draft);
  const ronde = s.ronde.map((r) => {
    const items = ambil(r.items);
    return items === r.items ? r : { ronde: r.ronde, items };
  });
  return { draft, ronde, batal: ambil(s.batal), lain: s.lain };
}

export const bisaDiVoid = (i: Pick<ItemBill, 'status'>) => i.status === 'DIKIRIM' || i.status === 'SIAP';

const KODE_MUAT_ULANG = new Set(['KONFLIK_VERSI', 'STATUS', 'TIDAK_DITEMUKAN']);
export function galatPerluMuatUlang(e: unknown): boolean {
  return adalahApiError(e) && !!e.code && KODE_MUAT_ULANG.has(e.code);
}

// ---- split and charge ----

export const BAGI_RATA_MIN = 2;
export const BAGI_RATA_MAKS = 50;

export const itemTerbuka = (i: Pick<ItemBill, 'status' | 'nota'>) => i.status !== 'BATAL' && !i.nota;

export function alasanTakBisaDipilih(i: Pick<ItemBill, 'status'>): string | null {
  return i.status === 'DRAFT' ? 'Belum dikirim ke dapur' : null;
}

/**
 * The chosen lines that are open and selectable, each followed by its open child lines; a child line is never
 * chosen on its own.
 */
export function itemIdsBagian(items: readonly ItemBill[], dipilih: ReadonlySet<string> | readonly string[]): string[] {
  const pilih = new Set(dipilih);
  const out: string[] = [];
  for (const i of items) {
    if (i.indukItemId || !pilih.has(i.id) || !itemTerbuka(i) || alasanTakBisaDipilih(i)) continue;
    out.push(i.id);
    for (const c of items) if (c.indukItemId === i.id && itemTerbuka(c)) out.push(c.id);
  }
  return out;
}

export type LangkahQty = { jenis: 'penuh' } | { jenis: 'pecah'; qty: number };

export function langkahPilihQty(line: Pick<ItemBill, 'qty'>, n: number): LangkahQty | null {
  if (!Number.isInteger(n) || n < 1 || n > line.qty) return null;
  return n === line.qty ? { jenis: 'penuh' } : { jenis: 'pecah', qty: n };
}

/** A line split's answer applied to a held bill: the old line keeps the rest, the new one follows it. */
export function terapkanPecah(bill: Bill, lineId: string, jawab: { versi: number; itemBaru: ItemBill }): Bill {
  const i = bill.items.findIndex((x) => x.id === lineId);
  if (i < 0) return { ...bill, pesanan: { ...bill.pesanan, versi: jawab.versi } };
  const items = bill.items.slice();
  const lama = items[i]!;
  items[i] = { ...lama, qty: lama.qty - jawab.itemBaru.qty };
  let j = i + 1;
  while (j < items.length && items[j]!.indukItemId === lineId) j++;
  items.splice(j, 0, jawab.itemBaru);
  return { ...bill, items, pesanan: { ...bill.pesanan, versi: jawab.versi } };
}

export function bagiRata(total: number, n: number): number[] {
  if (!Number.isInteger(n) || n < BAGI_RATA_MIN || n > BAGI_RATA_MAKS) throw new Error('Bagi rata untuk 2 sampai 50 orang.');
  if (!(total >= 0)) throw new Error('Total tidak boleh negatif.');
  const t = Math.trunc(total);
  const dasar = Math.floor(t / n);
  const sisa = t % n;
  return Array.from({ length: n }, (_, k) => dasar + (k < sisa ? 1 : 0));
}

export function ringkasBagiRata(bagian: readonly number[]): { nominal: number; orang: number }[] {
  const out: { nominal: number; orang: number }[] = [];
  for (const b of bagian) {
    const akhir = out[out.length - 1];
    if (akhir && akhir.nominal === b) akhir.orang++;
    else out.push({ nominal: b, orang: 1 });
  }
  return out;
}

/** A percent with a decimal comma: 5 -> "5", 11.5 -> "11,5". */
export function persenKoma(p: unknown): string {
  const n = typeof p === 'number' && Number.isFinite(p) ? p : Number(p) || 0;
  return String(Math.round(n * 1000) / 1000).replace('.', ',');
}

export function namaBill(p: Pick<PesananBill, 'mejaKode' | 'label' | 'kode'>): string {
  return p.mejaKode || p.label || p.kode;
}

export const billTerbuka = (p: Pick<PesananBill, 'status'> | null | undefined) => p?.status === 'BUKA' || p?.status === 'DITAGIH';
