// The online state: optimistic at load, moved by the outcome of requests and by the platform's own view
// of the network. A failed request alone never marks the page offline; it makes the page ask the
// platform, and only the platform's "not connected" does.

import { onlineManager } from '@tanstack/react-query';
import { sinyalJaringan } from './sinyal';

export type SumberOnline = 'awal' | 'bukti' | 'sinyal' | 'probe';
export interface KeadaanOnline {
  online: boolean;
  sumber: SumberOnline;
  pada: number;
}
export type PeristiwaOnline =
  | { jenis: 'bukti-sukses' }
  | { jenis: 'bukti-gagal' }
  | { jenis: 'sinyal' | 'probe'; isConnected: boolean | null | undefined };

export const JEDA_PROBE_OFFLINE_MS = 5_000;

export function turunkanOnline(s: KeadaanOnline, e: PeristiwaOnline, now: number): KeadaanOnline {
  switch (e.jenis) {
    case 'bukti-sukses':
      return s.online && s.sumber === 'bukti' ? s : { online: true, sumber: 'bukti', pada: now };
    case 'bukti-gagal':
      return s;
    case 'sinyal':
    case 'probe':
      if (e.isConnected === true) return s.online ? s : { online: true, sumber: e.jenis, pada: now };
      if (e.isConnected === false) return s.online ? { online: false, sumber: e.jenis, pada: now } : s;
      return s;
  }
}

let keadaan: KeadaanOnline = { online: true, sumber: 'awal', pada: 0 };
const pelanggan = new Set<() => void>();
let timerProbe: ReturnType<typeof setInterval> | null = null;

export function keadaanOnline(): KeadaanOnline {
  return keadaan;
}

export function langganOnline(fn: () => void): () => void {
  pelanggan.add(fn);
  return () => {
    pelanggan.delete(fn);
  };
}

export function terapkanPeristiwaOnline(e: PeristiwaOnline): void {
  const berikut = turunkanOnline(keadaan, e, Date.now());
  if (berikut !== keadaan) {
    keadaan = berikut;
    onlineManager.setOnline(berikut.online);
    for (const fn of [...pelanggan]) fn();
    if (!berikut.online && !timerProbe) {
      timerProbe = setInterval(() => void probe(), JEDA_PROBE_OFFLINE_MS);
    } else if (berikut.online && timerProbe) {
      clearInterval(timerProbe);
      timerProbe = null;
    }
    return;
  }
  if (e.jenis === 'bukti-gagal') void probe();
}

export function laporkanJaringan(hasil: 'sukses' | 'gagal'): void {
  terapkanPeristiwaOnline({ jenis: hasil === 'sukses' ? 'bukti-sukses' : 'bukti-gagal' });
}

async function probe(): Promise<void> {
  try {
    terapkanPeristiwaOnline({ jenis: 'probe', isConnected: await sinyalJaringan.tersambung() });
  } catch {
    /* a failing probe is ignored */
  }
}

export async function periksaUlangOnline(): Promise<boolean> {
  await probe();
  return keadaan.online;
}

sinyalJaringan.dengar((isConnected) => terapkanPeristiwaOnline({ jenis: 'sinyal', isConnected }));
