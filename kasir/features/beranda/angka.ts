// The home screen's figures, all read from the local database.
import { getDeadCounts, getPendingCount, getPendingTulisCount, getProductCount, getSyncMeta, getTodayStats } from '@/lib/db';

export interface AngkaBeranda {
  totalHariIni: number;
  jumlahHariIni: number;
  totalProduk: number;
  belumTerkirim: number;
  gagalKasir: number;
  gagalSales: number;
  /** The stored time of the last catalogue pull; undefined until read, null when there was none. */
  sinkronTerakhir: string | null | undefined;
}

export const ANGKA_AWAL: AngkaBeranda = {
  totalHariIni: 0,
  jumlahHariIni: 0,
  totalProduk: 0,
  belumTerkirim: 0,
  gagalKasir: 0,
  gagalSales: 0,
  sinkronTerakhir: undefined,
};

export async function muatAngkaBeranda(): Promise<AngkaBeranda> {
  const [hariIni, totalProduk, antreJual, antreTulis, mati, terakhir] = await Promise.all([
    getTodayStats(),
    getProductCount(),
    getPendingCount(),
    getPendingTulisCount(),
    getDeadCounts(),
    getSyncMeta('last_sync_time'),
  ]);
  return {
    totalHariIni: hariIni.total,
    jumlahHariIni: hariIni.count,
    totalProduk,
    belumTerkirim: antreJual + antreTulis,
    gagalKasir: mati.pos + mati.layanan,
    gagalSales: mati.sales,
    sinkronTerakhir: terakhir || null,
  };
}

/** "Kasir" for a user without a name, else the first word of the name. */
export function sapaan(nama: string | null | undefined): string {
  const kata = (nama ?? '').trim().split(/\s+/)[0];
  return kata ? kata : 'Kasir';
}

/** The last pull in the short Indonesian date-and-time style; "Belum pernah" without one. */
export function teksSinkronTerakhir(v: string | null | undefined): string {
  if (!v) return 'Belum pernah';
  const d = new Date(v);
  if (Number.isNaN(d.getTime())) return v;
  return d.toLocaleString('id-ID', { dateStyle: 'medium', timeStyle: 'short' });
}
