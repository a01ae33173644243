// The counts on the tab badges: pieces in the cashier's cart (the service cart's lines join when it exists).
import { useCallback } from 'react';
import { useCartStore } from '@/features/keranjang/useCartStore';
import { hitungLencanaKasir, type NamaTab } from './tab';

export function useLencanaTab(): (nama: NamaTab) => number {
  const kasir = useCartStore((s) => hitungLencanaKasir(s.items));
  return useCallback((nama: NamaTab) => (nama === 'kasir' ? kasir : 0), [kasir]);
}
