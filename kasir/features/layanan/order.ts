// Scheduled orders on the device: the schedule dialog's checks, map coordinates from typed text or links, and
// the warning before an order scheduled on another day is charged.
import type { OrderJadwal, PresetLayanan } from './jenis';
import { isMarginJenis } from './estimasi';
import { parseQtyLayanan, skalaLayanan } from './kuantitas';
import { presetBerjadwal } from './rute';

const ANGKA = String.raw`(-?\d{1,3}(?:\.\d+)?)`;

function sah(lat: number, lng: number): { latitude: number; longitude: number } | null {
  if (!Number.isFinite(lat) || !Number.isFinite(lng) || lat < -90 || lat > 90 || lng < -180 || lng > 180) return null;
  return { latitude: lat, longitude: lng };
}

/** Latitude and longitude from "lat, lng", "lat lng" or a maps link (!3d…!4d…, q=/ll=/query=/destination=, @lat,lng). */
export function parseKoordinat(teks: string): { latitude: number; longitude: number } | null {
  let t = (teks ?? '').trim();
  if (!t) return null;
  // A pasted link often escapes its comma ("q=-7.02%2C107.86").
  try {
    t = decodeURIComponent(t);
  } catch {
    /* a lone "%" stays as typed */
  }
  const pola = [
    new RegExp(String.raw`!3d${ANGKA}!4d${ANGKA}`),
    new RegExp(String.raw`[?&](?:q|ll|query|destination)=${ANGKA},\s*${ANGKA}`),
    new RegExp(String.raw`@${ANGKA},${ANGKA}`),
    new RegExp(String.raw`^\s*${ANGKA}(?:\s*,\s*|\s+)${ANGKA}\s*$`),
  ];
  for (const p of pola) {
    const m = p.exec(t);
    if (m) return sah(Number(m[1]), Number(m[2]));
  }
  return null;
}

export const formatKoordinat = (lat: number, lng: number): string => `${lat.toFixed(6)}, ${lng.toFixed(6)}`;

export function validasiOrderJadwal(o: Pick<OrderJadwal, 'jadwal' | 'talentId'>): string | null {
  if (!o.jadwal) return 'Jadwal order wajib diisi.';
  if (!o.talentId) return 'Talent wajib dipilih untuk order berjadwal.';
  return null;
}

/** The schedule's date and time as typed, checked in the dialog's order; answers the local time or a message. */
export function bacaJadwal(tanggal: string, jam: string): { jadwal: Date } | { galat: string } {
  const t = /^(\d{4})-(\d{2})-(\d{2})$/.exec(tanggal.trim());
  if (!t) return { galat: 'Tanggal harus berformat YYYY-MM-DD.' };
  const j = /^(\d{1,2}):(\d{2})$/.exec(jam.trim());
  if (!j) return { galat: 'Jam harus berformat HH:MM.' };
  const [y, m, d, h, mi] = [Number(t[1]), Number(t[2]), Number(t[3]), Number(j[1]), Number(j[2])];
  const jadwal = new Date(y, m - 1, d, h, mi);
  if (h > 23 || mi > 59 || jadwal.getFullYear() !== y || jadwal.getMonth() !== m - 1 || jadwal.getDate() !== d) return { galat: 'Jadwal tidak valid.' };
  return { jadwal };
}

export function cekDurasi(teks: string): string | null {
  const t = teks.trim();
  if (!t) return null;
  return /^\d+$/.test(t) && Number(t) > 0 ? null : 'Durasi harus berupa menit lebih dari 0.';
}

const awalHari = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();

/** A warning when the order is scheduled on another local day than today, else null. */
export function peringatanJadwalTagih(jadwal: string | Date | null | undefined, sekarang: Date = new Date(), hari: (d: Date) => string = (d) => d.toLocaleDateString('id-ID', { weekday: 'long', day: 'numeric', month: 'long' })): string | null {
  if (!jadwal) return null;
  const d = typeof jadwal === 'string' ? new Date(jadwal) : jadwal;
  if (Number.isNaN(d.getTime())) return null;
  const selisih = Math.round((awalHari(d) - awalHari(sekarang)) / 86_400_000);
  if (selisih === 0) return null;
  if (selisih < 0)
    return `Order ini dijadwalkan ${hari(d)} (${-selisih} hari lalu). Pastikan ini order yang benar — order lain dengan layanan yang sama bisa ada di daftar.`;
  return `Order ini dijadwalkan ${hari(d)} (${selisih} hari lagi). Pastikan ini order yang benar.`;
}

/** The services an extra item may be: the catalogue's active presets that need no schedule of their own. */
export const presetItemOrder = (presets: readonly PresetLayanan[]): PresetLayanan[] =>
  presets.filter((p) => p.aktif !== false && !presetBerjadwal(p));

