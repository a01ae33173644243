import { afterEach, describe, expect, it, vi } from 'vitest';
import { kvSegar } from '../uji/palsu';
import { headerUnggah, namaBerkasUnggah, tipeGambarDariUri } from './unggahNama';

describe('upload names and headers', () => {
  it.each([
    ['blob:http://127.0.0.1/abc-123', 'image/jpeg', 'unggahan.jpg'],
    ['blob:http://127.0.0.1/abc', 'image/png', 'unggahan.png'],
    ['file:///tmp/foto.JPG?x=1#y', 'image/jpeg', 'foto.JPG'],
    ['https://x.id/a/daftar.csv', 'text/csv', 'daftar.csv'],
    ['https://x.id/a/arsip.tar.gz', 'application/gzip', 'arsip.tar.gz'],
    ['https://x.id/a/nama.panjangsekali', 'application/pdf', 'unggahan.pdf'],
    ['data:image/webp;base64,AAA.png', 'image/webp', 'unggahan.webp'],
    ['x', 'application/x-foo', 'unggahan.bin'],
    ['x', 'constructor', 'unggahan.bin'],
    ['x', '__proto__', 'unggahan.bin'],
  ])('namaBerkasUnggah(%s, %s) = %s', (uri, tipe, want) => expect(namaBerkasUnggah(uri, tipe)).toBe(want));

  it('every Content-Type header is dropped, whatever its case', () => {
    expect(headerUnggah({ 'Content-Type': 'a', 'content-type': 'b', 'CONTENT-TYPE': 'c', Authorization: 'Bearer t' })).toEqual({
      Authorization: 'Bearer t',
    });
  });

  it.each([
    ['a.PNG', 'image/png'],
    ['a.webp?x', 'image/webp'],
    ['a.gif', 'image/jpeg'],
    ['blob:http://h/abc', 'image/jpeg'],
    ['file:///d.ir/foto', 'image/jpeg'],
  ])('image type of %s', (uri, want) => expect(tipeGambarDariUri(uri)).toBe(want));
});

