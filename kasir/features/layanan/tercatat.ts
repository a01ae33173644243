// The service sale just recorded, handed to its detail screen as it was written: the detail then shows it
// without a read of its own, which with a long queue being sent would wait behind the background pass's
// statements (the database answers one call at a time). Taken once; any later read goes to the database.
import type { BarisLayanan } from '@/lib/db';

let tercatat: BarisLayanan | null = null;

export function serahkanTercatat(row: BarisLayanan): void {
  tercatat = row;
}

/** The row recorded last when it is `id`'s, once; null otherwise. */
export function ambilTercatat(id: string): BarisLayanan | null {
  if (!tercatat || tercatat.id !== id) return null;
  const r = tercatat;
  tercatat = null;
  return r;
}
