// The stock count and the stock watch screens' pure parts: which count lines changed, the note badges, the
// expiry badge and the overview's paging.
import { barisQtySah, cekQty, jumlahBaris, skalaAman, toWire } from '@/lib/qty';
import type { BarisStok } from './logika';

/** The body of a stock count: each line also carries the recorded stock it started from. */
export interface PenyesuaianStok {
  keterangan: string | null;
  items: { kode: string; sesudah: number | string; sebelum: number | string; catatan: null }[];
}

const tersimpanDari = (b: BarisStok): number | null => {
  const t = (b.jumlah ?? '').trim();
  if (t === '') return null;
  const r = cekQty(t, skalaAman(b.skala), { boleh0: true });
  return r.ok ? r.tersimpan : null;
};

/** Lines whose typed count differs from the truncated recorded stock. */
export const barisBerubah = (baris: readonly BarisStok[]): BarisStok[] =>
  baris.filter((b) => {
    const t = tersimpanDari(b);
    return t !== null && t !== Math.trunc(b.sisa);
  });

/** At least one line, and every count readable (0 counts; empty does not). */
export const hitunganSah = (baris: readonly BarisStok[]): boolean =>
  baris.length > 0 && baris.every((b) => barisQtySah(b, { boleh0: true }));

export function bodyPenyesuaian(keterangan: string, baris: readonly BarisStok[]): PenyesuaianStok {
  return {
    keterangan: keterangan.trim() || null,
    items: baris.map((b) => {
      const D = skalaAman(b.skala);
      const s = Math.trunc(b.sisa);
      return { kode: b.kode, sesudah: jumlahBaris(b), sebelum: D === 1 ? s : toWire(s, D), catatan: null };
    }),
  };
}

export const pesanTetapkan = (n: number, berubah: number) =>
  `${n} barang (${berubah} berubah) akan ditetapkan ke stok fisik yang Anda isi dan dicatat di kartu stok. Tidak bisa dibatalkan dari HP.`;

export type Nada = 'success' | 'error' | 'warning' | 'neutral' | 'primary';

/** A count note's badge: warning when any line went down, success when any went up. */
export function nadaPenyesuaian(lines: readonly { selisih: number }[]): Nada {
  if (lines.some((l) => l.selisih < 0)) return 'warning';
  if (lines.some((l) => l.selisih > 0)) return 'success';
  return 'neutral';
}

/** An expiring lot's badge: "Hari ini" at 0, "Lewat <n> hari" when past. */
export function lencanaKedaluwarsa(sisaHari: number): { teks: string; nada: Nada } {
  const n = Math.trunc(sisaHari);
  const teks = n === 0 ? 'Hari ini' : n < 0 ? `Lewat ${-n} hari` : `${n} hari`;
  const nada: Nada = n <= 7 ? 'error' : n <= 30 ? 'warning' : 'neutral';
  return { teks, nada };
}

export const UKURAN_HALAMAN_STOK = 25;

/**
 * Another overview page follows while the shown rows fall short of the total. A short or empty page ends it:
 * rows deleted meanwhile leave the total too high, which would otherwise ask for pages forever.
 */
export function adaHalamanStokLagi(page: number, jumlahDiHalaman: number, totalCount: number): boolean {
  if (jumlahDiHalaman < UKURAN_HALAMAN_STOK) return false;
  return (page - 1) * UKURAN_HALAMAN_STOK + jumlahDiHalaman < totalCount;
}

/** "12.5" written "12,5" (the ABC rows' stock). */
export const komaDesimal = (v: number | string): string => String(v).replace('.', ',');

/** A count note's time as "dd/MM/yyyy HH:mm" in local time; "—" when it cannot be read. */
export function tanggalJamNota(iso: string | null | undefined): string {
  const d = iso ? new Date(iso) : null;
  if (!d || Number.isNaN(d.getTime())) return '—';
  const p = (n: number) => String(n).padStart(2, '0');
  return `${p(d.getDate())}/${p(d.getMonth() + 1)}/${d.getFullYear()} ${p(d.getHours())}:${p(d.getMinutes())}`;
}

/** The days filter of the expiring lots: the store's setting first, then every other offered window. */
export function opsiHariKedaluwarsa(defaultDays: number | null | undefined, dayOptions: readonly number[] | null | undefined) {
  const pilihan = Array.isArray(dayOptions) && dayOptions.length ? dayOptions : [7, 30, 90];
  return [
    { value: 'all', label: typeof defaultDays === 'number' ? `${defaultDays} hari · setelan toko` : 'Setelan toko' },
    ...pilihan.filter((d) => d !== defaultDays).map((d) => ({ value: String(d), label: `${d} hari` })),
  ];
}

/** A shopping item's quantity after "−": never below 1. */
export const kurangiQty = (qty: number) => Math.max(1, Math.trunc(qty) - 1);
/** The add sheet's quantity: digits only (thousands dots allowed); empty or 0 sends 1. */
export function qtyBelanja(teks: string): number {
  const n = Number(teks.replace(/\./g, '').replace(/\D/g, ''));
  return Number.isFinite(n) && n >= 1 ? n : 1;
}
