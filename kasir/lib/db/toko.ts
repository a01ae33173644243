// Which store owns the local data, and wiping it for another store.
import { antre, antreTulis, getDatabase, TulisanBasi } from './inti';
import { KUNCI_META_MILIK_TOKO, KUNCI_PEMILIK_DATA, SQL_HAPUS_META_TOKO, bacaMeta, getSyncMeta, setSyncMeta } from './meta';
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

const langkahSapu = () => [...TABEL_TOKO.map((t) => ({ sql: `DELETE FROM ${t}` })), { sql: SQL_HAPUS_META_TOKO, params: [...KUNCI_META_MILIK_TOKO] }];

async function hapusKueriTersimpan(): Promise<void> {
  try {
    const db = await getDatabase();
    await db.sql('DELETE FROM query_cache');
  } catch {
    /* no saved cache */
  }
}

export async function resetStoreLocalData(): Promise<void> {
  await hapusKueriTersimpan();
  await antre((db) => db.tx(langkahSapu()));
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
  /** After a wipe for another store: what the old store left outside the database goes too. */
  setelahSapu?: () => Promise<void>;
}

export const operasiKlaimBawaan: OperasiKlaim = {
  bacaPemilik: () => getSyncMeta(KUNCI_PEMILIK_DATA),
  catatPemilik: (id) => setSyncMeta(KUNCI_PEMILIK_DATA, id),
  hitungBelumTerkirim: getUnsentQueueCount,
  sapu: resetStoreLocalData,
};

const SQL_PEMILIK = `nullif((SELECT value FROM sync_meta WHERE key = '${KUNCI_PEMILIK_DATA}'), '')`;
const SQL_BELUM_TERKIRIM = QUEUE_TABLES.map((t) => `(SELECT count(*) FROM ${t} WHERE status <> 'SYNCED')`).join(' + ');
const PESAN_KLAIM_BERUBAH = 'Data lokal berubah saat pemilik data diperiksa.';

/**
 * Answers whether the local data was wiped; rejects while another store's sales are unsent.
 *
 * With the database's own operations the decision and its write are one: the write's transaction first
 * checks that the owner and the number of unsent rows are still those the decision was made on, so a sale
 * written meanwhile (by this page or another tab) is never wiped; the decision is then made again.
 */
export async function klaimDataLokal(
  storeId: string,
  tokoTersimpan: string | null,
  op: OperasiKlaim = operasiKlaimBawaan,
): Promise<boolean> {
  const bawaan =
    op.bacaPemilik === operasiKlaimBawaan.bacaPemilik &&
    op.catatPemilik === operasiKlaimBawaan.catatPemilik &&
    op.hitungBelumTerkirim === operasiKlaimBawaan.hitungBelumTerkirim &&
    op.sapu === operasiKlaimBawaan.sapu;
  if (!bawaan) return klaimDenganOperasi(storeId, tokoTersimpan, op);
  for (let coba = 0; coba < 5; coba++) {
    const { pemilik, belumTerkirim } = await antre(async (db) => {
      const pemilik = (await bacaMeta(db, KUNCI_PEMILIK_DATA)) || null;
      const n = pemilik === storeId ? 0 : Number((await db.sql(`SELECT ${SQL_BELUM_TERKIRIM} AS n`)).rows[0]?.n ?? 0);
      return { pemilik, belumTerkirim: n };
    });
    const k = putuskanKlaim({ storeId, pemilik, tokoTersimpan, belumTerkirim });
    if (k === 'cocok') return false;
    if (k === 'tolak') throw new DataTokoLainBelumTerkirim(belumTerkirim);
    const catat = { sql: 'INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)', params: [KUNCI_PEMILIK_DATA, storeId] };
    const syarat = {
      sql: `SELECT 1 WHERE ${SQL_PEMILIK} IS ?1 AND (${SQL_BELUM_TERKIRIM}) = ?2`,
      params: [pemilik, belumTerkirim],
      wajibAda: PESAN_KLAIM_BERUBAH,
    };
    try {
      await antreTulis({ berlaku: () => true, syarat }, k === 'sapu' ? [...langkahSapu(), catat] : [catat]);
    } catch (e) {
      if (e instanceof TulisanBasi) continue;
      throw e;
    }
    if (k === 'catat') return false;
    await hapusKueriTersimpan();
    await op.setelahSapu?.();
    return true;
  }
  throw new Error(PESAN_KLAIM_BERUBAH);
}

async function klaimDenganOperasi(storeId: string, tokoTersimpan: string | null, op: OperasiKlaim): Promise<boolean> {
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
  await op.setelahSapu?.();
  return true;
}
