export * from './keadaan';
export { useOnlineStatus } from './useOnlineStatus';
export { OfflineBanner, PESAN_OFFLINE, PESAN_KEMBALI_ONLINE } from './OfflineBanner';
