import { describe, expect, it } from 'vitest';
import { ApiError, NetworkError } from '@/lib/api/errors';
import {
  adalahLayarMati,
  durasiSlideMs,
  indeksAman,
  indeksBerikut,
  kebutuhanGambar,
  layarGelap,
  periodePoll,
  putuskanRespons,
  slideTayangKini,
  unduhGambarMuatan,
  urlAbsolut,
  urlGambarSlide,
  urlTemplateLatar,
  type CacheGambar,
  type Muatan,
  type Slide,
} from './logika';

describe('putuskanRespons', () => {
  it.each([
    [200, null, null, { aksi: 'ganti' }],
    [304, null, null, { aksi: 'tetap' }],
    [401, { code: 'INVALID_TOKEN' }, null, { aksi: 'lepas' }],
    [403, { message: 'Langganan habis', code: 'PLAN' }, null, { aksi: 'tolak', pesan: 'Langganan habis', kode: 'PLAN' }],
    [403, null, null, { aksi: 'tolak', pesan: 'Layar ini tidak dapat menayangkan.', kode: 'FORBIDDEN' }],
    [429, null, null, { aksi: 'tunda', tungguMs: 60_000 }],
    [429, null, 0, { aksi: 'tunda', tungguMs: 1_000 }],
    [429, null, 7, { aksi: 'tunda', tungguMs: 7_000 }],
    [500, { message: 'x' }, null, { aksi: 'tetap' }],
  ])('%i %j retry %j', (status, body, ra, hasil) => {
    expect(putuskanRespons(status, body, ra)).toEqual(hasil);
  });
});

describe('adalahLayarMati', () => {
  it.each([
    [new ApiError('x', 401, 'INVALID_TOKEN'), true],
    [new ApiError('x', 401), true],
    [new ApiError('x', 400, 'INVALID_TOKEN'), true],
    [new ApiError('Email/username atau password salah.', 401, 'INVALID_CREDENTIALS'), false],
    [new ApiError('x', 403, 'FORBIDDEN'), false],
    [new NetworkError(), false],
    [new Error('x'), false],
  ])('%o → %s', (e, mati) => expect(adalahLayarMati(e)).toBe(mati));
});

describe('guards against a server period or duration that would spin', () => {
  it.each([
    [undefined, 60_000],
    [0, 60_000],
    [-5, 60_000],
    [Number.NaN, 60_000],
    ['30000', 60_000],
    [4_999, 60_000],
    [5_000, 5_000],
    [120_000, 120_000],
  ])('intervalPollMs %s → %i', (p, ms) => expect(periodePoll({ intervalPollMs: p })).toBe(ms));
  it('no payload polls every minute', () => expect(periodePoll(null)).toBe(60_000));
  it.each([
    [undefined, 10_000],
    [0, 10_000],
    [0.5, 10_000],
    [-3, 10_000],
    [1, 1_000],
    [12, 12_000],
  ])('durasiDetik %s → %i ms', (d, ms) => expect(durasiSlideMs({ id: 'a', jenis: 'TEKS', durasiDetik: d as number })).toBe(ms));
});

describe('layarGelap', () => {
  const senin = { sen: ['09:00', '17:00'], sel: null };
  const muatan = (jamBuka: any, jamTayang = 'JAM_BUKA'): Muatan => ({ layar: { jamTayang }, toko: { jamBuka } });
  // 2026-12-14 is a Monday; WIB is UTC+7.
  const wib = (hhmm: string, tgl = '2026-12-14') => Date.parse(`${tgl}T${hhmm}:00+07:00`);
  it.each([
    ['08:59', true],
    ['09:00', false],
    ['16:59', false],
    ['17:00', true],
  ])('Monday 09:00-17:00 at %s WIB dark %s', (t, gelap) => expect(layarGelap(muatan(senin), wib(t))).toBe(gelap));
  it('a day without hours is dark', () => expect(layarGelap(muatan(senin), wib('12:00', '2026-12-15'))).toBe(true));
  it('reads the day at UTC+7: Monday 01:00 WIB is still Sunday in UTC', () =>
    expect(layarGelap(muatan({ sen: ['00:00', '02:00'] }), wib('01:00'))).toBe(false));
  it.each([
    ['no hours', muatan(null)],
    ['every day closed', muatan({ sen: null, sel: null })],
    ['always shown', muatan(senin, 'SELALU')],
  ])('%s never darkens', (_n, m) => expect(layarGelap(m, wib('03:00'))).toBe(false));
});

describe('slideTayangKini and the slide index', () => {
  const now = Date.parse('2026-12-14T10:00:00Z');
  const s = (id: string, mulai: string | null, akhir: string | null): Slide => ({ id, jenis: 'TEKS', mulaiTayang: mulai, akhirTayang: akhir });
  it('keeps open windows, starts at or before now, ends after now', () => {
    const out = slideTayangKini(
      [
        s('a', null, null),
        s('b', '2026-12-14T10:00:00Z', null),
        s('c', '2026-12-14T10:00:01Z', null),
        s('d', null, '2026-12-14T10:00:00Z'),
        s('e', null, '2026-12-14T10:00:01Z'),
        s('f', '', ''),
      ],
      now,
    );
    expect(out.map((x) => x.id)).toEqual(['a', 'b', 'e', 'f']);
  });
  it('every window closed shows nothing', () => expect(slideTayangKini([s('a', null, '2026-01-01T00:00:00Z')], now)).toEqual([]));
  it.each([
    [0, 3, 1],
    [2, 3, 0],
    [5, 3, 1],
    [0, 1, 0],
    [0, 0, 0],
  ])('next of %i among %i is %i (wrapping, never past the end)', (i, n, berikut) => expect(indeksBerikut(i, n)).toBe(berikut));
  it('an index past the end after a window closed goes back to 0', () => expect(indeksAman(3, 2)).toBe(0));
});

