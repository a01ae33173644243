// The notification feed's rules: categories, day captions, relative times and the list after a read.

export type Kategori = 'STOK' | 'TRANSAKSI' | 'LAPORAN' | 'LAINNYA';
export const KATEGORI: readonly Kategori[] = ['STOK', 'TRANSAKSI', 'LAPORAN', 'LAINNYA'];
export const LABEL_KATEGORI: Readonly<Record<Kategori, string>> = { STOK: 'Stok', TRANSAKSI: 'Transaksi', LAPORAN: 'Laporan', LAINNYA: 'Lainnya' };

export const WARNA_TINGKAT: Readonly<Record<string, string>> = {
  INFO: 'bg-info-500',
  SUCCESS: 'bg-success-500',
  WARNING: 'bg-warning-500',
  DANGER: 'bg-error-500',
};
export const warnaTingkat = (s: string | null | undefined): string => WARNA_TINGKAT[s ?? ''] ?? WARNA_TINGKAT.INFO!;

export interface ItemNotifikasi {
  id: string;
  category: string;
  severity: string;
  title: string;
  body?: string | null;
  createdAt: string;
  readAt: string | null;
}
export interface FeedNotifikasi {
  items: ItemNotifikasi[];
  unread: number;
  unreadByCategory: Partial<Record<string, number>>;
}

export function labelKategori(k: string): string {
  return LABEL_KATEGORI[k as Kategori] ?? k;
}

/** The bell's badge: the count, "99+" above 99, nothing at 0. */
export function teksLencanaBel(n: number): string | null {
  if (!(n > 0)) return null;
  return n > 99 ? '99+' : String(n);
}

function tengahMalam(d: Date): number {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

const TANGGAL = new Intl.DateTimeFormat('id-ID', { day: 'numeric', month: 'short', year: 'numeric' });
const JAM = new Intl.DateTimeFormat('id-ID', { hour: '2-digit', minute: '2-digit' });

/** "Hari ini", "Kemarin", else the local date: by the local midnights of today and of the item. */
export function labelHari(iso: string, kini = new Date()): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const hari = Math.round((tengahMalam(kini) - tengahMalam(d)) / 86_400_000);
  if (hari <= 0) return 'Hari ini';
  if (hari === 1) return 'Kemarin';
  return TANGGAL.format(d);
}

export function waktuRelatif(iso: string, kini = new Date()): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const detik = (kini.getTime() - d.getTime()) / 1000;
  if (detik < 60) return 'baru saja';
  if (detik < 3600) return `${Math.floor(detik / 60)} mnt lalu`;
  if (detik < 86_400) return `${Math.floor(detik / 3600)} jam lalu`;
  return JAM.format(d);
}

export interface KelompokHari {
  label: string;
  items: ItemNotifikasi[];
}

/** Consecutive items of the same day share one caption, in feed order. */
export function kelompokkanHari(items: readonly ItemNotifikasi[], kini = new Date()): KelompokHari[] {
  const hasil: KelompokHari[] = [];
  for (const it of items) {
    const label = labelHari(it.createdAt, kini);
    const akhir = hasil[hasil.length - 1];
    if (akhir && akhir.label === label) akhir.items.push(it);
    else hasil.push({ label, items: [it] });
  }
  return hasil;
}

type Hitungan = Pick<FeedNotifikasi, 'unread' | 'unreadByCategory'>;

function hitunganDari(j: Partial<Hitungan> | null | undefined, lama: FeedNotifikasi): Hitungan {
  return {
    unread: typeof j?.unread === 'number' ? j.unread : lama.unread,
    unreadByCategory: j?.unreadByCategory && typeof j.unreadByCategory === 'object' ? j.unreadByCategory : lama.unreadByCategory,
  };
}

/** The list in view after a read: the answer's counts, and a read time of now where there was none. */
export function setelahDibaca(feed: FeedNotifikasi, jawab: Partial<Hitungan> | null | undefined, id: string | null, kini = new Date()): FeedNotifikasi {
  const waktu = kini.toISOString();
  return {
    ...feed,
    ...hitunganDari(jawab, feed),
    items: feed.items.map((it) => ((id === null || it.id === id) && !it.readAt ? { ...it, readAt: waktu } : it)),
  };
}

/** The unread count the mark-all action looks at: the chosen category's, or the total. */
export function belumDibacaUntuk(feed: FeedNotifikasi | undefined, kategori: string | null): number {
  if (!feed) return 0;
  return kategori ? (feed.unreadByCategory[kategori] ?? 0) : feed.unread;
}
