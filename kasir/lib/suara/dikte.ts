// Dictation text and recogniser options.

export const BAHASA_ASR = 'id-ID';

export function susunTeksDikte({ awal, final, sementara }: { awal: string; final: string; sementara: string }): string {
  const a = (awal ?? '').trim();
  const b = `${final ?? ''}${sementara ?? ''}`.trim();
  return [a, b].filter(Boolean).join(' ');
}

export function tambahFinal(final: string, baru: string): string {
  return `${final}${baru} `;
}

export const galatDiam = (kode: string) => kode === 'no-speech' || kode === 'aborted';
export const galatIzin = (kode: string) => kode === 'not-allowed' || kode === 'service-not-allowed';

export interface OpsiASR {
  lang: string;
  interimResults: boolean;
  continuous: boolean;
  requiresOnDeviceRecognition?: boolean;
  contextualStrings?: string[];
}

export function opsiASR({ luring = false, petunjuk = [] }: { luring?: boolean; petunjuk?: string[] } = {}): OpsiASR {
  return {
    lang: BAHASA_ASR,
    interimResults: true,
    continuous: false,
    ...(luring ? { requiresOnDeviceRecognition: true } : {}),
    ...(petunjuk.length ? { contextualStrings: petunjuk } : {}),
  };
}

/** How long the round voice button is held before listening starts (a shorter press is a tap). */
export const TAHAN_SUARA_MS = 1_000;
export const PESAN_TANPA_PENGENAL = 'Perangkat ini belum bisa mengenali ucapan untuk Kovra Voice.';
