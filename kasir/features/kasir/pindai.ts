// A barcode scanner typing as a keyboard: how its bursts are told from a person's typing, outside the text fields
// and while a sheet of choices is open. Pure, so the rules are tested without a page.

/** Keys of one scan arrive within this of each other; a person types slower. */
export const JEDA_TOMBOL_PEMINDAI_MS = 50;
export const PANJANG_MIN_PINDAI = 3;

/**
 * Collects a scanner's burst outside the text fields: printable keys arriving fast, then Enter. Answers the
 * code when Enter ends such a burst, else null.
 */
export function buatPengumpulPindai(jeda = JEDA_TOMBOL_PEMINDAI_MS, minimal = PANJANG_MIN_PINDAI) {
  let buffer = '';
  let terakhir = -Infinity;
  let cepat = true;
  return (key: string, kini: number): string | null => {
    if (key === 'Enter') {
      const kode = buffer;
      const sah = cepat && kode.length >= minimal && kini - terakhir <= jeda * 4;
      buffer = '';
      cepat = true;
      return sah ? kode : null;
    }
    if (key.length !== 1) return null;
    if (buffer && kini - terakhir > jeda) {
      // Too slow: a person typing; start again from this key.
      buffer = '';
      cepat = true;
    }
    buffer += key;
    terakhir = kini;
    return null;
  };
}

/** Gaps a burst may have while a sheet of choices is open, where no typed key means anything else. */
export const JEDA_TAHAN_MS = 1_000;

/**
 * Collects what arrives while a sheet of choices is open: printable keys other than Space (which picks a
 * choice) go into the burst; Enter after at least `minimal` of them ends it and answers the code, which is
 * then not the sheet's Enter. A plain Enter (no burst) answers null and stays the sheet's.
 */
export function buatPenahanPindai(jeda = JEDA_TAHAN_MS, minimal = PANJANG_MIN_PINDAI) {
  let buffer = '';
  let terakhir = -Infinity;
  return {
    tombol(key: string, kini: number): 'kode' | 'tahan' | null {
      if (key === 'Enter') return buffer.length >= minimal ? 'kode' : ((buffer = ''), null);
      if (key.length !== 1 || key === ' ') return null;
      if (kini - terakhir > jeda) buffer = '';
      buffer += key;
      terakhir = kini;
      return 'tahan';
    },
    ambil(): string {
      const k = buffer;
      buffer = '';
      return k;
    },
  };
}
