// The cashier pages' own SQLite database, reached only through these functions.
export {
  getDatabase,
  lepasDatabase,
  PESAN_DB_DILEPAS,
  pasangPabrikSaluran,
  aturBatasWaktuDb,
  antre,
  antreTulis,
  NAMA_DB,
  PESAN_DB_TIDAK_MERESPONS,
  BATAS_PANGGILAN_MS,
  pesanDbMacet,
  TulisanBasi,
  profilTransaksi,
  profilCari,
  type Db,
  type PenjagaTulis,
} from './inti';
export { GalatPekerja, PESAN_PEKERJA_MATI } from './saluran';
export { QUEUE_TABLES, type TabelAntrean } from './skema';
export * from './meta';
export * from './katalog';
export * from './antrean';
export * from './toko';
export { siapkanIndeksPindai, bangunIndeksPindai, cariDiIndeks, aturIndeksPindaiUji } from './indeksPindai';
