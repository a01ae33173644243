import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiUrl } from '../api/config';
import {
  aksiPembaruan,
  ambilManifesPembaruan,
  bacaManifes,
  bandingVersi,
  catatanPembaruan,
  judulPembaruan,
  kodeVersiPlay,
  putuskanPembaruan,
  urlPlay,
  type CekPlay,
  type Manifes,
} from './index';

const SAH = { version: ' 1.4.0 ', versionCode: 42, url: 'https://cdn.contoh.id/kovra-1.4.0.apk', catatan: '  Perbaikan struk\n', wajibMinimal: 40 };

describe('bacaManifes', () => {
  it('keeps a valid manifest, the version trimmed and the notes as written', () => {
    expect(bacaManifes(SAH)).toEqual({ ...SAH, version: '1.4.0' });
  });

  it.each<[string, unknown]>([
    ['null', null],
    ['an array', [SAH]],
    ['a text', JSON.stringify(SAH)],
    ['a blank version', { ...SAH, version: '   ' }],
    ['a version that is a number', { ...SAH, version: 14 }],
    ['version code 0', { ...SAH, versionCode: 0 }],
    ['a negative version code', { ...SAH, versionCode: -3 }],
    ['a fractional version code', { ...SAH, versionCode: 4.5 }],
    ['a version code as text', { ...SAH, versionCode: '42' }],
    ['a version code beyond safe integers', { ...SAH, versionCode: 2 ** 53 }],
    ['an http address', { ...SAH, url: 'http://cdn.contoh.id/a.apk' }],
    ['an address with a blank', { ...SAH, url: 'https://cdn.contoh.id/a b.apk' }],
    ['only the scheme', { ...SAH, url: 'https://' }],
    ['no address', { ...SAH, url: undefined }],
  ])('%s is no manifest', (_n, v) => {
    expect(bacaManifes(v)).toBeNull();
  });

  it.each<[string, unknown, string, number]>([
    ['notes that are not text', { catatan: 7 }, '', 40],
    ['a missing minimum', { wajibMinimal: undefined }, '  Perbaikan struk\n', 0],
    ['a minimum that is not a positive whole number', { wajibMinimal: -1 }, '  Perbaikan struk\n', 0],
    ['a fractional minimum', { wajibMinimal: 1.5 }, '  Perbaikan struk\n', 0],
  ])('%s falls back', (_n, ubah, catatan, wajibMinimal) => {
    const m = bacaManifes({ ...SAH, ...(ubah as object) });
    expect(m).not.toBeNull();
    expect(m!.catatan).toBe(catatan);
    expect(m!.wajibMinimal).toBe(wajibMinimal);
  });
});

describe('bandingVersi', () => {
  it.each<[unknown, unknown, -1 | 0 | 1 | null]>([
    ['1.10', '1.9.3', 1],
    ['1.9.3', '1.10', -1],
    ['1.2', '1.2.0', 0],
    ['1', '1.0.0', 0],
    [' 2.0.1 ', '2.0.1', 0],
    ['1.2.3-beta', '1.2.3', 0],
    ['0.14.0', '0.15.0', -1],
    ['10.0.0', '9.99.99', 1],
    ['v1', '1.0.0', null],
    ['1.0.0', 'v1', null],
    ['', '1', null],
    [null, '1', null],
    [1, '1', null],
  ])('%j vs %j is %j', (a, b, want) => {
    expect(bandingVersi(a, b)).toBe(want);
  });
});

describe('kodeVersiPlay', () => {
  it.each<[unknown, number | null]>([
    ['42', 42],
    [' 42 ', 42],
    ['0', null],
    ['4.2', null],
    ['1.4.0', null],
    ['-3', null],
    ['9007199254740993', null],
    ['', null],
    [42, null],
  ])('%j gives %j', (t, want) => {
    expect(kodeVersiPlay(t)).toBe(want);
  });
});

const M = bacaManifes({ version: '1.4.0', versionCode: 42, url: 'https://cdn.contoh.id/a.apk', catatan: ' Baru ', wajibMinimal: 42 })!;
const play = (p: Partial<CekPlay>): CekPlay => ({ updateAvailable: true, storeVersion: '42', serverPriority: 0, immediateAllowed: false, ...p });

