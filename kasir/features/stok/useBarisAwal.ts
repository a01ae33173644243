// Seeds the form's lines from the route ("Tambah stok" from the product list), once per visit (`t`).
import { useEffect, useRef } from 'react';
import { useLocalSearchParams } from 'expo-router';
import { barisDariParam, type BarisStok } from './logika';

export function useBarisAwal(setBaris: (f: (b: BarisStok[]) => BarisStok[]) => void, denganHarga = false): void {
  const param = useLocalSearchParams<Record<string, string>>();
  const t = typeof param.t === 'string' ? param.t : null;
  const terakhir = useRef<string | null>(null);
  useEffect(() => {
    if (t === null || t === terakhir.current) return;
    terakhir.current = t;
    // A parent of variations (`induk`) is the purchase form's; this form seeds single products only.
    if (param.induk) return;
    if (param.kode) setBaris((b) => {
      const baru = barisDariParam(param, b, denganHarga);
      return baru ? [...b, baru] : b;
    });
  }, [t, param, setBaris, denganHarga]);
}
