// The generation of the products and their sales units as this page knows them: moved before any statement
// that may change either is sent to the worker (and whenever a connection opens), so that a copy of them read
// earlier is known to be old before the database itself has changed.

let generasi = 0;
const pendengar = new Set<() => void>();

export const generasiKatalog = (): number => generasi;

export function katalogBerubah(): void {
  generasi++;
  for (const f of pendengar) f();
}

export function ikutiKatalog(f: () => void): () => void {
  pendengar.add(f);
  return () => void pendengar.delete(f);
}

/** Whether a statement may change the products or their sales units (every statement but a plain read). */
export function mengubahKatalog(sql: string): boolean {
  return /product(s|_units)/i.test(sql) && !/^\s*SELECT\b/i.test(sql);
}
