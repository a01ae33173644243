// Which store owns the local data, and wiping it for another store.
import { antre, getDatabase } from './inti';
import { KUNCI_META_MILIK_TOKO, KUNCI_PEMILIK_DATA, SQL_HAPUS_META_TOKO, getSyncMeta, setSyncMeta } from './meta';
import { getUnsentQueueCount } from './antrean';
import { QUEUE_TABLES } from './skema';

export class DataTokoLainBelumTerkirim extends Error {
  override name = 'DataTokoLainBelumTerkirim' as const;
  belumTerkirim: number;
  constructor(belumTerkirim: number) {
    super(
      `Perangkat ini masih menyimpan ${belumTerkirim} transaksi milik toko lain yang belum terkirim ke server. Masuk kembali dengan akun & toko asalnya lalu sinkronkan (atau tangani yang gagal di Riwayat: buka nota yang "Gagal permanen", perbaiki penyebabnya lalu Coba Lagi, atau Buang transaksi) sebelum memakai toko ini — bila dikirim dari sini, transaksi itu akan tercatat di toko yang salah.`,
    );
    this.belumTerkirim = belumTerkirim;
  }
}

const TABEL_TOKO = ['products', 'product_prices', 'product_units', 'categories', 'price_types', 'payment_methods', 'customers', ...QUEUE_TABLES];

export async function resetStoreLocalData(): Promise<void> {
  try {
    const db = await getDatabase();
    await db.sql('DELETE FROM query_cache');
  } catch {
    /* no saved cache */
  }
  await antre((db) =>
    db.tx([...TABEL_TOKO.map((t) => ({ sql: `DELETE FROM ${t}` })), { sql: SQL_HAPUS_META_TOKO, params: [...KUNCI_META_MILIK_TOKO] }]),
  );
}

export type KeputusanKlaim = 'cocok' | 'catat' | 'tolak' | 'sapu';

export function putuskanKlaim(a: {
  storeId: string;
  pemilik: string | null;
  tokoTersimpan: string | null;
  belumTerkirim: number;
}): KeputusanKlaim {
  if (a.pemilik === a.storeId) return 'cocok';
  if (!a.pemilik && a.tokoTersimpan === a.storeId && a.belumTerkirim > 0) return 'catat';
  if (a.belumTerkirim > 0) return 'tolak';
  return 'sapu';
}

export interface OperasiKlaim {
  bacaPemilik: () => Promise<string | null>;
  catatPemilik: (storeId: string) => Promise<void>;
  hitungBelumTerkirim: () => Promise<number>;
  sapu: () => Promise<void>;
}

export const operasiKlaimBawaan: OperasiKlaim = {
  bacaPemilik: () => getSyncMeta(KUNCI_PEMILIK_DATA),
  catatPemilik: (id) => setSyncMeta(KUNCI_PEMILIK_DATA, id),
  hitungBelumTerkirim: getUnsentQueueCount,
  sapu: resetStoreLocalData,
};

/** Answers whether the local data was wiped; rejects while another store's sales are unsent. */
export async function klaimDataLokal(
  storeId: string,
  tokoTersimpan: string | null,
  op: OperasiKlaim = operasiKlaimBawaan,
): Promise<boolean> {
  const pemilik = (await op.bacaPemilik()) || null;
  const belumTerkirim = pemilik === storeId ? 0 : await op.hitungBelumTerkirim();
  const k = putuskanKlaim({ storeId, pemilik, tokoTersimpan, belumTerkirim });
  if (k === 'cocok') return false;
  if (k === 'catat') {
    await op.catatPemilik(storeId);
    return false;
  }
  if (k === 'tolak') throw new DataTokoLainBelumTerkirim(belumTerkirim);
  await op.sapu();
  await op.catatPemilik(storeId);
  return true;
}
