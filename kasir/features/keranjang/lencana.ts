// The cashier tab's badge count, read from the cart: the frame takes it through its registration.
import { hitungLencanaKasir } from '@/components/frame/tab';
import { useCartStore } from './useCartStore';

export function useLencanaKasir(): number {
  return useCartStore((s) => hitungLencanaKasir(s.items));
}
