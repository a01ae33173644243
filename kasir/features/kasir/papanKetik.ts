// The cashier's keys: function keys and their command-key twins, and a barcode scanner that types as a
// keyboard (a burst of keys ending in Enter) wherever the focus happens to be.
import { useEffect, useMemo, useRef } from 'react';
import { usePintasan, type PetaPintasan } from '@/components/pintasan';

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

function dalamIsian(t: EventTarget | null): boolean {
  const el = t as HTMLElement | null;
  if (!el || !el.tagName) return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable;
}

/** While `aktif`: the shortcuts (muted under an overlay layer), and scanner bursts typed outside any field. */
export function useTombolKasir(aktif: boolean, jalankan: (a: AksiTombol) => void, pindai: (kode: string) => void) {
  const ref = useRef({ jalankan, pindai });
  ref.current = { jalankan, pindai };
  const peta = useMemo<PetaPintasan>(() => {
    const p: Record<string, () => void> = {};
    const ikat = (a: AksiTombol, ...kombinasi: string[]) => {
      for (const k of kombinasi) p[k] = () => ref.current.jalankan(a);
    };
    ikat('cari', 'f3', 'mod+f');
    ikat('bayar', 'f4', 'mod+b');
    ikat('hapus-terakhir', 'f8', 'mod+d');
    return p;
  }, []);
  usePintasan(peta, aktif);
  useEffect(() => {
    if (!aktif || typeof window === 'undefined') return;
    const kumpul = buatPengumpulPindai();
    const tekan = (e: KeyboardEvent) => {
      if (e.defaultPrevented) return;
      if (aksiDariTombol(e)) return;
      if (dalamIsian(e.target) || e.ctrlKey || e.metaKey || e.altKey) return;
      const kode = kumpul(e.key, performance.now());
      if (kode) {
        e.preventDefault();
        ref.current.pindai(kode);
      }
    };
    // In the capture phase: the text fields stop a key's propagation before it would bubble here.
    window.addEventListener('keydown', tekan, true);
    return () => window.removeEventListener('keydown', tekan, true);
  }, [aktif]);
}
