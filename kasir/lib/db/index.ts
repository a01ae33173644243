// The cashier pages' own SQLite database, reached only through these functions.
export { getDatabase, pasangPabrikSaluran, antre, NAMA_DB, PESAN_DB_TIDAK_MERESPONS, type Db } from './inti';
export { QUEUE_TABLES, type TabelAntrean } from './skema';
export * from './meta';
export * from './katalog';
export * from './antrean';
export * from './toko';
