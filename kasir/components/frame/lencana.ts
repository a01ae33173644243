// The counts on the tab badges: pieces in the cashier's cart (the service cart's lines join when it exists).
// The cart belongs to a feature, which the frame must not import: the cart registers a hook answering its
// count once at start-up, before anything renders; until then the count is 0.
import { useCallback } from 'react';
import type { NamaTab } from './tab';

/** A hook answering the number the cashier tab's badge shows. */
export type PakaiHitungKeranjang = () => number;

let pakaiHitungKasir: PakaiHitungKeranjang = () => 0;

/** Registers the cart's count hook; called once at start-up, before anything renders. */
export function daftarkanHitungKeranjang(hook: PakaiHitungKeranjang): void {
  pakaiHitungKasir = hook;
}

export function useLencanaTab(): (nama: NamaTab) => number {
  const kasir = pakaiHitungKasir();
  return useCallback((nama: NamaTab) => (nama === 'kasir' ? kasir : 0), [kasir]);
}