describe('putuskanPembaruan', () => {
  type Baris = [string, Parameters<typeof putuskanPembaruan>[0], { status: string; alasan: string | null; jalur: string; versi: string | null }];
  it.each<Baris>([
    // Sideloaded phones: the manifest decides.
    ['required below the minimum', { manifes: M, versionCodeSekarang: 41 }, { status: 'wajib', alasan: null, jalur: 'sideload', versi: '1.4.0' }],
    ['offered without a minimum', { manifes: { ...M, wajibMinimal: 0 }, versionCodeSekarang: 41 }, { status: 'tawarkan', alasan: null, jalur: 'sideload', versi: '1.4.0' }],
    ['quiet during a sale', { manifes: M, versionCodeSekarang: 41, keranjangTerisi: true }, { status: 'diam', alasan: 'sedang-transaksi', jalur: 'sideload', versi: null }],
    ['quiet when current', { manifes: M, versionCodeSekarang: 42 }, { status: 'diam', alasan: 'sudah-terbaru', jalur: 'sideload', versi: null }],
    ['quiet when newer', { manifes: M, versionCodeSekarang: 50, keranjangTerisi: true }, { status: 'diam', alasan: 'sudah-terbaru', jalur: 'sideload', versi: null }],
    ['quiet without a manifest', { manifes: null, versionCodeSekarang: 41 }, { status: 'diam', alasan: 'tidak-ada-manifes', jalur: 'sideload', versi: null }],
    // The desktop and the browser: no own code, no app-store check.
    ['desktop, own code unknown', { manifes: M, versionCodeSekarang: null, versiSekarang: '0.14.0' }, { status: 'diam', alasan: 'versi-sendiri-tak-diketahui', jalur: 'sideload', versi: null }],
    ['desktop during a sale', { manifes: M, versionCodeSekarang: null, keranjangTerisi: true }, { status: 'diam', alasan: 'versi-sendiri-tak-diketahui', jalur: 'sideload', versi: null }],
    ['own code 0 counts as unknown', { manifes: M, versionCodeSekarang: 0 }, { status: 'diam', alasan: 'versi-sendiri-tak-diketahui', jalur: 'sideload', versi: null }],
    // The app store's check.
    ['store offers a newer code', { manifes: M, versionCodeSekarang: 41, play: play({}) }, { status: 'tawarkan', alasan: null, jalur: 'play', versi: '1.4.0' }],
    ['store code not the manifest\'s', { manifes: M, versionCodeSekarang: 41, play: play({ storeVersion: '43' }) }, { status: 'tawarkan', alasan: null, jalur: 'play', versi: null }],
    ['store priority makes it required', { manifes: M, versionCodeSekarang: 41, play: play({ serverPriority: 4, immediateAllowed: true }) }, { status: 'wajib', alasan: null, jalur: 'play', versi: '1.4.0' }],
    ['priority without an immediate update', { manifes: M, versionCodeSekarang: 41, play: play({ serverPriority: 5 }) }, { status: 'tawarkan', alasan: null, jalur: 'play', versi: '1.4.0' }],
    ['store has nothing', { manifes: M, versionCodeSekarang: 41, play: play({ updateAvailable: false }) }, { status: 'diam', alasan: 'sudah-terbaru', jalur: 'play', versi: null }],
    ['store code equal to ours', { manifes: M, versionCodeSekarang: 42, play: play({}) }, { status: 'diam', alasan: 'sudah-terbaru', jalur: 'play', versi: null }],
    ['store code older than ours', { manifes: M, versionCodeSekarang: 43, play: play({}) }, { status: 'diam', alasan: 'sudah-terbaru', jalur: 'play', versi: null }],
    ['store code with own code unknown', { manifes: M, versionCodeSekarang: null, play: play({}) }, { status: 'tawarkan', alasan: null, jalur: 'play', versi: '1.4.0' }],
    ['store version text newer', { manifes: M, versionCodeSekarang: 41, versiSekarang: '1.3.9', play: play({ storeVersion: ' 1.4.1 ' }) }, { status: 'tawarkan', alasan: null, jalur: 'play', versi: '1.4.1' }],
    ['store version text equal', { manifes: M, versionCodeSekarang: 41, versiSekarang: '1.4', play: play({ storeVersion: '1.4.0' }) }, { status: 'diam', alasan: 'sudah-terbaru', jalur: 'play', versi: null }],
    ['store version with own version unknown', { manifes: null, versionCodeSekarang: null, play: play({ storeVersion: '1.4.1' }) }, { status: 'tawarkan', alasan: null, jalur: 'play', versi: '1.4.1' }],
    ['store offer during a sale', { manifes: M, versionCodeSekarang: 41, keranjangTerisi: true, play: play({}) }, { status: 'diam', alasan: 'sedang-transaksi', jalur: 'play', versi: null }],
    ['blank store version', { manifes: M, versionCodeSekarang: 41, play: play({ storeVersion: '  ' }) }, { status: 'tawarkan', alasan: null, jalur: 'play', versi: null }],
  ])('%s', (_n, masukan, want) => {
    const k = putuskanPembaruan(masukan);
    expect({ status: k.status, alasan: k.alasan, jalur: k.jalur, versi: k.versi }).toEqual(want);
    expect(k.manifes).toBe(masukan.manifes);
  });
});

