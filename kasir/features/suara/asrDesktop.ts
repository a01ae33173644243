// The desktop recogniser: the microphone is recorded with the browser's MediaRecorder and the server
// transcribes the recording. Only one recording runs at a time; every recording ends with one "end" event.
import { useEffect, useRef } from 'react';
import { aiApi } from '@/lib/api/kelompok/ai';
import type { OpsiASR } from '@/lib/suara';

export const PAKAI_ASR_SERVER = true;
/** Tried in this order: WebKitGTK records only MP4 (AAC), Chromium WebM (Opus). */
export const TIPE_REKAM = ['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4'] as const;
export const BATAS_REKAM_MS = 30_000;
export const BIT_REKAM = 32_000;
export const REKAMAN_MIN_BYTE = 2_000;

export interface AcaraAsr {
  result: { results: Array<{ transcript: string }>; isFinal: boolean };
  error: { error: string; message?: string };
  end: Record<string, never>;
}
export type NamaAcara = keyof AcaraAsr;

interface PerekamKelas {
  new (stream: MediaStream, opsi?: MediaRecorderOptions): MediaRecorder;
  isTypeSupported(tipe: string): boolean;
}

export interface JawabanTranskripsi {
  available?: boolean;
  teks?: string;
  message?: string;
}

/** What the recogniser uses of the browser and the server; tests give their own. */
export interface LingkunganRekam {
  Perekam: PerekamKelas | undefined;
  mintaMik: ((c: MediaStreamConstraints) => Promise<MediaStream>) | undefined;
  transkripsi: (audioBase64: string, mimetype: string) => Promise<JawabanTranskripsi>;
  pasangWaktu: (f: () => void, ms: number) => unknown;
  hapusWaktu: (h: unknown) => void;
}

export function lingkunganBrowser(): LingkunganRekam {
  const g = globalThis as { MediaRecorder?: PerekamKelas; navigator?: Navigator };
  const md = g.navigator?.mediaDevices;
  return {
    Perekam: typeof g.MediaRecorder === 'function' ? g.MediaRecorder : undefined,
    mintaMik: md && typeof md.getUserMedia === 'function' ? (c) => md.getUserMedia(c) : undefined,
    transkripsi: (b, t) => aiApi.transkripsiSuara(b, t) as Promise<JawabanTranskripsi>,
    pasangWaktu: (f, ms) => setTimeout(f, ms),
    hapusWaktu: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  };
}

/** The first recording type the browser supports, or null (then voice input is not possible). */
export function pilihTipeRekam(Perekam: Pick<PerekamKelas, 'isTypeSupported'> | undefined): string | null {
  if (!Perekam || typeof Perekam.isTypeSupported !== 'function') return null;
  for (const t of TIPE_REKAM) {
    try {
      if (Perekam.isTypeSupported(t)) return t;
    } catch {
      // a browser that throws for a type does not support it
    }
  }
  return null;
}

/** "audio/webm;codecs=opus" → "audio/webm": what the server is told. */
export function tipeDasar(tipe: string): string {
  return tipe.split(';')[0].trim().toLowerCase();
}

async function keBase64(blob: Blob): Promise<string> {
  const b = new Uint8Array(await blob.arrayBuffer());
  let s = '';
  for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));
  return btoa(s);
}

type Pendengar = { [K in NamaAcara]: Set<(e: AcaraAsr[K]) => void> };

export class AsrDesktop {
  private stream: MediaStream | null = null;
  private perekam: MediaRecorder | null = null;
  private potongan: Blob[] = [];
  private dibatalkan = false;
  private waktu: unknown = null;
  private pendengar: Pendengar = { result: new Set(), error: new Set(), end: new Set() };

  constructor(private lingkungan: () => LingkunganRekam = lingkunganBrowser) {}

  on<K extends NamaAcara>(nama: K, f: (e: AcaraAsr[K]) => void): () => void {
    (this.pendengar[nama] as Set<(e: AcaraAsr[K]) => void>).add(f);
    return () => void (this.pendengar[nama] as Set<(e: AcaraAsr[K]) => void>).delete(f);
  }

