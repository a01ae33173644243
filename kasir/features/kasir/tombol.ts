// The cashier's keys as data: which key is which command, and how a scanner's burst is told from typing.
// Pure, so it is tested without the hooks that listen for the keys.
export const MAC = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform ?? '');

/** The platform's command key with a letter: "Ctrl+F", or "⌘F" on a Mac. */
export function labelMod(huruf: string): string {
  return MAC ? `⌘${huruf.toUpperCase()}` : `Ctrl+${huruf.toUpperCase()}`;
}

export const HINT_KASIR =
  `Enter tambah · 3*kode = 3 buah · F3/${labelMod('F')} cari · F4/${labelMod('B')} bayar · F8/${labelMod('D')} hapus baris terakhir`;

export type AksiTombol = 'cari' | 'bayar' | 'hapus-terakhir';

/** Which cashier action a key press asks for, if any. */
export function aksiDariTombol(e: { key: string; ctrlKey?: boolean; metaKey?: boolean; altKey?: boolean; shiftKey?: boolean }): AksiTombol | null {
  const mod = MAC ? e.metaKey : e.ctrlKey;
  if (e.altKey) return null;
  if (e.key === 'F3' || (mod && !e.shiftKey && e.key.toLowerCase() === 'f')) return 'cari';
  if (e.key === 'F4' || (mod && !e.shiftKey && e.key.toLowerCase() === 'b')) return 'bayar';
  if (e.key === 'F8' || (mod && !e.shiftKey && e.key.toLowerCase() === 'd')) return 'hapus-terakhir';
  return null;
}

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

export function dalamIsian(t: EventTarget | null): boolean {
  const el = t as HTMLElement | null;
  if (!el || !el.tagName) return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable;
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
