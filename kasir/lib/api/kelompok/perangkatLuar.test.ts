// The kiosk's punch request: its time limits, what it tells the online state, and the own check-in's body.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { kvSegar } from '../../uji/palsu';

const lapor = vi.fn();
vi.mock('../../online/keadaan', () => ({ laporkanJaringan: (h: string) => lapor(h) }));

// A fetch that only ends when its signal aborts (a stalled request), or rejects at once (no connection).
function fetchMacet() {
  return vi.fn((_u: string, init?: RequestInit) => {
    if (String(_u).startsWith('blob:')) return Promise.resolve(new Response(new Blob(['\xff\xd8\xff'])));
    return new Promise<Response>((_r, tolak) => {
      init?.signal?.addEventListener('abort', () => tolak(new DOMException('aborted', 'AbortError')));
    });
  });
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  lapor.mockReset();
});

describe('kioskApi.punch', () => {
  it.each([
    ['without a photo, after 25 s', null, 25_000],
    ['with a photo, after 60 s', 'blob:foto', 60_000],
  ])('a stalled punch %s fails as NetworkError without blaming the connection', async (_n, photoUri, ms) => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', fetchMacet());
    const { kioskApi, NetworkError } = await import('../index');
    let galat: unknown = null;
    const p = kioskApi.punch({ userId: 'budi', pin: '120845', expectedNext: 'IN', photoUri }).catch((e) => (galat = e));
    await vi.advanceTimersByTimeAsync(ms - 10);
    expect(galat).toBeNull();
    await vi.advanceTimersByTimeAsync(20);
    await p;
    expect(galat).toBeInstanceOf(NetworkError);
    expect(lapor).not.toHaveBeenCalled();
  });

  it('a punch that got no answer is reported as a failure', async () => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new TypeError('Failed to fetch'))));
    const { kioskApi, NetworkError } = await import('../index');
    await expect(kioskApi.punch({ userId: 'budi', pin: '1', expectedNext: 'IN' })).rejects.toBeInstanceOf(NetworkError);
    expect(lapor).toHaveBeenCalledWith('gagal');
  });

  it('a refusal carries the code and message, and counts as an answer', async () => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response(JSON.stringify({ message: 'PIN salah', code: 'PIN_WRONG' }), { status: 401 }))));
    const { kioskApi } = await import('../index');
    await expect(kioskApi.punch({ userId: 'budi', pin: '1', expectedNext: 'IN' })).rejects.toMatchObject({ code: 'PIN_WRONG', message: 'PIN salah', status: 401 });
    expect(lapor).toHaveBeenCalledWith('sukses');
  });
});

describe('attendanceApi.checkIn', () => {
  it.each([
    ['no position', [undefined, undefined], { action: 'check-in' }],
    ['nulls', [null, null], { action: 'check-in' }],
    ['a position', [-6.2, 106.8], { action: 'check-in', latitude: -6.2, longitude: 106.8 }],
  ])('%s', async (_n, [lat, lon], want) => {
    await kvSegar();
    const bodies: string[] = [];
    vi.stubGlobal('fetch', vi.fn((_u: string, init?: RequestInit) => {
      bodies.push(String(init?.body));
      return Promise.resolve(new Response('{"message":"ok"}', { status: 200, headers: { 'content-type': 'application/json' } }));
    }));
    const { attendanceApi } = await import('../index');
    await attendanceApi.checkIn(lat as any, lon as any);
    expect(bodies.map((b) => JSON.parse(b))).toEqual([want]);
    expect(bodies[0]).toBe(JSON.stringify(want));
  });
});

describe('layarApi.playlist', () => {
  afterEach(() => vi.unstubAllGlobals());
  // A body that records whether anything read it.
  const jawaban = (status: number, etag: string | null, isi = '{"etag":"v1","slides":[]}') => {
    const dibaca = { ya: false };
    const body = new ReadableStream({ pull(c) { dibaca.ya = true; c.enqueue(new TextEncoder().encode(isi)); c.close(); } }, { highWaterMark: 0 });
    const headers: Record<string, string> = etag ? { etag: `"${etag}"` } : {};
    return { res: new Response(status === 304 ? null : body, { status, headers }), dibaca };
  };

  it.each([
    ['304', 'v1', 304, 'v1', { status: 304, body: null, dibaca: false }],
    ['200 with the held tag: not read', 'v1', 200, 'v1', { status: 304, body: null, dibaca: false }],
    ['200 with another tag', 'v1', 200, 'v2', { status: 200, body: { etag: 'v1', slides: [] }, dibaca: true }],
    ['200 with no tag held', null, 200, 'v1', { status: 200, body: { etag: 'v1', slides: [] }, dibaca: true }],
    ['200 without a tag', 'v1', 200, null, { status: 200, body: { etag: 'v1', slides: [] }, dibaca: true }],
  ])('%s', async (_n, dipegang, status, tag, harap) => {
    const { layarApi } = await import('./perangkatLuar');
    const j = jawaban(status, tag);
    const f = vi.fn((_u: string, _i?: RequestInit) => Promise.resolve(j.res));
    vi.stubGlobal('fetch', f);
    const r = await layarApi.playlist(dipegang, undefined);
    expect({ status: r.status, body: r.body, dibaca: j.dibaca.ya }).toEqual(harap);
    expect((f.mock.calls[0]![1]!.headers as Record<string, string>)['if-none-match']).toBe(dipegang ? `"${dipegang}"` : undefined);
  });
});
