// Form validation: a validator maps values to messages per key; an empty or missing message is valid.

export type Galat = Record<string, string | undefined>;
export type Validator<T> = (v: T) => Galat;

function kosong(v: unknown): boolean {
  return v === null || v === undefined || (typeof v === 'string' && v.trim() === '');
}

export function wajib<T extends object>(kunci: ReadonlyArray<keyof T & string>, pesan = 'Wajib diisi'): Validator<T> {
  return (v) => {
    const g: Galat = {};
    for (const k of kunci) if (kosong((v as Record<string, unknown>)[k])) g[k] = pesan;
    return g;
  };
}

export function gabungValidator<T>(...vs: Array<Validator<T>>): Validator<T> {
  return (v) => {
    const g: Galat = {};
    for (const f of vs) for (const [k, m] of Object.entries(f(v))) if (m && !g[k]) g[k] = m;
    return g;
  };
}

export function adaGalat(g: Galat): boolean {
  return Object.values(g).some((m) => Boolean(m));
}

export function sudahBerubah(a: object, b: object): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  for (const k of new Set([...Object.keys(x), ...Object.keys(y)])) if (x[k] !== y[k]) return true;
  return false;
}

/** Structural equality of plain values, so a caller's fresh but equal object is recognised as the same. */
export function samaNilai(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (a instanceof Date || b instanceof Date) return a instanceof Date && b instanceof Date && a.getTime() === b.getTime();
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  return ka.every((k) => Object.prototype.hasOwnProperty.call(b, k) && samaNilai((a as never)[k], (b as never)[k]));
}
