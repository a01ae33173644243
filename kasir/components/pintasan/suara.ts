// Push-to-talk: Ctrl+Space fires the voice store's trigger (start listening, or send what was heard); held
// for 400 ms and released it fires again, which sends. The voice store registers the trigger; until then the
// key is handled and nothing happens.

export interface PemicuSuara {
  /** Starts listening, or sends what was heard when already listening. */
  picu: () => void;
  /** Aborts the running dictation; nothing is sent. */
  batal: () => void;
  /** Whether dictation is running. */
  mendengar: () => boolean;
}

let pemicu: PemicuSuara | null = null;

/** Registers the voice trigger; answers its removal. */
export function daftarPemicuSuara(p: PemicuSuara): () => void {
  pemicu = p;
  return () => {
    if (pemicu === p) pemicu = null;
  };
}

export function pemicuSuara(): PemicuSuara | null {
  return pemicu;
}

export const TAHAN_BICARA_MS = 400;

interface TombolSuara {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
  shiftKey?: boolean;
  repeat?: boolean;
}

/**
 * The press state of push-to-talk. A press lasts until the first Space release or a blur of the window, so a
 * release that never arrived (the window lost the keys) cannot turn a later Space typed in a field into "held".
 */
export function buatTekanBicara(ambil: () => PemicuSuara | null = pemicuSuara, apple = false) {
  let tekan: { mulai: number; memulai: boolean } | null = null;
  return {
    /** Answers true when the key is push-to-talk's own (the caller marks it handled). */
    turun(e: TombolSuara, kini: number): boolean {
      const p = ambil();
      if (e.key === 'Escape' && p?.mendengar()) {
        p.batal();
        tekan = null;
        return true;
      }
      const mod = apple ? e.metaKey : e.ctrlKey;
      if (e.key !== ' ' || !mod || e.altKey || e.shiftKey) return false;
      if (e.repeat || tekan) return true;
      tekan = { mulai: kini, memulai: !(p?.mendengar() ?? false) };
      p?.picu();
      return true;
    },
    naik(e: { key: string }, kini: number): boolean {
      if (e.key !== ' ' || !tekan) return false;
      const t = tekan;
      tekan = null;
      const p = ambil();
      if (t.memulai && kini - t.mulai >= TAHAN_BICARA_MS && p?.mendengar()) p.picu();
      return true;
    },
    lepas() {
      tekan = null;
    },
    get ditekan() {
      return tekan !== null;
    },
  };
}
