// The schema and its migration steps, run on every open.
import type { Saluran } from './saluran';
import { sqlLepasKlaimBerakhir } from './syaratAntrean';

export const QUEUE_TABLES = ['pending_transactions', 'pending_layanan', 'pending_sales_tx', 'pending_tulis'] as const;
export type TabelAntrean = (typeof QUEUE_TABLES)[number];

const KOLOM_ANTREAN = `id TEXT PRIMARY KEY,
  data TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'PENDING',
  created_at TEXT NOT NULL,
  synced_at TEXT,
  error TEXT,
  retry_count INTEGER NOT NULL DEFAULT 0`;

/** The secondary indexes of the catalogue; a large pull drops them and builds them again once (katalog.ts). */
export const INDEKS_PRODUK = [
  { nama: 'idx_products_barcode', buat: 'CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode)' },
  { nama: 'idx_products_nama', buat: 'CREATE INDEX IF NOT EXISTS idx_products_nama ON products(nama)' },
  { nama: 'idx_products_kategori', buat: 'CREATE INDEX IF NOT EXISTS idx_products_kategori ON products(kategori)' },
] as const;

const BUAT = [
  `CREATE TABLE IF NOT EXISTS products (
    kode TEXT PRIMARY KEY,
    nama TEXT NOT NULL,
    barcode TEXT,
    hargajual INTEGER NOT NULL DEFAULT 0,
    hargabeli INTEGER NOT NULL DEFAULT 0,
    sisa INTEGER NOT NULL DEFAULT 0,
    satuan TEXT,
    kategori TEXT,
    avatar TEXT,
    updated_at TEXT)`,
  `CREATE TABLE IF NOT EXISTS product_prices (
    kode_barang TEXT NOT NULL, kode_tipe TEXT NOT NULL, harga INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (kode_barang, kode_tipe))`,
  `CREATE TABLE IF NOT EXISTS product_units (
    kode_barang TEXT NOT NULL, nama_satuan TEXT NOT NULL, qty_dasar INTEGER NOT NULL, harga_jual INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (kode_barang, nama_satuan))`,
  `CREATE TABLE IF NOT EXISTS categories (nama TEXT PRIMARY KEY)`,
  `CREATE TABLE IF NOT EXISTS price_types (kode TEXT PRIMARY KEY, nama TEXT NOT NULL)`,
  `CREATE TABLE IF NOT EXISTS payment_methods (nama TEXT PRIMARY KEY)`,
  `CREATE TABLE IF NOT EXISTS customers (kode TEXT PRIMARY KEY, nama TEXT, kode_tipe_harga TEXT)`,
  `CREATE TABLE IF NOT EXISTS pending_transactions (${KOLOM_ANTREAN}, nota TEXT UNIQUE NOT NULL)`,
  `CREATE TABLE IF NOT EXISTS sync_meta (key TEXT PRIMARY KEY, value TEXT)`,
  `CREATE TABLE IF NOT EXISTS pending_layanan (${KOLOM_ANTREAN})`,
  `CREATE TABLE IF NOT EXISTS pending_sales_tx (${KOLOM_ANTREAN}, nota TEXT)`,
  `CREATE TABLE IF NOT EXISTS pending_tulis (${KOLOM_ANTREAN}, jenis TEXT NOT NULL, hasil TEXT)`,
  ...INDEKS_PRODUK.map((x) => x.buat),
  `CREATE INDEX IF NOT EXISTS idx_pending_status ON pending_transactions(status)`,
  `CREATE INDEX IF NOT EXISTS idx_pending_layanan_status ON pending_layanan(status)`,
  `CREATE INDEX IF NOT EXISTS idx_pending_sales_tx_status ON pending_sales_tx(status)`,
  `CREATE INDEX IF NOT EXISTS idx_pending_tulis_status ON pending_tulis(status)`,
  `CREATE INDEX IF NOT EXISTS idx_pending_created ON pending_transactions(created_at)`,
  `CREATE INDEX IF NOT EXISTS idx_pending_layanan_created ON pending_layanan(created_at)`,
];