  private kirim<K extends NamaAcara>(nama: K, e: AcaraAsr[K]) {
    for (const f of [...this.pendengar[nama]]) (f as (x: AcaraAsr[K]) => void)(e);
  }

  isRecognitionAvailable(): boolean {
    const l = this.lingkungan();
    return Boolean(l.mintaMik) && pilihTipeRekam(l.Perekam) !== null;
  }

  async requestPermissionsAsync(): Promise<{ granted: boolean }> {
    const l = this.lingkungan();
    if (!l.mintaMik) return { granted: false };
    if (this.stream) return { granted: true };
    try {
      this.stream = await l.mintaMik({ audio: { echoCancellation: true, noiseSuppression: true } });
      return { granted: true };
    } catch {
      this.stream = null;
      return { granted: false };
    }
  }

  start(_opsi?: OpsiASR) {
    const l = this.lingkungan();
    const tipe = pilihTipeRekam(l.Perekam);
    if (!this.stream || !l.Perekam || !tipe) {
      this.kirim('error', { error: 'not-allowed' });
      this.kirim('end', {});
      return;
    }
    if (this.perekam) return;
    const stream = this.stream;
    let r: MediaRecorder;
    try {
      r = new l.Perekam(stream, { mimeType: tipe, audioBitsPerSecond: BIT_REKAM });
    } catch (e) {
      this.lepasStream();
      this.kirim('error', { error: 'audio-capture', message: e instanceof Error ? e.message : String(e) });
      this.kirim('end', {});
      return;
    }
    this.perekam = r;
    this.potongan = [];
    this.dibatalkan = false;
    r.ondataavailable = (ev: BlobEvent) => {
      if (ev.data && ev.data.size > 0) this.potongan.push(ev.data);
    };
    r.onstop = () => void this.selesai(r, tipe);
    r.start();
    this.waktu = l.pasangWaktu(() => this.stop(), BATAS_REKAM_MS);
  }

  stop() {
    const r = this.perekam;
    if (r && r.state !== 'inactive') r.stop();
    else this.lepasStream();
  }

  abort() {
    this.dibatalkan = true;
    this.stop();
  }

  private lepasStream() {
    for (const t of this.stream?.getTracks() ?? []) t.stop();
    this.stream = null;
  }

  private async selesai(r: MediaRecorder, tipeDiminta: string) {
    const l = this.lingkungan();
    // The recorder's own type: a browser may record another than asked, and the server must hear the truth.
    const tipe = tipeDasar(r.mimeType || tipeDiminta);
    const blob = new Blob(this.potongan, { type: tipe });
    this.potongan = [];
    this.perekam = null;
    if (this.waktu !== null) l.hapusWaktu(this.waktu);
    this.waktu = null;
    this.lepasStream();
    if (this.dibatalkan) {
      this.kirim('error', { error: 'aborted' });
      this.kirim('end', {});
      return;
    }
    if (blob.size < REKAMAN_MIN_BYTE) {
      this.kirim('error', { error: 'no-speech' });
      this.kirim('end', {});
      return;
    }
    try {
      const j = await l.transkripsi(await keBase64(blob), tipe);
      if (j?.available && typeof j.teks === 'string' && j.teks.trim()) {
        this.kirim('result', { results: [{ transcript: j.teks }], isFinal: true });
      } else if (j?.available) {
        this.kirim('error', { error: 'no-speech' });
      } else {
        this.kirim('error', { error: 'service-unavailable', ...(j?.message ? { message: j.message } : {}) });
      }
    } catch (e) {
      this.kirim('error', { error: 'network', message: e instanceof Error ? e.message : String(e) });
    }
    this.kirim('end', {});
  }
}

export const asrDesktop = new AsrDesktop();

/** Whether voice input is possible here (with server recognition: whether the desktop recogniser is). */
export function dukungSuara(): boolean {
  return PAKAI_ASR_SERVER && asrDesktop.isRecognitionAvailable();
}

export function useAsrDesktopEvent<K extends NamaAcara>(nama: K, f: (e: AcaraAsr[K]) => void) {
  const ref = useRef(f);
  ref.current = f;
  useEffect(() => asrDesktop.on(nama, (e) => ref.current(e)), [nama]);
}