describe('multipart uploads', () => {
  afterEach(() => vi.unstubAllGlobals());

  async function muat(jawab: { status: number; body: string }) {
    const { kv } = await kvSegar();
    await kv.simpanAman('qiro_session_token', 'tok');
    await kv.simpanAman('qiro_store_id', 'toko-1');
    const kirim: Array<{ url: string; init: RequestInit }> = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
      if (url.startsWith('blob:')) return new Response(new Blob(['isi'], { type: 'image/png' }));
      kirim.push({ url, init });
      return new Response(jawab.body, { status: jawab.status });
    });
    const api = await import('./index');
    return { api, kirim };
  }

  it('an image goes as field "image" with the stored session and store, and no content type of ours', async () => {
    const { api, kirim } = await muat({ status: 200, body: '{"path":"p/a.png"}' });
    expect(await api.productApi.uploadImage('blob:http://h/abc.png')).toBe('p/a.png');
    const { url, init } = kirim[0];
    expect(url).toBe(`${api.apiUrl}/api/mobile/products/upload`);
    expect(init.headers).toEqual({ Authorization: 'Bearer tok', 'x-store-id': 'toko-1' });
    const form = init.body as FormData;
    const berkas = form.get('image') as File;
    expect(berkas.name).toBe('abc.png');
    expect(berkas.type).toBe('image/png');
  });

  it.each([
    [413, '{"error":"Berkas terlalu besar"}', 'Berkas terlalu besar'],
    [500, 'Internal', 'Upload gagal (status 500)'],
    [400, '{"message":"m"}', 'Upload gagal (status 400)'],
  ])('an image upload answered %i rejects with its message', async (status, body, pesan) => {
    const { api } = await muat({ status, body });
    await expect(api.settingsApi.uploadLogo('blob:http://h/x')).rejects.toMatchObject({ name: 'ApiError', status, message: pesan });
  });

  it('an empty successful answer is an empty record', async () => {
    const { api } = await muat({ status: 200, body: '' });
    expect(await api.unggahGambarMultipart('/api/x', 'blob:http://h/x')).toEqual({});
  });

  it.each([
    [403, '{}', 'Anda tidak punya izin mengimpor barang.'],
    [401, '{"message":"Sesi habis"}', 'Sesi habis'],
    [502, '<html>', 'Impor gagal (status 502)'],
    [422, '{"error":"Kolom kode kosong"}', 'Kolom kode kosong'],
    [413, '{"message":"Berkas terlalu besar (maksimal 10 MB)."}', 'Berkas terlalu besar (maksimal 10 MB).'],
    [400, '{"message":"Intent tidak dikenal"}', 'Intent tidak dikenal'],
    [400, '{"ok":true}', 'Impor gagal (status 400)'],
  ])('a product import answered %i rejects with %s', async (status, body, pesan) => {
    const { api } = await muat({ status, body });
    await expect(api.imporBarangApi.kirim('pratinjau', { uri: 'blob:http://h/x' })).rejects.toMatchObject({ status, message: pesan });
  });

  it('a product import that the server never answers is given up with its own text, and the wait ends', async () => {
    const { kv } = await kvSegar();
    await kv.simpanAman('qiro_session_token', 'tok');
    let dibatalkan = false;
    vi.stubGlobal('fetch', (url: string, init: RequestInit = {}) => {
      if (url.startsWith('blob:')) return Promise.resolve(new Response(new Blob(['isi'])));
      return new Promise((_, gagal) =>
        init.signal?.addEventListener('abort', () => {
          dibatalkan = true;
          gagal(new DOMException('aborted', 'AbortError'));
        }),
      );
    });
    const api = await import('./index');
    await expect(api.imporBarangApi.kirim('analisa', { uri: 'blob:http://h/x' }, null, 30)).rejects.toMatchObject({
      name: 'NetworkError',
      message: 'Server tidak menjawab. Coba lagi.',
    });
    expect(dibatalkan).toBe(true);
    expect(api.BATAS_IMPOR_MS).toBe(120_000);
  });

  it('a product import sends its fields before the file', async () => {
    const { api, kirim } = await muat({ status: 200, body: '{"baris":3}' });
    expect(await api.imporBarangApi.kirim('simpan', { uri: 'blob:http://h/x', type: 'text/csv' }, { kode: 0 })).toEqual({ baris: 3 });
    const form = kirim[0].init.body as FormData;
    expect([...(form as unknown as { keys(): Iterable<string> }).keys()]).toEqual(['intent', 'pemetaan', 'file']);
    expect(form.get('pemetaan')).toBe('{"kode":0}');
    expect((form.get('file') as File).type).toBe('text/csv');
  });

  it.each([
    [409, '{"message":"Sudah absen","code":"DUPLIKAT"}', { message: 'Sudah absen', code: 'DUPLIKAT' }],
    [400, '{"error":"PIN salah","code":4}', { message: 'PIN salah', code: undefined }],
    [500, '', { message: 'Permintaan gagal (status 500)' }],
  ])('a kiosk punch answered %i', async (status, body, want) => {
    const { api, kirim } = await muat({ status, body });
    api.setTokenTerminal('tt');
    const e = await api.kioskApi.punch({ userId: 'u', pin: '1', expectedNext: 'MASUK', latitude: 1, longitude: Number.NaN }).catch((x: unknown) => x);
    expect(e).toMatchObject({ name: 'ApiError', status, ...want });
    const form = kirim[0].init.body as FormData;
    expect([...(form as unknown as { keys(): Iterable<string> }).keys()]).toEqual(['userId', 'pin', 'expectedNext']);
    expect(kirim[0].init.headers).toEqual({ 'x-terminal-token': 'tt' });
  });
});