async function abaikan(s: Saluran, sql: string) {
  try {
    await s.sql(sql);
  } catch {
    /* the column is already there */
  }
}

export async function jalankanSkema(s: Saluran): Promise<void> {
  // Write-ahead logging needs shared memory, which an IndexedDB-backed file system does not have: SQLite then
  // keeps its rollback journal. The request stays so that a file system that can do it gets it.
  try {
    await s.sql('PRAGMA journal_mode = WAL');
  } catch {
    /* not available here */
  }
  await s.sql('PRAGMA foreign_keys = ON');
  // Every commit waits for the disk: a sale once written must survive a crash.
  await s.sql('PRAGMA synchronous = FULL');
  // Every page read that misses SQLite's own cache is a round trip to IndexedDB: keep a whole catalogue in
  // memory (the default 2 MB holds about 10,000 products), so searches scan memory, not IndexedDB.
  await s.sql('PRAGMA cache_size = -65536');
  // The browser's file systems give SQLite no temporary files: a sort too big for its memory budget would
  // spill to one and fail with "disk I/O error" (ordering a 50,000-product catalogue did).
  await s.sql('PRAGMA temp_store = MEMORY');
  for (const sql of BUAT) await s.sql(sql);

  await abaikan(s, 'ALTER TABLE pending_transactions ADD COLUMN server_nota TEXT');
  await abaikan(s, 'ALTER TABLE pending_layanan ADD COLUMN server_nota TEXT');
  // Sent sales are kept for weeks and looked up by either number after every accepted sale and for every
  // server tombstone: without this index those look-ups read every sent row. Made here, not with the
  // tables, because an older database gets the column only from the step above.
  await s.sql('CREATE INDEX IF NOT EXISTS idx_pending_server_nota ON pending_transactions(server_nota)');
  for (const t of QUEUE_TABLES) await abaikan(s, `ALTER TABLE ${t} ADD COLUMN next_attempt_at TEXT`);
  // A field sale goes out only under the session of the salesman who made it (rows of older versions carry
  // none and go with anyone).
  await abaikan(s, 'ALTER TABLE pending_sales_tx ADD COLUMN user_id TEXT');
  await abaikan(s, 'ALTER TABLE pending_sales_tx ADD COLUMN user_nama TEXT');
  await abaikan(s, 'ALTER TABLE products ADD COLUMN avatar_thumb_url TEXT');
  await abaikan(s, 'ALTER TABLE products ADD COLUMN avatar_url TEXT');
  await abaikan(s, 'ALTER TABLE products ADD COLUMN terjual INTEGER NOT NULL DEFAULT 0');
  await abaikan(s, 'ALTER TABLE products ADD COLUMN skala_qty INTEGER NOT NULL DEFAULT 1');

  const kolom = (await s.sql('PRAGMA table_info(products)')).rows.map((r) => r.name);
  if (!kolom.includes('item_type')) {
    // Raw materials stay in the local catalogue (the product list shows them) but out of selling; a batch
    // flag refuses an offline stock in without an expiry. The next pull must be a full one to fill both.
    await abaikan(s, "ALTER TABLE products ADD COLUMN item_type TEXT NOT NULL DEFAULT 'SELLABLE'");
    await abaikan(s, 'ALTER TABLE products ADD COLUMN batch_tracked INTEGER NOT NULL DEFAULT 0');
    await s.sql("DELETE FROM sync_meta WHERE key = 'catalog_cursor'");
  }
  if (!kolom.includes('rugi')) {
    await abaikan(s, 'ALTER TABLE products ADD COLUMN rugi INTEGER NOT NULL DEFAULT 0');
    // The next catalogue pull must be a full one, to fill the new column.
    await s.sql("DELETE FROM sync_meta WHERE key = 'catalog_cursor'");
  }

  // A send that a reload interrupted is tried again; its idempotency key makes that safe. A row whose claim
  // still runs is being sent by another page of this origin right now, and stays with it.
  for (const t of QUEUE_TABLES) {
    const { sql, params } = sqlLepasKlaimBerakhir(t);
    await s.sql(sql, params);
  }
}
