import { beforeEach, describe, expect, it, vi } from 'vitest';

const playlist = vi.fn();
vi.mock('@/lib/api', () => ({
  layarApi: { playlist: (...a: unknown[]) => playlist(...a), pair: vi.fn(), exit: vi.fn() },
  setTokenLayar: vi.fn(),
  storageKeys: { LAYAR_TOKEN: 'qiro_layar_token' },
  adalahApiError: (e: any) => e?.name === 'ApiError',
}));
vi.mock('@/lib/api/config', () => ({ apiUrl: 'http://qiro.test' }));
vi.mock('@/lib/kv', () => ({ ambilAman: vi.fn(), simpanAman: vi.fn(async () => {}), hapusAman: vi.fn(async () => {}) }));
vi.mock('@/lib/perangkat', () => ({ getDeviceLabel: () => 'Uji' }));
vi.mock('./cache', () => ({ cacheGambarLayar: { ada: async () => false, simpan: async () => true } }));

const { pollSekali } = await import('./usePollLayar');
const { useLayarStore } = await import('./useLayarStore');
import type { CacheGambar, Muatan } from './logika';

const lama: Muatan = { etag: 'v1', intervalPollMs: 20_000, slides: [{ id: 'a', jenis: 'TEKS', judul: 'Lama' }], gambar: {} };
const baru: Muatan = { etag: 'v2', intervalPollMs: 8_000, slides: [{ id: 'b', jenis: 'GAMBAR', gambar: '/u/b.png' }], gambar: { '/u/b.png|1600': '/resources/image?src=b' } };
const cache = (ok: boolean): CacheGambar => ({ ada: async () => false, simpan: async () => ok });

beforeEach(() => {
  playlist.mockReset();
  useLayarStore.setState({ token: 'tok', tersimpan: { muatan: lama, kontakTerakhir: 1000 }, tolak: 'lama', dicabut: false });
});

describe('one poll', () => {
  it('a stalled answer is given up after the limit: nothing changes and the next poll comes after the period', async () => {
    playlist.mockImplementation((_etag: string, signal: AbortSignal) => new Promise((_r, tolak) => signal.addEventListener('abort', () => tolak(new Error('aborted')))));
    const tunggu = await pollSekali(cache(true), 'http://qiro.test', 20);
    expect(tunggu).toBe(20_000);
    expect(useLayarStore.getState().tersimpan).toEqual({ muatan: lama, kontakTerakhir: 1000 });
    expect(playlist).toHaveBeenCalledWith('v1', expect.any(AbortSignal));
  });

  it.each([
    ['200 with every image', 200, baru, true, { etag: 'v2', tolak: null, tunggu: 8_000 }],
    ['200 with an image missing', 200, baru, false, { etag: 'v1', tolak: null, tunggu: 20_000 }],
    ['304', 304, null, true, { etag: 'v1', tolak: null, tunggu: 20_000 }],
    ['500', 500, null, true, { etag: 'v1', tolak: 'lama', tunggu: 20_000 }],
    ['403', 403, { message: 'Ditolak.' }, true, { etag: 'v1', tolak: 'Ditolak.', tunggu: 20_000 }],
  ])('%s', async (_n, status, body, ok, harap) => {
    playlist.mockResolvedValue({ status, body, retryAfterDetik: null });
    const tunggu = await pollSekali(cache(ok), 'http://qiro.test', 1000);
    const s = useLayarStore.getState();
    expect(s.tersimpan?.muatan.etag).toBe(harap.etag);
    expect(s.tolak).toBe(harap.tolak);
    expect(tunggu).toBe(harap.tunggu);
    // Only a 200 shown or a 304 is a contact.
    const kontak = status === 304 || (status === 200 && ok);
    expect(s.tersimpan!.kontakTerakhir > 1000).toBe(kontak);
  });

  it('429 waits as asked (at least 1 s); 401 forgets the token and stops', async () => {
    playlist.mockResolvedValue({ status: 429, body: null, retryAfterDetik: 0 });
    expect(await pollSekali(cache(true), 'http://qiro.test', 1000)).toBe(1000);
    playlist.mockResolvedValue({ status: 429, body: null, retryAfterDetik: null });
    expect(await pollSekali(cache(true), 'http://qiro.test', 1000)).toBe(60_000);
    playlist.mockResolvedValue({ status: 401, body: { code: 'INVALID_TOKEN' }, retryAfterDetik: null });
    expect(await pollSekali(cache(true), 'http://qiro.test', 1000)).toBeNull();
    expect(useLayarStore.getState()).toMatchObject({ token: null, tersimpan: null, dicabut: true });
    expect(await pollSekali(cache(true), 'http://qiro.test', 1000)).toBeNull();
  });
});
