// The line editor's rules (quantities at each product's scale, prices and subtotals, over-stock and count
// texts) and the stock forms' pure parts.
import { cekQty, formatQty, kaliHarga, qtyNyataBaris, skalaAman, tampilTotalItem } from '@/lib/qty';

export type ArahStok = 'MASUK' | 'KELUAR' | 'OPNAME';

export interface BarisStok {
  kode: string;
  nama: string;
  skala: number;
  jumlah: string;
  sisa: number;
  harga?: string;
  hargaManual?: boolean;
  totalBaris?: string;
  updateBuyPrice?: boolean;
  unitName?: string | null;
  unitQtyDasar?: number;
  batchNo?: string;
  expired?: string;
  /** Receipts of this product need an expiry date (from the product's row). */
  wajibKedaluwarsa?: boolean;
}

export interface ProdukStok {
  kode: string;
  nama: string;
  sisa?: number | null;
  skalaQty?: number | null;
  hargabeli?: number | null;
  hargajual?: number | null;
  batchTracked?: boolean | null;
  [lain: string]: unknown;
}

export const ALASAN_KELUAR = [
  { value: 'PENGGUNAAN_INTERNAL', label: 'Pemakaian internal' },
  { value: 'RUSAK', label: 'Rusak', hint: 'Dicatat sebagai beban WASTE di laba rugi' },
  { value: 'SAMPLE', label: 'Sampel' },
  { value: 'LAINNYA', label: 'Lainnya' },
] as const;

export function labelAlasan(v: string | null | undefined): string {
  if (!v) return '—';
  return ALASAN_KELUAR.find((a) => a.value === v)?.label ?? v;
}

const bilangan = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

/** A new line for a picked product, or null when that code is already a line. */
export function barisDariProduk(
  p: ProdukStok,
  baris: readonly BarisStok[],
  o: { arah: ArahStok; withPrice?: boolean; hargaBawaan?: (p: ProdukStok) => number | null | undefined },
): BarisStok | null {
  if (baris.some((b) => b.kode === p.kode)) return null;
  const skala = skalaAman(p.skalaQty);
  const sisa = bilangan(p.sisa) ?? 0;
  const b: BarisStok = {
    kode: p.kode,
    nama: p.nama,
    skala,
    jumlah: o.arah === 'OPNAME' ? formatQty(Math.max(0, Math.trunc(sisa)), skala, { tanpaRibuan: true }) : '1',
    sisa,
    wajibKedaluwarsa: p.batchTracked === true,
  };
  if (o.withPrice) b.harga = String(bilangan(o.hargaBawaan?.(p)) ?? bilangan(p.hargabeli) ?? 0);
  return b;
}

/** The line the route's parameters ask for ("Tambah stok" from the product list), or null. */
export function barisDariParam(
  param: Record<string, string | string[] | undefined>,
  baris: readonly BarisStok[],
  withPrice = false,
): BarisStok | null {
  const ambil = (k: string) => {
    const v = param[k];
    return Array.isArray(v) ? v[0] : v;
  };
  const kode = ambil('kode');
  if (!kode || baris.some((b) => b.kode === kode)) return null;
  const sisa = Number(ambil('sisa'));
  const b: BarisStok = {
    kode,
    nama: ambil('nama') || kode,
    jumlah: '1',
    skala: skalaAman(Number(ambil('skala'))),
    sisa: Number.isFinite(sisa) ? sisa : 0,
  };
  if (withPrice) {
    const h = Number(ambil('harga'));
    b.harga = String(Number.isFinite(h) ? h : 0);
  }
  return b;
}

export interface InfoBaris {
  /** Stored quantity at the line's scale (0 when the text is not valid). */
  tersimpan: number;
  /** The real quantity. */
  q: number;
  sah: boolean;
  lebihStok: boolean;
  koreksi: { teks: string; nada: 'success' | 'error' | 'neutral' } | null;
}