/**
 * An extra item of a running order as the server takes it: a margin kind by its quantity (at least 1, in the
 * preset's scale), a transfer or withdrawal by its principal; the price follows the catalogue.
 */
export function bacaItemOrder(
  preset: PresetLayanan | null | undefined,
  qtyTeks: string,
  pokok: number,
  alasan: string,
): { item: { produkId: string; qty?: number; harga?: number; catatan: string | null } } | { galat: string } {
  if (!preset) return { galat: 'Pilih layanan dari katalog.' };
  const catatan = alasan.trim() || null;
  if (!isMarginJenis(preset.jenis)) {
    if (!Number.isFinite(pokok) || pokok <= 0) return { galat: 'Nominal pokok harus > 0.' };
    return { item: { produkId: preset.id, harga: Math.round(pokok), catatan } };
  }
  const angka = Number((qtyTeks ?? '').trim().replace(',', '.'));
  if ((qtyTeks ?? '').trim() && Number.isFinite(angka) && angka < 1) return { galat: 'Jumlah minimal 1.' };
  const qty = parseQtyLayanan(qtyTeks, skalaLayanan(preset.skalaQty));
  if (qty === null) return { galat: 'Jumlah tidak valid.' };
  if (qty < 1) return { galat: 'Jumlah minimal 1.' };
  return { item: { produkId: preset.id, qty, catatan } };
}


/** One page of the order management list as the server answers it. */
export interface HalamanOrder<T = unknown> {
  orders: T[];
  total: number;
  page: number;
  totalPages: number;
  talents: { id: string; nama: string; jabatan?: string }[];
  canWrite: boolean;
}

/** The page after `h`, or undefined on the last one (a page without its count is the last). */
export function halamanBerikut(h: Partial<HalamanOrder> | null | undefined): number | undefined {
  const page = Number(h?.page) || 1;
  const dari = Number(h?.totalPages) || 1;
  return page < dari ? page + 1 : undefined;
}

/**
 * The pages joined in order, each order once: an order written between two page reads moves the rest along,
 * and the next page then starts with the last order of the one before.
 */
export function gabungHalamanOrder<T extends { id: string }>(pages: readonly Partial<HalamanOrder<T>>[]): T[] {
  const ada = new Set<string>();
  const out: T[] = [];
  for (const p of pages)
    for (const o of p?.orders ?? []) {
      if (ada.has(o.id)) continue;
      ada.add(o.id);
      out.push(o);
    }
  return out;
}

/** A work record of the talent's status answer. */
export interface SesiKerja {
  orderId: string;
  checkIn: string;
  checkOut: string | null;
  durasiMenit: number | null;
}

export interface BarisRiwayatOrder {
  status: 'Selesai' | 'Batal';
  /** The payment line, and where tapping it leads: the sale's detail, or charging the order. */
  bayar: { teks: string; ke: { detail: string } | { tagih: string } } | null;
  sesi: string;
}

/**
 * A history row of "Order Saya": its end, how it was paid (a paid one opens its server sale's detail; a finished
 * one not yet charged leads to charging it) and the work recorded on it. `jam` and `tanggal` write local times.
 */
export function barisRiwayatOrder(
  o: { id: string; status: string; jadwal?: string | null; sudahDitagih?: boolean; transaksiId?: string | null; dibayar?: { metode?: string | null; total?: number | null } | null },
  sesi: readonly SesiKerja[],
  fmt: { jam: (iso: string) => string; tanggal: (iso: string) => string; uang: (n: number) => string },
): BarisRiwayatOrder {
  const batal = o.status === 'BATAL';
  let bayar: BarisRiwayatOrder['bayar'] = null;
  if (o.transaksiId && o.dibayar)
    bayar = {
      teks: `Dibayar ${o.dibayar.metode ?? ''} · ${fmt.uang(Number(o.dibayar.total) || 0)} · ketuk untuk detail struk`,
      ke: { detail: o.transaksiId },
    };
  else if (!batal && !o.sudahDitagih)
    bayar = { teks: `Belum ditagih — terima pembayaran (${o.jadwal ? fmt.tanggal(o.jadwal) : '-'})`, ke: { tagih: o.id } };
  const kerja = sesi
    .filter((s) => s.orderId === o.id && s.checkOut)
    .sort((a, b) => a.checkIn.localeCompare(b.checkIn))
    .map((s) => `${fmt.jam(s.checkIn)} – ${fmt.jam(s.checkOut!)} · ${s.durasiMenit ?? 0} menit`);
  return { status: batal ? 'Batal' : 'Selesai', bayar, sesi: kerja.length ? kerja.join('; ') : 'Tidak ada sesi kerja tercatat' };
}
