import { describe, expect, it } from 'vitest';
import { AsrDesktop, BATAS_REKAM_MS, BIT_REKAM, pilihTipeRekam, tipeDasar, type AcaraAsr, type JawabanTranskripsi, type LingkunganRekam } from './asrDesktop';

// A recorder that records the given chunks: `stop` hands them over as the browser does (data, then stop).
function buatPerekam(didukung: string[], { tipeNyata, potongan }: { tipeNyata?: string; potongan: number[] }) {
  const dibuat: Array<{ opsi?: MediaRecorderOptions }> = [];
  class Palsu {
    static isTypeSupported(t: string) {
      return didukung.includes(t);
    }
    state: RecordingState = 'inactive';
    mimeType: string;
    ondataavailable: ((e: BlobEvent) => void) | null = null;
    onstop: (() => void) | null = null;
    constructor(_s: MediaStream, opsi?: MediaRecorderOptions) {
      this.mimeType = tipeNyata ?? opsi?.mimeType ?? '';
      dibuat.push({ opsi });
    }
    start() {
      this.state = 'recording';
    }
    stop() {
      this.state = 'inactive';
      for (const n of potongan) this.ondataavailable?.({ data: new Blob([new Uint8Array(n)]) } as BlobEvent);
      this.onstop?.();
    }
  }
  return { Perekam: Palsu as unknown as LingkunganRekam['Perekam'], dibuat };
}

function siapkan(o: { didukung?: string[]; tipeNyata?: string; potongan?: number[]; jawab?: () => Promise<JawabanTranskripsi>; tanpaMik?: boolean; tolakMik?: boolean }) {
  const { Perekam, dibuat } = buatPerekam(o.didukung ?? ['audio/webm;codecs=opus', 'audio/webm'], { tipeNyata: o.tipeNyata, potongan: o.potongan ?? [3000] });
  const kiriman: Array<{ b64: string; tipe: string }> = [];
  const waktu: Array<{ f: () => void; ms: number; dihapus: boolean }> = [];
  let trekBerhenti = 0;
  const l: LingkunganRekam = {
    Perekam,
    mintaMik: o.tanpaMik
      ? undefined
      : async () => {
          if (o.tolakMik) throw new Error('NotAllowedError');
          return { getTracks: () => [{ stop: () => void trekBerhenti++ }] } as unknown as MediaStream;
        },
    transkripsi: (b64, tipe) => {
      kiriman.push({ b64, tipe });
      return o.jawab ? o.jawab() : Promise.resolve({ available: true, teks: 'buka kasir' });
    },
    pasangWaktu: (f, ms) => {
      const w = { f, ms, dihapus: false };
      waktu.push(w);
      return w;
    },
    hapusWaktu: (h) => void ((h as { dihapus: boolean }).dihapus = true),
  };
  const asr = new AsrDesktop(() => l);
  const acara: Array<[string, unknown]> = [];
  let akhir: () => void = () => {};
  const selesai = new Promise<void>((r) => (akhir = r));
  for (const n of ['result', 'error', 'end'] as const)
    asr.on(n, (e: AcaraAsr[typeof n]) => {
      acara.push([n, e]);
      if (n === 'end') akhir();
    });
  return { asr, acara, kiriman, waktu, dibuat, selesai, trek: () => trekBerhenti };
}

describe('recording type', () => {
  it.each([
    [['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4'], 'audio/webm;codecs=opus'],
    [['audio/webm'], 'audio/webm'],
    [['audio/mp4'], 'audio/mp4'],
    [['audio/ogg'], null],
    [[], null],
  ])('supported %j → %s', (didukung, tipe) => {
    expect(pilihTipeRekam({ isTypeSupported: (t) => didukung.includes(t) })).toBe(tipe);
  });

  it('a browser without a recorder, or one that throws for every type, has none', () => {
    expect(pilihTipeRekam(undefined)).toBeNull();
    expect(pilihTipeRekam({ isTypeSupported: () => { throw new Error('x'); } })).toBeNull();
  });

  it.each([
    ['audio/webm;codecs=opus', 'audio/webm'],
    ['audio/mp4; codecs=mp4a', 'audio/mp4'],
    ['Audio/MP4', 'audio/mp4'],
  ])('%s is sent as %s', (a, b) => expect(tipeDasar(a)).toBe(b));

  it('voice input is not possible where no type is supported or the microphone is missing', () => {
    expect(siapkan({ didukung: [] }).asr.isRecognitionAvailable()).toBe(false);
    expect(siapkan({ tanpaMik: true }).asr.isRecognitionAvailable()).toBe(false);
    expect(siapkan({ didukung: ['audio/mp4'] }).asr.isRecognitionAvailable()).toBe(true);
  });
});