describe('kebutuhanGambar', () => {
  it('takes each kind at its width, skips empty sources, keeps duplicates once, collects templates', () => {
    const k = kebutuhanGambar([
      { id: '1', jenis: 'GAMBAR', gambar: '/uploads/a.png' },
      { id: '2', jenis: 'GAMBAR', gambar: '/uploads/a.png' },
      { id: '3', jenis: 'GAMBAR', gambar: '  ' },
      { id: '4', jenis: 'PRODUK', barang: { nama: 'Kopi', harga: '1', avatar: '/uploads/p.png' } },
      { id: '5', jenis: 'POSTER', barang: { nama: 'Kopi', harga: '1', avatar: '/uploads/p.png' }, latarGambar: '/uploads/bg.png', latarTemplate: 'senja' },
      { id: '6', jenis: 'POSTER', gambar: '/uploads/q.png', latarTemplate: 'senja' },
      { id: '7', jenis: 'POSTER', latarTemplate: 'malam' },
      { id: '8', jenis: 'HARGA', tampilGambar: true, barang: [{ nama: 'A', harga: 1, avatar: '/uploads/p.png' }, { nama: 'B', harga: 2, avatar: '' }] },
      { id: '9', jenis: 'HARGA', tampilGambar: false, barang: [{ nama: 'C', harga: 1, avatar: '/uploads/c.png' }] },
      { id: '10', jenis: 'TEKS', gambar: '/uploads/t.png' },
    ]);
    expect(k.gambar.map((g) => g.kunci)).toEqual([
      '/uploads/a.png|1600',
      '/uploads/p.png|960',
      '/uploads/bg.png|1600',
      '/uploads/q.png|960',
      '/uploads/p.png|128',
    ]);
    expect(k.template).toEqual(['senja', 'malam']);
  });
});

describe('urlGambarSlide', () => {
  const peta = { '/p/foto.png|960': 'blob:foto', '/p/latar.png|1600': 'blob:latar', '/p/a.png|128': 'blob:a', 'tpl:pantai': 'blob:tpl' };
  it.each<[string, Slide | null, string[]]>([
    ['no slide', null, []],
    ['a poster: photo, background and template', { id: 'p', jenis: 'POSTER', gambar: '/p/foto.png', latarGambar: '/p/latar.png', latarTemplate: 'pantai' }, ['blob:foto', 'blob:latar', 'blob:tpl']],
    ['a picture not in the map', { id: 'g', jenis: 'GAMBAR', gambar: '/p/lain.png' }, []],
    ['a price list with pictures, a repeat once', { id: 'h', jenis: 'HARGA', tampilGambar: true, barang: [{ avatar: '/p/a.png' }, { avatar: '/p/a.png' }] } as Slide, ['blob:a']],
    ['a text slide', { id: 't', jenis: 'TEKS', judul: 'Halo' }, []],
  ])('%s', (_n, slide, urls) => expect(urlGambarSlide(slide, peta)).toEqual(urls));
});

describe('urls', () => {
  it.each([
    ['http://h:1/', '/resources/x', 'http://h:1/resources/x'],
    ['http://h:1', 'resources/x', 'http://h:1/resources/x'],
    ['http://h:1//', 'https://cdn/x.png', 'https://cdn/x.png'],
    ['http://h:1', 'http://cdn/x.png', 'http://cdn/x.png'],
  ])('urlAbsolut(%s, %s)', (b, p, u) => expect(urlAbsolut(b, p)).toBe(u));
  it('encodes the template id', () => expect(urlTemplateLatar('a b')).toBe('/resources/bg-template?id=a%20b&size=1600'));
});

describe('unduhGambarMuatan', () => {
  const cache = (gagal: string[] = []) => {
    const isi = new Map<string, string>();
    const c: CacheGambar & { isi: Map<string, string> } = {
      isi,
      ada: async (k) => isi.has(k),
      simpan: async (k, url) => {
        if (gagal.some((g) => url.includes(g))) return false;
        isi.set(k, url);
        return true;
      },
    };
    return c;
  };
  const muatan: Muatan = {
    slides: [
      { id: '1', jenis: 'GAMBAR', gambar: '/uploads/a.png' },
      { id: '2', jenis: 'GAMBAR', gambar: '/uploads/tanpa-url.png' },
      { id: '3', jenis: 'POSTER', latarTemplate: 'a b' },
    ],
    gambar: { '/uploads/a.png|1600': '/resources/image?src=a&w=1600' },
  };
  it('loads the keyed images and the templates under their cache keys; a key without a URL is not needed', async () => {
    const c = cache();
    expect(await unduhGambarMuatan(muatan, 'http://h:1/', c)).toBe(true);
    expect([...c.isi.entries()]).toEqual([
      ['layar:/uploads/a.png|1600', 'http://h:1/resources/image?src=a&w=1600'],
      ['layar:tpl:a b', 'http://h:1/resources/bg-template?id=a%20b&size=1600'],
    ]);
  });
  it('one failed load answers false', async () => {
    expect(await unduhGambarMuatan(muatan, 'http://h:1', cache(['bg-template']))).toBe(false);
  });
});