describe('what a decision shows and does', () => {
  const k = (masukan: Parameters<typeof putuskanPembaruan>[0]) => putuskanPembaruan(masukan);
  it.each<[string, ReturnType<typeof putuskanPembaruan>, string, string, unknown]>([
    ['required sideload', k({ manifes: M, versionCodeSekarang: 41 }), 'Wajib perbarui ke versi 1.4.0', 'Baru', { jenis: 'unduh', url: 'https://cdn.contoh.id/a.apk' }],
    ['offered sideload', k({ manifes: { ...M, wajibMinimal: 0 }, versionCodeSekarang: 41 }), 'Versi 1.4.0 tersedia', 'Baru', { jenis: 'unduh', url: 'https://cdn.contoh.id/a.apk' }],
    ['required through the store, no version', k({ manifes: M, versionCodeSekarang: 41, play: play({ storeVersion: '44', serverPriority: 4, immediateAllowed: true }) }), 'Pembaruan wajib tersedia', '', { jenis: 'play', immediate: true }],
    ['offered through the store, no version', k({ manifes: null, versionCodeSekarang: 41, play: play({ storeVersion: '44' }) }), 'Pembaruan tersedia', '', { jenis: 'play', immediate: false }],
    ['store names the manifest\'s version', k({ manifes: M, versionCodeSekarang: 41, play: play({}) }), 'Versi 1.4.0 tersedia', 'Baru', { jenis: 'play', immediate: false }],
    ['quiet', k({ manifes: M, versionCodeSekarang: null }), 'Aplikasi sudah versi terbaru', '', { jenis: 'tidak-ada' }],
  ])('%s', (_n, keputusan, judul, catatan, aksi) => {
    expect(judulPembaruan(keputusan)).toBe(judul);
    expect(catatanPembaruan(keputusan)).toBe(catatan);
    expect(aksiPembaruan(keputusan)).toEqual(aksi);
  });

  it('names the store pages of a package', () => {
    expect(urlPlay('id.kovrapos.kasir')).toEqual({
      app: 'market://details?id=id.kovrapos.kasir',
      web: 'https://play.google.com/store/apps/details?id=id.kovrapos.kasir',
    });
  });
});

describe('ambilManifesPembaruan', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  const jawab = (status: number, teks: string) => vi.fn(async () => new Response(status === 204 ? null : teks, { status }));

  it('asks for JSON without session headers and reads the manifest', async () => {
    const fetch = jawab(200, JSON.stringify(SAH));
    vi.stubGlobal('fetch', fetch);
    const m: Manifes | null = await ambilManifesPembaruan();
    expect(m?.version).toBe('1.4.0');
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(apiUrl + '/unduh/mobile/latest.json');
    expect(init.headers).toEqual({ Accept: 'application/json' });
  });

  it.each<[string, number, string]>([
    ['204', 204, ''],
    ['404', 404, JSON.stringify(SAH)],
    ['500', 500, JSON.stringify(SAH)],
    ['a body that is not JSON', 200, '<html>'],
    ['an invalid manifest', 200, JSON.stringify({ ...SAH, versionCode: 0 })],
  ])('%s gives null', async (_n, status, teks) => {
    vi.stubGlobal('fetch', jawab(status, teks));
    expect(await ambilManifesPembaruan()).toBeNull();
  });

  it('rejects when the fetch fails', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    await expect(ambilManifesPembaruan()).rejects.toThrow('Failed to fetch');
  });

  it('gives up after 8 s', async () => {
    vi.useFakeTimers();
    vi.stubGlobal(
      'fetch',
      vi.fn((_u: string, init: RequestInit) => new Promise((_ok, gagal) => init.signal!.addEventListener('abort', () => gagal(new Error('aborted'))))),
    );
    let selesai = false;
    const hasil = ambilManifesPembaruan().finally(() => (selesai = true));
    const cek = expect(hasil).rejects.toThrow('aborted');
    await vi.advanceTimersByTimeAsync(7_999);
    expect(selesai).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await cek;
  });
});
