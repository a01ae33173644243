// Offline queues and synchronisation.
export * from './klasifikasi';
export * from './status';
export * from './kebijakan';
export * from './store';
export * from './kirim';
export * from './antreTulis';
export {
  tarikKatalog,
  refreshReceiptLogo,
  prefetchProductImages,
  urutkanPrefetch,
  kunciCacheGambar,
  aturPenerimaOpsi,
  parseReceiptStoreProfile,
  logoCacheKeyOf,
  PESAN_KATALOG_TIDAK_VALID,
  type StatusLogo,
} from './katalog';
export * from './penuh';
export { aturPengulang, jadwalkanUlang, LEWAT_ULANG_MS, JEDA_COBA_LAGI_MS, type Pengulang } from './ulang';
// useAutoSync lives in './useAutoSync' (it pulls in the UI runtime).
