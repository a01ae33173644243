import { useSyncExternalStore } from 'react';
import { keadaanOnline, langganOnline, type KeadaanOnline } from './keadaan';

export function useOnlineStatus(): KeadaanOnline {
  return useSyncExternalStore(langganOnline, keadaanOnline, keadaanOnline);
}
