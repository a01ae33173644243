// Paged report rows.

/** The rows of every page in order; a row whose `_key` was seen before is dropped, a row without one kept. */
export function gabungBarisLaporan<T extends { _key?: unknown }>(halaman: ReadonlyArray<readonly T[] | { rows: readonly T[] } | null | undefined>): T[] {
  const dilihat = new Set<unknown>();
  const hasil: T[] = [];
  for (const h of halaman) {
    const rows = Array.isArray(h) ? h : ((h as { rows?: readonly T[] } | null)?.rows ?? []);
    for (const r of rows) {
      const k = r?._key;
      if (k !== undefined && k !== null) {
        if (dilihat.has(k)) continue;
        dilihat.add(k);
      }
      hasil.push(r);
    }
  }
  return hasil;
}
