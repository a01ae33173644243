// Seeds the form's lines from the route, once per visit (`t`): "Tambah stok" from the product list (`kode`), or
// every variant of a parent (`induk`, "Beli semua variasi").
import { useEffect, useRef } from 'react';
import { useLocalSearchParams } from 'expo-router';
import { variasiApi } from '@/lib/api';
import { barisPembelianDariInduk, type DetailVariasi } from '@/features/barang/variasi';
import { barisDariParam, type BarisStok } from './logika';

export function useBarisAwal(setBaris: (f: (b: BarisStok[]) => BarisStok[]) => void, denganHarga = false): void {
  const param = useLocalSearchParams<Record<string, string>>();
  const t = typeof param.t === 'string' ? param.t : null;
  const terakhir = useRef<string | null>(null);
  useEffect(() => {
    if (t === null || t === terakhir.current) return;
    terakhir.current = t;
    if (param.induk) {
      const induk = param.induk;
      variasiApi
        .detail(induk)
        .then((d) =>
          setBaris((b) => [
            ...b,
            ...barisPembelianDariInduk(d as DetailVariasi, b).map(({ harga, ...l }) => ({ ...l, skala: 1, ...(denganHarga ? { harga } : {}) })),
          ]),
        )
        .catch(() => {
          /* the form stays as it was */
        });
      return;
    }
    if (param.kode) setBaris((b) => {
      const baru = barisDariParam(param, b, denganHarga);
      return baru ? [...b, baru] : b;
    });
  }, [t, param, setBaris, denganHarga]);
}
