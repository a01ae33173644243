// The assistant's opener, registered by the assistant panel once it is part of the frame; until then the help
// sheet offers no "Tanya Kovra".
import { useSyncExternalStore } from 'react';
import { useToast } from '@/components/kit';

export const PESAN_KASIR_SIBUK = 'Asisten disembunyikan selama ada keranjang aktif di kasir.';

export interface OpsiAsisten {
  pesan?: string;
  layar?: string;
}
/** Answers "sibuk" when it refuses because the cashier has an active cart. */
export type PembukaAsisten = (opsi: OpsiAsisten) => 'ok' | 'sibuk';

let pembuka: PembukaAsisten | null = null;
const pendengar = new Set<() => void>();

export function daftarPembukaAsisten(p: PembukaAsisten): () => void {
  pembuka = p;
  pendengar.forEach((f) => f());
  return () => {
    if (pembuka !== p) return;
    pembuka = null;
    pendengar.forEach((f) => f());
  };
}

function langgan(f: () => void) {
  pendengar.add(f);
  return () => void pendengar.delete(f);
}

export function useAdaAsisten(): boolean {
  return useSyncExternalStore(langgan, () => pembuka !== null, () => false);
}

export function useBukaAsisten() {
  const toast = useToast();
  return (opsi: OpsiAsisten = {}) => {
    if (!pembuka) return;
    if (pembuka(opsi) === 'sibuk') toast.show(PESAN_KASIR_SIBUK, 'info');
  };
}
