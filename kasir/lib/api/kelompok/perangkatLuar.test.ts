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
