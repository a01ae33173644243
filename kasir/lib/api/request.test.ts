import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fetchPalsu, kvSegar, type Jawab, type PanggilanFetch } from '../uji/palsu';

// Each test gets fresh module state: the in-memory token, store id and the refused-session flag live
// for a page load.
async function muat(skrip: (p: PanggilanFetch) => Jawab = () => ({ body: { ok: 1 } })) {
  const { kv, storage } = await kvSegar();
  const f = fetchPalsu(skrip);
  vi.stubGlobal('fetch', f.fn);
  const api = await import('./index');
  const online = await import('../online/keadaan');
  return { api, kv, storage, f, online };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('request headers', () => {
  it('a signed-in request carries exactly the session, store, device and app headers', async () => {
    const { api, kv, f } = await muat();
    await kv.simpanAman('qiro_session_token', 'tok-1');
    await kv.simpanAman('qiro_store_id', 'toko-9');
    await api.request('/api/x');
    const h = f.panggilan[0].headers;
    expect(Object.keys(h).sort()).toEqual(
      [
        'Authorization',
        'Content-Type',
        'x-app-platform',
        'x-app-version',
        'x-device-id',
        'x-device-secret',
        'x-qty-desimal',
        'x-store-id',
      ].sort(),
    );
    expect(h).toMatchObject({
      Authorization: 'Bearer tok-1',
      'Content-Type': 'application/json',
      'x-store-id': 'toko-9',
      'x-qty-desimal': '1',
      'x-app-platform': 'Android',
      'x-app-version': '1.32.0',
    });
    expect(h['x-device-secret']).toMatch(/^[0-9a-f]{64}$/);
    expect(f.panggilan[0].url).toBe(`${api.apiUrl}/api/x`);
  });

  it('skipAuth keeps the store id but sends no token and no device headers', async () => {
    const { api, kv, f } = await muat();
    await kv.simpanAman('qiro_session_token', 'tok-1');
    await kv.simpanAman('qiro_store_id', 'toko-9');
    await api.request('/api/x', { skipAuth: true });
    expect(Object.keys(f.panggilan[0].headers).sort()).toEqual(
      ['Content-Type', 'x-app-platform', 'x-app-version', 'x-qty-desimal', 'x-store-id'].sort(),
    );
  });

  it('our additions replace a caller header of the same name; a caller content type replaces the default', async () => {
    const { api, f } = await muat();
    await api.request('/api/x', { method: 'POST', body: { a: 1 }, headers: { 'content-type': 'text/plain', 'X-QTY-DESIMAL': '0', 'x-lain': 'y' } });
    const h = f.panggilan[0].headers;
    expect(Object.keys(h).filter((k) => k.toLowerCase() === 'content-type')).toEqual(['content-type']);
    expect(h['content-type']).toBe('text/plain');
    expect(Object.keys(h).filter((k) => k.toLowerCase() === 'x-qty-desimal')).toEqual(['x-qty-desimal']);
    expect(h['x-lain']).toBe('y');
  });

  it('after setCachedStoreId(null) no store header is sent although storage still holds one', async () => {
    const { api, kv, f } = await muat();
    await kv.simpanAman('qiro_store_id', 'toko-9');
    await api.request('/api/a');
    api.setCachedStoreId(null);
    await api.request('/api/b');
    expect(f.panggilan[0].headers['x-store-id']).toBe('toko-9');
    expect(f.panggilan[1].headers['x-store-id']).toBeUndefined();
  });

  it("a till route with no store chosen is refused on the page as the server would, and nothing is sent", async () => {
    const { api, kv, f } = await muat();
    await kv.simpanAman('qiro_session_token', 'tok');
    api.setCachedStoreId(null);
    for (const path of ['/api/mobile/pos/checkout', '/api/mobile/pos/sync?qtyDesimal=1', '/api/mobile/pos/device/heartbeat']) {
      const e = await api.request(path, { method: 'POST', body: {} }).catch((x) => x);
      expect(e).toMatchObject({ name: 'ApiError', status: 400, code: 'NO_STORE' });
    }
    // Routes that live outside a store still go out.
    await api.request('/api/mobile/stores');
    expect(f.panggilan.map((p) => new URL(p.url, 'http://x').pathname)).toEqual(['/api/mobile/stores']);
  });
});

describe('an answer as its bytes', () => {
  it('a successful answer comes unread; an error answer is still read for its message and code', async () => {
    const { api } = await muat((p) =>
      p.url.endsWith('/ok') ? { body: { nama: 'Kopi ☕' } } : { status: 409, body: { message: 'Sudah ada.', code: 'DUPLIKAT' } },
    );
    const { data } = await api.request<ArrayBuffer>('/api/ok', { mentah: true });
    expect(data).toBeInstanceOf(ArrayBuffer);
    expect(JSON.parse(new TextDecoder().decode(data))).toEqual({ nama: 'Kopi ☕' });
    expect(await api.request('/api/gagal', { mentah: true }).catch((e) => e)).toMatchObject({ name: 'ApiError', status: 409, message: 'Sudah ada.', code: 'DUPLIKAT' });
    // Without it the same answer is read as always.
    expect((await api.request('/api/ok')).data).toEqual({ nama: 'Kopi ☕' });
  });
});

describe('a sign-out sticks', () => {
  it('a request that was reading the stored token when the session ended does not bring the old token back', async () => {
    const { api, kv, f } = await muat();
    await kv.simpanAman('qiro_session_token', 'lama');
    const r = api.request('/api/a');
    // Sign-out as the session store does it, while the request still reads the sealed token.
    api.setCachedAuthToken(null);
    await kv.hapusAman('qiro_session_token');
    await r;
    expect(api.getCachedAuthToken()).toBeNull();
    await api.request('/api/b');
    expect(f.panggilan.map((p) => p.headers.Authorization)).toEqual([undefined, undefined]);
  });

  it("a removed token leaves the page's memory too", async () => {
    const { api, kv, f } = await muat();
    await kv.simpanAman('qiro_session_token', 'lama');
    await api.request('/api/a');
    expect(api.getCachedAuthToken()).toBe('lama');
    await kv.hapusAman('qiro_session_token');
    expect(api.getCachedAuthToken()).toBeNull();
    await api.request('/api/b');
    expect(f.panggilan.map((p) => p.headers.Authorization)).toEqual(['Bearer lama', undefined]);
  });

  it('a store read from storage while the store changes keeps the new store', async () => {
    const { api, kv, f } = await muat();
    await kv.simpanAman('qiro_store_id', 'toko-lama');
    api.setCachedAuthToken('t');
    const r = api.request('/api/a');
    api.setCachedStoreId('toko-baru');
    await r;
    await api.request('/api/b');
    expect(f.panggilan.map((p) => p.headers['x-store-id'])).toEqual(['toko-baru', 'toko-baru']);
  });
});

describe('request bodies and answers', () => {
  it.each([
    ['GET with a body sends none', 'GET', { a: 1 }, undefined],
    ['POST without a body sends none', 'POST', undefined, undefined],
    ['POST with a record sends its JSON', 'POST', { a: 1 }, '{"a":1}'],
    ['PUT with an empty record sends it', 'PUT', {}, '{}'],
  ])('%s', async (_n, method, body, want) => {
    const { api, f } = await muat();
    await api.request('/api/x', { method, body });
    expect(f.panggilan[0].body).toBe(want);
    expect(f.panggilan[0].headers['Content-Type']).toBe('application/json');
  });

  it('a body that is not JSON resolves with data null', async () => {
    const { api } = await muat(() => ({ status: 200, body: 'not json' }));
    await expect(api.request('/api/x')).resolves.toEqual({ ok: true, status: 200, data: null });
  });
});

describe('request failures', () => {
  it.each([
    ['only error', 400, { error: 'salah' }, 'salah', undefined],
    ['message wins over error', 409, { message: 'pesan', error: 'salah' }, 'pesan', undefined],
    ['empty 502', 502, null, 'Request failed with status 502', undefined],
    ['text code kept', 422, { message: 'x', code: 'SEAT_TAKEN' }, 'x', 'SEAT_TAKEN'],
    ['numeric code dropped', 422, { message: 'x', code: 7 }, 'x', undefined],
    ['HTML error page', 500, '<html>oops</html>', 'Request failed with status 500', undefined],
  ])('%s', async (_n, status, body, pesan, kode) => {
    const { api } = await muat(() => ({ status, body }));
    const e = await api.request('/api/x').catch((x) => x);
    expect(e).toBeInstanceOf(api.ApiError);
    expect(e).toMatchObject({ name: 'ApiError', message: pesan, status });
    expect(e.code).toBe(kode);
  });

  it('no connection gives the default network message', async () => {
    const { api } = await muat(() => ({ gagal: true }));
    const e = await api.request('/api/x').catch((x) => x);
    expect(e).toBeInstanceOf(api.NetworkError);
    expect(e).toMatchObject({ name: 'NetworkError', message: 'Tidak ada koneksi ke server' });
  });

  it.each([
    [15_000, undefined, 'Server tidak menjawab dalam 15 detik'],
    [5_000, 5_000, 'Server tidak menjawab dalam 5 detik'],
    [2_500, 2_500, 'Server tidak menjawab dalam 3 detik'],
  ])('time-out after %i ms', async (tunggu, timeoutMs, pesan) => {
    const { api, f } = await muat(() => ({ gantung: true }));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const p = api.request('/api/x', { timeoutMs }).catch((x) => x);
    while (!f.fn.mock.calls.length) await new Promise((r) => setImmediate(r));
    await vi.advanceTimersByTimeAsync(tunggu);
    const e = await p;
    expect(e).toBeInstanceOf(api.NetworkError);
    expect(e.message).toBe(pesan);
  });
});

describe('refused session', () => {
  let keluar: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    keluar = vi.fn();
  });

  it('two 401s in one page load sign out once; a new sign-in re-arms it', async () => {
    const { api, kv } = await muat(() => ({ status: 401, body: { message: 'Unauthorized' } }));
    api.aturPenanganTakSah(keluar);
    await kv.simpanAman('qiro_session_token', 'lama');
    await expect(api.request('/api/a')).rejects.toMatchObject({ status: 401 });
    await expect(api.request('/api/b')).rejects.toMatchObject({ status: 401 });
    await Promise.resolve();
    expect(keluar).toHaveBeenCalledTimes(1);

    api.setCachedAuthToken(null);
    api.setCachedAuthToken('baru');
    await expect(api.request('/api/c')).rejects.toMatchObject({ status: 401 });
    await Promise.resolve();
    expect(keluar).toHaveBeenCalledTimes(2);
  });

  it('a late 401 for the previous session does not end the new one', async () => {
    const tunda: { lepas: (() => void) | null } = { lepas: null };
    const { api } = await muat(() => ({ status: 401 }));
    api.aturPenanganTakSah(keluar);
    api.setCachedAuthToken('lama');
    // Answer the slow request only after the session changed.
    const fetchAsli = globalThis.fetch as any;
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      if (url.endsWith('/api/lambat')) {
        await new Promise<void>((r) => (tunda.lepas = r));
        return new Response(null, { status: 401 });
      }
      return fetchAsli(url, init);
    });
    const lambat = api.request('/api/lambat').catch((x) => x);
    while (!tunda.lepas) await new Promise((r) => setTimeout(r, 0));
    api.setCachedAuthToken('baru');
    tunda.lepas();
    expect((await lambat).status).toBe(401);
    await Promise.resolve();
    expect(keluar).not.toHaveBeenCalled();
    await expect(api.request('/api/now')).rejects.toMatchObject({ status: 401 });
    await Promise.resolve();
    expect(keluar).toHaveBeenCalledTimes(1);
  });

  it('a skipAuth 401 never signs out, and a failing handler is swallowed', async () => {
    const { api } = await muat(() => ({ status: 401 }));
    const gagal = vi.fn(async () => {
      throw new Error('x');
    });
    api.aturPenanganTakSah(gagal);
    await expect(api.request('/api/a', { skipAuth: true })).rejects.toMatchObject({ status: 401 });
    expect(gagal).not.toHaveBeenCalled();
    await expect(api.request('/api/a')).rejects.toMatchObject({ status: 401 });
    await new Promise((r) => setTimeout(r, 0));
    expect(gagal).toHaveBeenCalledTimes(1);
  });
});

describe('online state', () => {
  it('an answer of any status is proof of connection; a failed fetch is not proof of the opposite', async () => {
    const { api, online } = await muat((p) => (p.url.endsWith('/api/putus') ? { gagal: true } : { status: 500 }));
    online.terapkanPeristiwaOnline({ jenis: 'sinyal', isConnected: false });
    expect(online.keadaanOnline().online).toBe(false);
    await api.request('/api/x').catch(() => {});
    expect(online.keadaanOnline()).toMatchObject({ online: true, sumber: 'bukti' });
    for (let i = 0; i < 10; i++) await api.request('/api/putus').catch(() => {});
    expect(online.keadaanOnline().online).toBe(true);
  });
});