export function infoBaris(b: BarisStok, arah: ArahStok): InfoBaris {
  const D = skalaAman(b.skala);
  const t = (b.jumlah ?? '').trim();
  let tersimpan = 0;
  let sah: boolean;
  if (D > 1) {
    const r = cekQty(t, D, { boleh0: true });
    sah = r.ok && t !== '';
    tersimpan = r.ok ? r.tersimpan : 0;
  } else if (/[.,]/.test(t)) {
    sah = false;
  } else {
    sah = /^\d+$/.test(t);
    tersimpan = sah ? Number(t) : 0;
  }
  if (arah !== 'OPNAME' && tersimpan <= 0) sah = false;
  const q = tersimpan / D;
  const lebihStok = arah === 'KELUAR' && sah && tersimpan > Math.trunc(b.sisa);
  let koreksi: InfoBaris['koreksi'] = null;
  if (arah === 'OPNAME' && sah) {
    const d = tersimpan - Math.trunc(b.sisa);
    const teks = (n: number) => (D > 1 ? formatQty(Math.abs(n), D) : String(Math.abs(n)));
    koreksi =
      d === 0
        ? { teks: 'Sesuai catatan — tidak ada koreksi', nada: 'neutral' }
        : d > 0
          ? { teks: `Koreksi +${teks(d)} dari stok tercatat`, nada: 'success' }
          : { teks: `Koreksi −${teks(d)} dari stok tercatat`, nada: 'error' };
  }
  return { tersimpan, q, sah, lebihStok, koreksi };
}

export const pesanLebihStok = (sisa: string) => `Melebihi stok tersedia (${sisa}) — server akan menolak`;

const digit = (t: string) => t.replace(/\D/g, '');

/** Price × quantity of a line, exact (halves away from zero). */
export function subtotalHitung(b: BarisStok): number {
  const i = infoBaris(b, 'MASUK');
  const harga = Number(digit(b.harga ?? '') || '0');
  return Number(kaliHarga(harga, i.tersimpan, skalaAman(b.skala)));
}

export function ubahJumlah(b: BarisStok, teks: string): BarisStok {
  const jumlah = teks.replace(/[^\d.,]/g, '');
  const baru: BarisStok = { ...b, jumlah };
  if (b.totalBaris !== undefined && b.totalBaris !== '') {
    const ada = skalaAman(b.skala) === 1 && /[.,]/.test(jumlah);
    baru.totalBaris = String(ada ? 0 : subtotalHitung(baru));
  }
  return baru;
}

export function ubahHarga(b: BarisStok, teks: string, withSubtotal: boolean): BarisStok {
  const baru: BarisStok = { ...b, harga: digit(teks), hargaManual: true };
  if (withSubtotal) baru.totalBaris = String(subtotalHitung(baru));
  return baru;
}

export function ubahSubtotal(b: BarisStok, teks: string): BarisStok {
  const totalBaris = digit(teks);
  const baru: BarisStok = { ...b, totalBaris, hargaManual: true };
  const { q } = infoBaris(b, 'MASUK');
  if (q > 0) baru.harga = String(Math.round(Number(totalBaris || '0') / q));
  return baru;
}

/** The subtotal shown: the typed one, else price × quantity. */
export function subtotalTampil(b: BarisStok): number {
  return b.totalBaris !== undefined && b.totalBaris !== '' ? Number(b.totalBaris) : subtotalHitung(b);
}

/** Stock out's total R: the real quantities summed, to three decimals, as "3,25". */
export function totalQtyKeluar(baris: readonly BarisStok[]): string {
  return tampilTotalItem(baris.reduce((s, b) => s + qtyNyataBaris(b), 0));
}

/** The lines of a stock-in note that need an expiry and have none: the first one's refusal text. */
export function cekKedaluwarsa(baris: readonly BarisStok[], wajib: ReadonlySet<string>): string | null {
  const b = baris.find((x) => (x.wajibKedaluwarsa || wajib.has(x.kode)) && !(x.expired ?? '').trim());
  return b ? `Isi tanggal kedaluwarsa untuk ${b.nama}.` : null;
}

export const PESAN_ANTRE = 'Disimpan di perangkat — terkirim saat online';

export const STATUS_ANTREAN: Record<string, string> = {
  PENDING: 'Menunggu kirim',
  SYNCING: 'Mengirim…',
  FAILED: 'Akan dicoba lagi',
  DEAD: 'Ditolak server',
};

export function pesanKurangiStok(n: number, R: string, alasan: string): string {
  return `${n} barang, total ${R} qty akan dikeluarkan dari stok${alasan === 'RUSAK' ? ' dan dicatat sebagai beban rusak' : ''}. Tidak bisa dibatalkan dari HP.`;
}
