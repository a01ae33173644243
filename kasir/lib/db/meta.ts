// The settings table `sync_meta`.
import { antre, antreTulis, getDatabase, type Db, type PenjagaTulis } from './inti';

export const KUNCI_PEMILIK_DATA = 'pemilik_data_toko';
export const META_PANGKAS_TERAKHIR = 'queue_pruned_at';
/** The menu rights of the last successful refresh, for offline starts. */
export const KUNCI_IZIN_TERSIMPAN = 'izin_menu_terakhir';

/** Settings that belong to the store whose data the device holds: dropped whenever that store changes. */
export const KUNCI_META_MILIK_TOKO = [
  'catalog_cursor',
  'last_sync_time',
  'last_nota',
  'receipt_store_profile',
  'receipt_logo_base64',
  'receipt_logo_source',
  'receipt_logo_status',
  'pos_kebijakan',
  'store_qris',
  'opsi_katalog',
  'contoh_disembunyikan',
] as const;

export async function bacaMeta(db: Db, key: string): Promise<string | null> {
  const r = (await db.sql('SELECT value FROM sync_meta WHERE key = ?', [key])).rows[0];
  return r ? ((r.value as string | null) ?? null) : null;
}

export function tulisMeta(db: Db, key: string, value: string) {
  return db.sql('INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)', [key, value]);
}

export function getSyncMeta(key: string): Promise<string | null> {
  return antre((db) => bacaMeta(db, key));
}

export function setSyncMeta(key: string, value: string, penjaga?: PenjagaTulis): Promise<void> {
  if (penjaga) return antreTulis(penjaga, [{ sql: 'INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)', params: [key, value] }]).then(() => undefined);
  return antre(async (db) => {
    await tulisMeta(db, key, value);
  });
}

export const PESAN_TARIKAN_BASI = 'Data lokal sudah berpindah toko atau akun; tarikan katalog ini dibuang.';

const SQL_META = (kunci: string) => `nullif((SELECT value FROM sync_meta WHERE key = '${kunci}'), '')`;

/**
 * The guard of a catalogue pull's writes: its page still has the session it started with (`berlaku`), the
 * local data still has the owner it had then, and (`cursor` given) the catalogue cursor it started from is
 * still the stored one. So a pull that a store switch, a sign-out, a wipe, or another tab's pull overtook
 * writes nothing: neither its products nor its cursor.
 */
export function penjagaKatalog(a: { berlaku: () => boolean; pemilik: string | null; cursor?: string | null }): PenjagaTulis {
  const denganCursor = a.cursor !== undefined;
  return {
    berlaku: a.berlaku,
    syarat: {
      sql: `SELECT 1 WHERE ${SQL_META(KUNCI_PEMILIK_DATA)} IS ?1${denganCursor ? ` AND ${SQL_META('catalog_cursor')} IS ?2` : ''}`,
      params: denganCursor ? [a.pemilik || null, a.cursor || null] : [a.pemilik || null],
      wajibAda: PESAN_TARIKAN_BASI,
    },
  };
}

/** Where a catalogue pull starts from: the data's owner and the stored cursor, read together. */
export function bacaAwalTarikan(): Promise<{ pemilik: string | null; cursor: string | null }> {
  return antre(async (db) => ({
    pemilik: (await bacaMeta(db, KUNCI_PEMILIK_DATA)) || null,
    cursor: (await bacaMeta(db, 'catalog_cursor')) || null,
  }));
}

export const SQL_HAPUS_META_TOKO = `DELETE FROM sync_meta WHERE key IN (${KUNCI_META_MILIK_TOKO.map(() => '?').join(',')})`;

/** Runs outside the queue: the store-switch reset calls it while a long write may still be queued. */
export async function hapusMetaMilikToko(): Promise<void> {
  const db = await getDatabase();
  await db.sql(SQL_HAPUS_META_TOKO, [...KUNCI_META_MILIK_TOKO]);
}

export function getLastNota(): Promise<string | null> {
  return getSyncMeta('last_nota');
}

export function setLastNota(nota: string): Promise<void> {
  return setSyncMeta('last_nota', nota);
}
