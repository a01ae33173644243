// The cashier grid's answer (its rows, whether a search is on its way, the query it answers), kept outside the
// screen's state: an answer renders the grid that follows it, not the header, the cart panel and the sheets.
import { useCallback, useSyncExternalStore } from 'react';

export interface KeadaanHasil<T> {
  produk: T[];
  /** A search is on its way. */
  memuat: boolean;
  /** The query of the text the grid answers (its empty state words a search that found nothing). */
  query: string;
}

export function buatHasilCari<T>(awal?: Partial<KeadaanHasil<T>>) {
  let keadaan: KeadaanHasil<T> = { produk: [], memuat: true, query: '', ...awal };
  const pendengar = new Set<() => void>();
  const atur = (ubah: Partial<KeadaanHasil<T>> | ((k: KeadaanHasil<T>) => Partial<KeadaanHasil<T>>)) => {
    const u = typeof ubah === 'function' ? ubah(keadaan) : ubah;
    // Nothing changed, nothing heard: a search that keeps the same rows renders nothing.
    if (!(Object.keys(u) as Array<keyof KeadaanHasil<T>>).some((k) => !Object.is(u[k], keadaan[k]))) return;
    keadaan = { ...keadaan, ...u };
    for (const f of [...pendengar]) f();
  };
  return {
    baca: () => keadaan,
    atur,
    /** The rows from the rows before (the same array keeps the grid as it is). */
    aturProduk: (f: (lama: T[]) => T[]) => atur((k) => ({ produk: f(k.produk) })),
    ikuti: (f: () => void) => {
      pendengar.add(f);
      return () => {
        pendengar.delete(f);
      };
    },
  };
}
export type HasilCari<T> = ReturnType<typeof buatHasilCari<T>>;

/** One part of the answer; the component renders again only when that part changes. */
export function useHasilCari<T, U>(hasil: HasilCari<T>, pilih: (k: KeadaanHasil<T>) => U): U {
  const baca = useCallback(() => pilih(hasil.baca()), [hasil, pilih]);
  return useSyncExternalStore(hasil.ikuti, baca, baca);
}