describe('AsrDesktop', () => {
  it('records, sends the recording as Base64 with its type and answers one final result', async () => {
    const t = siapkan({ potongan: [1500, 0, 1500] });
    expect(await t.asr.requestPermissionsAsync()).toEqual({ granted: true });
    t.asr.start();
    expect(t.dibuat[0].opsi).toEqual({ mimeType: 'audio/webm;codecs=opus', audioBitsPerSecond: BIT_REKAM });
    t.asr.stop();
    await t.selesai;
    expect(t.kiriman).toHaveLength(1);
    expect(t.kiriman[0].tipe).toBe('audio/webm');
    expect(atob(t.kiriman[0].b64)).toHaveLength(3000);
    expect(t.acara).toEqual([['result', { results: [{ transcript: 'buka kasir' }], isFinal: true }], ['end', {}]]);
    expect(t.trek()).toBe(1);
    expect(t.waktu[0].dihapus).toBe(true);
  });

  it('an MP4-only browser (WebKitGTK) records MP4 and says so to the server', async () => {
    const t = siapkan({ didukung: ['audio/mp4'], tipeNyata: 'audio/mp4; codecs=mp4a' });
    await t.asr.requestPermissionsAsync();
    t.asr.start();
    expect(t.dibuat[0].opsi?.mimeType).toBe('audio/mp4');
    t.asr.stop();
    await t.selesai;
    expect(t.kiriman.map((k) => k.tipe)).toEqual(['audio/mp4']);
  });

  it('a recording under 2,000 bytes is not sent: nothing heard', async () => {
    const t = siapkan({ potongan: [1999] });
    await t.asr.requestPermissionsAsync();
    t.asr.start();
    t.asr.stop();
    await t.selesai;
    expect(t.kiriman).toHaveLength(0);
    expect(t.acara).toEqual([['error', { error: 'no-speech' }], ['end', {}]]);
  });

  it('stops by itself after 30 s and transcribes', async () => {
    const t = siapkan({});
    await t.asr.requestPermissionsAsync();
    t.asr.start();
    expect(t.waktu[0].ms).toBe(BATAS_REKAM_MS);
    t.waktu[0].f();
    await t.selesai;
    expect(t.kiriman).toHaveLength(1);
    expect(t.acara[0][0]).toBe('result');
  });

  it('abort sends nothing and reports "aborted"', async () => {
    const t = siapkan({});
    await t.asr.requestPermissionsAsync();
    t.asr.start();
    t.asr.abort();
    await t.selesai;
    expect(t.kiriman).toHaveLength(0);
    expect(t.acara).toEqual([['error', { error: 'aborted' }], ['end', {}]]);
  });

  it.each<[string, () => Promise<JawabanTranskripsi>, AcaraAsr['error']]>([
    ['no text', () => Promise.resolve({ available: true, teks: '' }), { error: 'no-speech' }],
    ['not available', () => Promise.resolve({ available: false, message: 'Kovra Voice belum aktif untuk toko ini.' }), { error: 'service-unavailable', message: 'Kovra Voice belum aktif untuk toko ini.' }],
    ['a failed request', () => Promise.reject(new Error('Koneksi terputus')), { error: 'network', message: 'Koneksi terputus' }],
  ])('%s → an error, then the end', async (_n, jawab, galat) => {
    const t = siapkan({ jawab });
    await t.asr.requestPermissionsAsync();
    t.asr.start();
    t.asr.stop();
    await t.selesai;
    expect(t.acara).toEqual([['error', galat], ['end', {}]]);
  });

  it('without the microphone: not granted, and a start reports "not-allowed"', async () => {
    const t = siapkan({ tolakMik: true });
    expect(await t.asr.requestPermissionsAsync()).toEqual({ granted: false });
    t.asr.start();
    expect(t.acara).toEqual([['error', { error: 'not-allowed' }], ['end', {}]]);
    expect(t.dibuat).toHaveLength(0);
  });
});
