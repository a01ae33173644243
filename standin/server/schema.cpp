/*
 * Brings a SQLite database, empty or already in use, to the table layout the server works with. It
 * runs in three steps that depend on their order: one script creates tables and indexes, a loop
 * then compares a list of later columns with what each table really has and adds those not found,
 * and two inserts seed the starting rows. Each step checks for or tolerates what already exists,
 * so running it again keeps the stored data, and a run that stopped halfway can be repeated.
 */
#include "db.h"

namespace qiro {

// Tables are created when missing; a later column goes in with its own guarded ALTER.
void migrate(Db& db) {
  // IF NOT EXISTS looks at the table's name alone, so editing a column here changes nothing in a
  // database that already has the table; such a change also needs an entry in `later`. An index
  // over a column found only in `later` must be created after the loop, because the column does
  // not exist yet at this point. The ON DELETE CASCADE clauses work only on a connection with
  // SQLite's foreign_keys setting on. Tables without a REFERENCES clause, such as images,
  // idempotency and store_counters, keep their rows when a store is deleted.
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS meta (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS users (
  id            TEXT PRIMARY KEY,
  email         TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name          TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  nohp          TEXT NOT NULL DEFAULT '',
  alamat        TEXT NOT NULL DEFAULT '',
  tgllahir      TEXT NOT NULL DEFAULT '',
  username      TEXT NOT NULL DEFAULT '',
  created_at    TEXT NOT NULL
);

-- Bearer sessions; only the SHA-256 of a token is kept.
CREATE TABLE IF NOT EXISTS sessions (
  token_hash      TEXT PRIMARY KEY,
  user_id         TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  active_store_id TEXT,
  created_at      TEXT NOT NULL,
  expires_at      INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id);

CREATE TABLE IF NOT EXISTS stores (
  id         TEXT PRIMARY KEY,
  name       TEXT NOT NULL,
  slug       TEXT NOT NULL UNIQUE,
  store_type TEXT NOT NULL DEFAULT 'RETAIL',
  settings   TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL
);

-- Role OWNER, ADMIN, KASIR or SALES; `rights` optionally overrides the role's menu rights (JSON).
CREATE TABLE IF NOT EXISTS memberships (
  store_id TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  user_id  TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role     TEXT NOT NULL,
  jabatan  TEXT NOT NULL DEFAULT '',
  rights   TEXT,
  PRIMARY KEY (store_id, user_id)
);

CREATE TABLE IF NOT EXISTS counters (
  name  TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);

-- Quantities (sisa, terjual) are integers scaled by skala_qty. `rev` orders changes for delta pulls;
-- a deleted row stays as a tombstone.
CREATE TABLE IF NOT EXISTS products (
  store_id  TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode      TEXT NOT NULL,
  nama      TEXT NOT NULL,
  barcode   TEXT NOT NULL DEFAULT '',
  kategori  TEXT NOT NULL DEFAULT '',
  satuan    TEXT NOT NULL DEFAULT 'pcs',
  hargajual INTEGER NOT NULL DEFAULT 0,
  hargabeli INTEGER NOT NULL DEFAULT 0,
  skala_qty INTEGER NOT NULL DEFAULT 1,
  sisa      INTEGER NOT NULL DEFAULT 0,
  terjual   INTEGER NOT NULL DEFAULT 0,
  avatar    TEXT,
  units     TEXT NOT NULL DEFAULT '[]',
  prices    TEXT NOT NULL DEFAULT '[]',
  rev       INTEGER NOT NULL,
  deleted   INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (store_id, kode)
);
CREATE INDEX IF NOT EXISTS products_rev ON products(store_id, rev);

CREATE TABLE IF NOT EXISTS customers (
  store_id        TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode            TEXT NOT NULL,
  nama            TEXT NOT NULL,
  kode_tipe_harga TEXT,
  nohp            TEXT NOT NULL DEFAULT '',
  email           TEXT NOT NULL DEFAULT '',
  aktif           INTEGER NOT NULL DEFAULT 1,
  tgldaftar       TEXT NOT NULL DEFAULT '',
  alamat          TEXT NOT NULL DEFAULT '',
  rev             INTEGER NOT NULL,
  deleted         INTEGER NOT NULL DEFAULT 0,
  updated_at      TEXT NOT NULL,
  PRIMARY KEY (store_id, kode)
);
CREATE INDEX IF NOT EXISTS customers_rev ON customers(store_id, rev);

-- Cashier seats: one row per device that ever claimed in a store. seat_no NULL = the claim was lost or
-- released (the device then gets CLAIM_LOST instead of DEVICE_NOT_CLAIMED).
CREATE TABLE IF NOT EXISTS seats (
  store_id     TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  device_id    TEXT NOT NULL,
  seat_no      INTEGER,
  secret_hash  TEXT NOT NULL,
  label        TEXT NOT NULL DEFAULT '',
  platform     TEXT NOT NULL DEFAULT '',
  user_id      TEXT,
  claimed_at   TEXT NOT NULL,
  last_seen_ms INTEGER NOT NULL,
  pending      INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (store_id, device_id)
);

-- The first answer to each idempotent write, per store, device, kind and key.
CREATE TABLE IF NOT EXISTS idempotency (
  store_id   TEXT NOT NULL,
  device_id  TEXT NOT NULL,
  kind       TEXT NOT NULL,
  key        TEXT NOT NULL,
  answer     TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (store_id, device_id, kind, key)
);

-- Recorded sales: kind POS (counter), LAYANAN (service), SALES (field sales).
CREATE TABLE IF NOT EXISTS sales (
  id              INTEGER PRIMARY KEY,
  store_id        TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kind            TEXT NOT NULL,
  no              INTEGER NOT NULL,
  nota            TEXT NOT NULL,
  client_nota     TEXT,
  idempotency_key TEXT NOT NULL,
  device_id       TEXT NOT NULL,
  user_id         TEXT NOT NULL,
  total           INTEGER NOT NULL DEFAULT 0,
  payload         TEXT NOT NULL,
  created_at      TEXT NOT NULL,
  recorded_at     TEXT NOT NULL,
  deleted_at      TEXT,
  deleted_rev     INTEGER
);
CREATE INDEX IF NOT EXISTS sales_store ON sales(store_id, kind, nota);

CREATE TABLE IF NOT EXISTS stock_moves (
  id              INTEGER PRIMARY KEY,
  store_id        TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  arah            TEXT NOT NULL,
  nota            TEXT NOT NULL,
  idempotency_key TEXT,
  user_id         TEXT NOT NULL,
  payload         TEXT NOT NULL,
  created_at      TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS expenses (
  id              INTEGER PRIMARY KEY,
  store_id        TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode            TEXT NOT NULL,
  nama            TEXT NOT NULL,
  tipe            TEXT NOT NULL DEFAULT '',
  biaya           INTEGER NOT NULL,
  tanggal         TEXT NOT NULL,
  keterangan      TEXT,
  idempotency_key TEXT,
  user_id         TEXT NOT NULL,
  created_at      TEXT NOT NULL
);

-- Per-store running numbers (sale, service, stock move and expense numbering).
CREATE TABLE IF NOT EXISTS store_counters (
  store_id TEXT NOT NULL,
  name     TEXT NOT NULL,
  value    INTEGER NOT NULL,
  PRIMARY KEY (store_id, name)
);

-- Uploaded images (product photos, store logos), served by /resources/image.
CREATE TABLE IF NOT EXISTS images (
  id         TEXT PRIMARY KEY,
  store_id   TEXT NOT NULL,
  mime       TEXT NOT NULL,
  data       BLOB NOT NULL,
  created_at TEXT NOT NULL
);

-- A store's roles: a membership's `jabatan` names one, and a member's menu levels derive from its levels
-- (JSON, module code to 0-5). The membership's `role` stays the tier (OWNER, ADMIN, KASIR, SALES).
CREATE TABLE IF NOT EXISTS roles (
  store_id TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode     TEXT NOT NULL,
  nama     TEXT NOT NULL,
  levels   TEXT NOT NULL DEFAULT '{}',
  PRIMARY KEY (store_id, kode)
);

-- Business assets: money in whole rupiah; a category's useful life is the default of its assets (0 = none).
CREATE TABLE IF NOT EXISTS asset_categories (
  id                 INTEGER PRIMARY KEY,
  store_id           TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode               TEXT NOT NULL,
  nama               TEXT NOT NULL,
  umur_manfaat_bulan INTEGER NOT NULL DEFAULT 0,
  UNIQUE (store_id, kode)
);
CREATE TABLE IF NOT EXISTS assets (
  id                 INTEGER PRIMARY KEY,
  store_id           TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode               TEXT NOT NULL,
  nama               TEXT NOT NULL,
  kategori_kode      TEXT,
  status             TEXT NOT NULL DEFAULT 'AKTIF',
  tanggal_perolehan  TEXT NOT NULL,
  nilai_perolehan    INTEGER NOT NULL,
  nilai_residu       INTEGER NOT NULL DEFAULT 0,
  umur_manfaat_bulan INTEGER,
  lokasi             TEXT NOT NULL DEFAULT '',
  penanggung_jawab   TEXT NOT NULL DEFAULT '',
  no_seri            TEXT NOT NULL DEFAULT '',
  garansi_berakhir   TEXT,
  keterangan         TEXT NOT NULL DEFAULT '',
  nilai_pelepasan    INTEGER,
  created_at         TEXT NOT NULL,
  UNIQUE (store_id, kode)
);
CREATE TABLE IF NOT EXISTS asset_moves (
  id       INTEGER PRIMARY KEY,
  asset_id INTEGER NOT NULL REFERENCES assets(id) ON DELETE CASCADE,
  tanggal  TEXT NOT NULL,
  jenis    TEXT NOT NULL,
  dari     TEXT,
  ke       TEXT,
  alasan   TEXT
);
CREATE TABLE IF NOT EXISTS asset_maintenance (
  id          INTEGER PRIMARY KEY,
  asset_id    INTEGER NOT NULL REFERENCES assets(id) ON DELETE CASCADE,
  jenis       TEXT NOT NULL,
  jatuh_tempo TEXT,
  biaya       INTEGER NOT NULL DEFAULT 0,
  selesai     INTEGER NOT NULL DEFAULT 0
);

-- Categories and brands of a store's catalogue (jenis 'kategori' or 'merek'); products refer to them by name.
CREATE TABLE IF NOT EXISTS product_refs (
  store_id TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  jenis    TEXT NOT NULL,
  kode     TEXT NOT NULL,
  nama     TEXT NOT NULL,
  PRIMARY KEY (store_id, jenis, kode)
);

-- A product's photo gallery; the primary photo is the product's avatar.
CREATE TABLE IF NOT EXISTS product_images (
  id         INTEGER PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode       TEXT NOT NULL,
  path       TEXT NOT NULL,
  is_primary INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);

-- Received lots (stock in): quantity at the product's scale.
CREATE TABLE IF NOT EXISTS stock_lots (
  id         INTEGER PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode       TEXT NOT NULL,
  batch      TEXT NOT NULL,
  expired    TEXT,
  qty        INTEGER NOT NULL,
  supplier   TEXT,
  note       TEXT,
  nota       TEXT,
  created_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS suppliers (
  store_id TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode     TEXT NOT NULL,
  nama     TEXT NOT NULL,
  PRIMARY KEY (store_id, kode)
);

-- The first answer of an applied import, per store and SHA-256 of the file bytes and the mapping.
CREATE TABLE IF NOT EXISTS import_results (
  store_id   TEXT NOT NULL,
  hash       TEXT NOT NULL,
  answer     TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (store_id, hash)
);

CREATE TABLE IF NOT EXISTS account_deletion_requests (
  id         INTEGER PRIMARY KEY,
  user_id    TEXT NOT NULL,
  alasan     TEXT,
  created_at TEXT NOT NULL
);
)SQL");
  // Columns that came after a table's first version.
  const struct {
    // `decl` is pasted after the column name in the ALTER, so it holds the type and constraints as
    // SQL text. SQLite refuses to add a NOT NULL column without a non-null default, and it cannot
    // add a PRIMARY KEY or UNIQUE column this way. Entries without a default, such as
    // batas_per_transaksi, read as NULL in rows that were there before. Where a column also stands
    // in the CREATE script, as products.prices does, keep both declarations the same, or new and
    // older databases will differ.
    const char *table, *column, *decl;
  } later[] = {
      {"products", "prices", "TEXT NOT NULL DEFAULT '[]'"},
      {"customers", "nohp", "TEXT NOT NULL DEFAULT ''"},
      {"customers", "email", "TEXT NOT NULL DEFAULT ''"},
      {"customers", "aktif", "INTEGER NOT NULL DEFAULT 1"},
      {"customers", "tgldaftar", "TEXT NOT NULL DEFAULT ''"},
      // SHA-256 of the payload a key was first recorded with; a key reused for another payload is refused.
      {"idempotency", "payload_hash", "TEXT"},
      {"products", "brand", "TEXT NOT NULL DEFAULT ''"},
      {"products", "item_type", "TEXT NOT NULL DEFAULT 'SELLABLE'"},
      {"products", "batch_tracked", "INTEGER NOT NULL DEFAULT 0"},
      {"products", "golongan_obat", "TEXT NOT NULL DEFAULT 'NONE'"},
      {"products", "zat_aktif", "TEXT NOT NULL DEFAULT ''"},
      {"products", "batas_per_transaksi", "INTEGER"},
      // Scaled like sisa; 0 = no low-stock warning.
      {"products", "stokmin", "INTEGER NOT NULL DEFAULT 0"},
      {"products", "keterangan", "TEXT NOT NULL DEFAULT ''"},
      // A sample product made with the store; `dipakai` once it was sold, bought or moved.
      {"products", "contoh", "INTEGER NOT NULL DEFAULT 0"},
      {"products", "dipakai", "INTEGER NOT NULL DEFAULT 0"},
      {"suppliers", "nohp", "TEXT"},
      {"suppliers", "alamat", "TEXT"},
      {"suppliers", "tgldaftar", "TEXT"},
  };
  // Runs on a new database too: the script above already gives it products.prices and the four
  // customers columns, which are skipped, while the other entries, such as products.brand and
  // suppliers.nohp, are added here. The tables must exist by now, since altering a missing one
  // fails. ALTER appends at the end of a table, so column order can differ between databases; read
  // and insert by column name, not by position.
  for (const auto& col : later) {
    bool present = false;
    for (const auto& r : db.query(std::string("PRAGMA table_info(") + col.table + ")"))
      if (r["name"] == col.column) present = true;
    // SQLite has no IF NOT EXISTS for ADD COLUMN, and adding a column twice is an error, so
    // without this test the second run would fail. For the brand entry the text becomes ALTER
    // TABLE products ADD COLUMN brand TEXT NOT NULL DEFAULT '', and existing products then read as
    // having an empty brand.
    if (!present) db.exec(std::string("ALTER TABLE ") + col.table + " ADD COLUMN " + col.column + " " + col.decl);
  }
  // A new database starts this counter at 0. OR IGNORE leaves an existing row alone, as `name` is
  // the primary key; with OR REPLACE each run would set the counter back to 0 while rows already
  // carry higher `rev` values, which would break the order that delta pulls rely on.
  db.run("INSERT OR IGNORE INTO counters(name, value) VALUES ('rev', 0)");
  // Keeps the time of the first run, because later runs find the key and are ignored. The time is
  // in UTC, and %f gives seconds with three decimals, so the value looks like
  // 2024-05-01T08:30:07.123Z.
  db.run("INSERT OR IGNORE INTO meta(key, value) VALUES ('created_at', strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
}

}  // namespace qiro
