export * from './keadaan';
export { useOnlineStatus } from './useOnlineStatus';
