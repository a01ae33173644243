import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BATAS_DIAM_MS, SambunganCs } from './stream';
import { bukaUrlLuar } from './lampiran';
import { keadaanGatewayShell, pasangGatewayShell, PESAN_HANYA_DESKTOP } from './shellGateway';

// A response whose body the test writes chunk by chunk.
function aliran() {
  let ctl!: ReadableStreamDefaultController<Uint8Array>;
  const body = new ReadableStream<Uint8Array>({ start: (c) => void (ctl = c) });
  const enc = new TextEncoder();
  return {
    res: new Response(body, { status: 200, headers: { 'content-type': 'text/event-stream' } }),
    tulis: (t: string) => ctl.enqueue(enc.encode(t)),
    tutup: () => ctl.close(),
  };
}

describe('SambunganCs', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const buat = (fetchPalsu: (...a: any[]) => Promise<Response>) => {
    const events: string[] = [];
    const keadaan: boolean[] = [];
    const s = new SambunganCs({
      url: 'http://x/stream',
      headers: () => ({ Authorization: 'Bearer t' }),
      onEvent: (e) => events.push(e.conversationId),
      onTerbuka: (b) => keadaan.push(b),
      fetch: vi.fn(fetchPalsu) as unknown as typeof fetch,
    });
    return { s, events, keadaan };
  };

  it('401 stops for good', async () => {
    const f = vi.fn(async () => new Response('{}', { status: 401 }));
    const { s } = buat(f);
    s.mulai();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(f).toHaveBeenCalledTimes(1);
    s.berhenti();
  });

  it('network failures reconnect after 4, 8, 16, 30, 30 s', async () => {
    const waktu: number[] = [];
    const mulai = Date.now();
    const { s } = buat(async () => {
      waktu.push(Date.now() - mulai);
      throw new TypeError('Failed to fetch');
    });
    s.mulai();
    await vi.advanceTimersByTimeAsync(100_000);
    s.berhenti();
    const jeda = waktu.slice(1).map((t, i) => t - waktu[i]!);
    expect(jeda.slice(0, 5)).toEqual([4000, 8000, 16000, 30000, 30000]);
  });

  it('events across chunks reach the handler; a dropped stream reconnects after 2 s', async () => {
    const a = aliran();
    let n = 0;
    const { s, events, keadaan } = buat(async () => (++n === 1 ? a.res : new Promise<Response>(() => {})));
    s.mulai();
    await vi.advanceTimersByTimeAsync(0);
    a.tulis(': ping\n\ndata: {"conver');
    a.tulis('sationId":"k1"}\r');
    a.tulis('\n\ndata: bukan json\n\ndata: {"lain":1}\n\n');
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual(['k1']);
    a.tutup();
    await vi.advanceTimersByTimeAsync(1_999);
    expect(n).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(n).toBe(2);
    expect(keadaan).toEqual([true, false]);
    s.berhenti();
  });

  it('80 s without a byte aborts the fetch; every chunk re-arms the timer', async () => {
    const a = aliran();
    let sinyal: AbortSignal | undefined;
    const { s } = buat(async (_u: string, init: RequestInit) => {
      sinyal = init.signal!;
      sinyal.addEventListener('abort', () => a.tutup());
      return a.res;
    });
    s.mulai();
    await vi.advanceTimersByTimeAsync(BATAS_DIAM_MS - 1_000);
    a.tulis(': ping\n\n');
    await vi.advanceTimersByTimeAsync(BATAS_DIAM_MS - 1_000);
    expect(sinyal!.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(sinyal!.aborted).toBe(true);
    s.berhenti();
  });
});

describe('shell and links without the shell', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('installing without the shell fails with its text; the state reads null', async () => {
    await expect(pasangGatewayShell({ storeId: 's', token: 't', webhookSecret: 'w' })).rejects.toThrow(PESAN_HANYA_DESKTOP);
    expect(PESAN_HANYA_DESKTOP).toBe('Hanya tersedia di aplikasi desktop.');
    expect(await keadaanGatewayShell()).toBeNull();
  });

  it('a failed state command reads as a shell without the gateway', async () => {
    vi.stubGlobal('shellBridge', { invoke: async () => Promise.reject('rusak') });
    expect(await keadaanGatewayShell()).toEqual({ tersedia: false, terpasang: false, berjalan: false, store_id: null });
  });

  it.each([
    ['javascript:alert(1)', false],
    ['data:text/html,<b>x</b>', false],
    ['file:///etc/passwd', false],
    ['bukan alamat', false],
    ['https://contoh.id/a.jpg', true],
    ['http://127.0.0.1:3000/api/cs/media/ab', true],
  ])('bukaUrlLuar(%s) opens: %s', async (url, buka) => {
    const open = vi.fn(() => ({ opener: {} }));
    vi.stubGlobal('open', open);
    expect(await bukaUrlLuar(url)).toBe(buka);
    expect(open).toHaveBeenCalledTimes(buka ? 1 : 0);
  });

  it('with the shell only web addresses reach the opener', async () => {
    const invoke = vi.fn(async () => null);
    vi.stubGlobal('shellBridge', { invoke });
    await bukaUrlLuar('javascript:alert(1)');
    await bukaUrlLuar('https://contoh.id/x');
    expect(invoke.mock.calls).toEqual([['plugin:opener|open_url', { url: 'https://contoh.id/x' }]]);
  });
});
