// The receipt profile, closing lines, customer row, order helpers and the stored logo's rules and texts.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ posApi: { syncCatalog: vi.fn(), deviceHeartbeat: vi.fn() } }));
vi.mock('@/lib/api', async (asli) => ({ ...(await asli<object>()), ...api }));

import * as db from '@/lib/db';
import { pakaiDbNode } from '@/lib/db/uji/sqliteNode';
import { logoCacheKeyOf, syncCatalogFromServer } from '@/lib/sync';
import { setCachedStoreId } from '@/lib/api/request';
import {
  isUsableLogoBase64,
  jelaskanLogoStatus,
  logoDataUrl,
  logoPrintWidth,
  parseLogoStatus,
  RECEIPT_LOGO_MAX_BASE64_LENGTH,
  stripDataUrlPrefix,
} from './logoStruk';
import { LABEL_JENIS_ORDER, pakaiPesananCounter, parseJenisOrder, parseLayananMejaMode, ringkasPesanan, teksPendek } from './pesanan';
import {
  barisPenutup,
  deserializeReceiptStoreProfile,
  parseReceiptStoreProfile,
  pelangganStruk,
  pengaturanStruk,
  PROFIL_KOSONG,
  resolveReceiptStore,
  serializeReceiptStoreProfile,
  toPrinterStore,
} from './profil';

describe('parseReceiptStoreProfile', () => {
  it.each([
    ['pajakppn text before pajakPersen', { pajakppn: '11', pajakPersen: 10 }, { pajakPersen: 11 }],
    ['pajakPersen when pajakppn is missing', { pajakPersen: 10 }, { pajakPersen: 10 }],
    ['a negative pajakppn gives none', { nama: 'T', pajakppn: -1, pajakPersen: 10 }, { pajakPersen: null }],
    ['tax that is not a number gives none', { nama: 'T', pajakppn: 'sebelas' }, { pajakPersen: null }],
    ['snake case closing lines first', { struk_penutup: ' A\nB ', strukPenutup: 'C' }, { strukPenutup: 'A\nB' }],
    ['camel case when snake is absent', { strukPenutupJasa: 'J', strukPelanggan: false }, { strukPenutupJasa: 'J', strukPelanggan: false }],
    ['table mode trimmed and upper-cased', { layananMejaMode: ' meja ' }, { layananMejaMode: 'MEJA' }],
    ['an unknown table mode is OFF', { layananMejaMode: 'prasmanan' }, { layananMejaMode: 'OFF' }],
    ['a null table mode is OFF (the key is there)', { layananMejaMode: null }, { layananMejaMode: 'OFF' }],
    ['texts trimmed', { nama: '  Toko Sari ', alamat: ' ', notelp: '0812' }, { nama: 'Toko Sari', alamat: null, notelp: '0812' }],
  ])('%s', (_n, rec, want) => {
    expect(parseReceiptStoreProfile(rec)).toMatchObject(want);
  });

  it.each([
    ['not an object', 'toko'],
    ['a list', [{ nama: 'T' }]],
    ['every field empty text', { nama: '', tagline: '  ', alamat: '', notelp: '', avatarUrl: '', struk_penutup: ' ' }],
    ['no known field', { lain: 1 }],
  ])('%s gives no profile', (_n, rec) => expect(parseReceiptStoreProfile(rec)).toBeNull());

  it('round trip, and unreadable text reads as none', () => {
    const p = parseReceiptStoreProfile({ nama: 'Toko', pajakppn: 11, farmasiAktif: true })!;
    expect(deserializeReceiptStoreProfile(serializeReceiptStoreProfile(p))).toEqual(p);
    for (const t of ['', null, '{', '[1]', '"x"']) expect(deserializeReceiptStoreProfile(t)).toBeNull();
  });
});

describe('stored profile through the catalogue pull', () => {
  beforeEach(() => {
    pakaiDbNode();
    api.posApi.syncCatalog.mockReset();
    api.posApi.deviceHeartbeat.mockResolvedValue({ seatNo: 1 });
    // A catalogue is a store's: the pull runs only with one chosen.
    setCachedStoreId('toko-1');
    vi.stubGlobal('fetch', vi.fn(async () => new Response('', { status: 404 })));
  });
  afterEach(() => vi.unstubAllGlobals());

  it('a record of empty texts keeps the previous profile', async () => {
    api.posApi.syncCatalog.mockResolvedValueOnce({ mode: 'delta', store: { nama: 'Toko Lama', pajakppn: '11' } });
    await syncCatalogFromServer();
    api.posApi.syncCatalog.mockResolvedValueOnce({ mode: 'delta', store: { nama: '', tagline: ' ', alamat: '' } });
    await syncCatalogFromServer();
    const p = deserializeReceiptStoreProfile(await db.getSyncMeta('receipt_store_profile'));
    expect(p).toMatchObject({ nama: 'Toko Lama', pajakPersen: 11 });
  });

  it.each([
    [73_728, true],
    [73_729, false],
  ])('a downloaded logo of %i bytes is stored: %s', async (bytes, disimpan) => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(new Uint8Array(bytes), { status: 200 })));
    vi.stubGlobal(
      'FileReader',
      class {
        result: string | null = null;
        onload: (() => void) | null = null;
        readAsDataURL(b: Blob) {
          void b.arrayBuffer().then((x) => {
            this.result = 'data:image/png;base64,' + Buffer.from(x).toString('base64');
            this.onload?.();
          });
        }
      },
    );
    api.posApi.syncCatalog.mockResolvedValueOnce({ mode: 'delta', store: { nama: 'Toko', avatarUrl: 'http://h/logo.png' } });
    await syncCatalogFromServer();
    await vi.waitFor(async () => expect(await db.getSyncMeta('receipt_logo_status')).toBeTruthy());
    const status = parseLogoStatus(await db.getSyncMeta('receipt_logo_status'))!;
    const b64 = await db.getSyncMeta('receipt_logo_base64');
    if (disimpan) {
      expect(status).toMatchObject({ ok: true, ukuran: 98_304 });
      expect(isUsableLogoBase64(b64)).toBe(true);
    } else {
      expect(status).toMatchObject({ ok: false, alasan: 'KEBESARAN' });
      expect(b64).toBeNull();
    }
  });
});

describe('profile to printed header', () => {
  it('resolve: the empty profile overlaid, the store name as fallback', () => {
    expect(resolveReceiptStore(null, ' Toko Sesi ')).toEqual({ ...PROFIL_KOSONG, nama: 'Toko Sesi' });
    expect(resolveReceiptStore({ ...PROFIL_KOSONG, nama: 'Profil', alamat: 'Jl. A' }, 'Toko Sesi')).toMatchObject({ nama: 'Profil', alamat: 'Jl. A' });
    expect(resolveReceiptStore(undefined, null).nama).toBeNull();
  });

  it('toPrinterStore: defaults, the kind of closing lines, the customer switch', () => {
    expect(toPrinterStore(null)).toEqual({
      name: 'Toko Retail',
      tagline: null,
      address: null,
      phone: null,
      penutup: ['Terima Kasih', 'Barang yang sudah dibeli tidak dapat ditukar/dikembalikan'],
      tampilkanPelanggan: true,
    });
    const p = { ...PROFIL_KOSONG, nama: 'Sari', alamat: 'Jl. B', notelp: '08', strukPenutupJasa: 'Garansi 7 hari', strukPelanggan: false };
    expect(toPrinterStore(p, 'JASA')).toMatchObject({ name: 'Sari', address: 'Jl. B', phone: '08', penutup: ['Garansi 7 hari'], tampilkanPelanggan: false });
  });

  it.each([
    [{ struk_penutup: '  \n \r\n' }, 'BARANG', ['Terima Kasih', 'Barang yang sudah dibeli tidak dapat ditukar/dikembalikan']],
    [{ struk_penutup: null }, 'JASA', ['Terima Kasih', 'Simpan struk ini sebagai bukti transaksi']],
    [{ struk_penutup: ' Sampai jumpa \r\n\n IG @toko ' }, 'BARANG', ['Sampai jumpa', 'IG @toko']],
  ])('barisPenutup(%j, %s)', (s, jenis, want) => {
    expect(barisPenutup({ struk_penutup_jasa: null, struk_pelanggan: null, ...s }, jenis as 'BARANG')).toEqual(want);
  });

  it.each([
    [null, ' Budi ', 'Budi'],
    [true, 'umum', null],
    [null, 'UMUM', null],
    [null, '  ', null],
    [false, 'Budi', null],
  ])('pelangganStruk(struk_pelanggan %s, %j)', (flag, nama, want) => {
    expect(pelangganStruk(pengaturanStruk({ ...PROFIL_KOSONG, strukPelanggan: flag }), nama)).toBe(want);
  });
});

describe('order type and table mode', () => {
  it('codes, modes and the summary', () => {
    expect(LABEL_JENIS_ORDER).toEqual({ DINE_IN: 'Makan di tempat', TAKEAWAY: 'Bawa pulang' });
    expect([parseJenisOrder('DINE_IN'), parseJenisOrder('dine_in'), parseJenisOrder(null)]).toEqual(['DINE_IN', null, null]);
    expect(['COUNTER', 'MEJA', 'OFF', undefined].map(pakaiPesananCounter)).toEqual([true, true, false, false]);
    expect(['counter', ' MEJA', 'x', null].map(parseLayananMejaMode)).toEqual(['COUNTER', 'MEJA', 'OFF', 'OFF']);
    expect(teksPendek('  Meja \t 4   teras ', 40)).toBe('Meja 4 teras');
    expect(teksPendek('   ', 40)).toBeNull();
    expect(teksPendek('x'.repeat(50), 40)).toBe('x'.repeat(40));
    expect(ringkasPesanan('TAKEAWAY', ' Pak  Budi ')).toBe('Bawa pulang - Pak Budi');
    expect(ringkasPesanan('DINE_IN', '')).toBe('Makan di tempat');
    expect(ringkasPesanan(null, 'Meja 2')).toBe('Meja 2');
    expect(ringkasPesanan('LAIN', null)).toBeNull();
  });
});

describe('the stored logo', () => {
  it('size limit 98,304 characters, a data-URL prefix not counted', () => {
    expect(RECEIPT_LOGO_MAX_BASE64_LENGTH).toBe(98_304);
    const b = (n: number) => 'A'.repeat(n);
    expect(isUsableLogoBase64(b(98_304))).toBe(true);
    expect(isUsableLogoBase64(b(98_305))).toBe(false);
    expect(isUsableLogoBase64('data:image/png;base64,' + b(98_304))).toBe(true);
    expect(isUsableLogoBase64('data:image/png;base64,')).toBe(false);
    expect(isUsableLogoBase64(null)).toBe(false);
    expect(stripDataUrlPrefix('data:image/svg+xml;base64,QUJD')).toBe('QUJD');
  });

  const b64 = (bytes: number[]) => Buffer.from(bytes).toString('base64');
  it.each([
    ['JPEG', b64([0xff, 0xd8, 0xff, 0xe0, 0, 0x10]), 'jpeg'],
    ['WebP', b64([...Buffer.from('RIFF'), 1, 2, 3, 4, ...Buffer.from('WEBPVP8 ')]), 'webp'],
    ['PNG', b64([0x89, ...Buffer.from('PNG\r\n'), 0x1a, 0x0a]), 'png'],
    ['RIFF that is not WebP', b64([...Buffer.from('RIFF'), 1, 2, 3, 4, ...Buffer.from('AVI LIST')]), 'png'],
    ['a data URL that says otherwise', 'data:image/gif;base64,' + b64([0xff, 0xd8, 0xff]), 'jpeg'],
    ['not base64 at all', '!!!', 'png'],
  ])('%s is declared as %s', (_n, isi, jenis) => {
    expect(logoDataUrl(isi)).toBe(`data:image/${jenis};base64,${stripDataUrlPrefix(isi)}`);
  });

  it('print widths', () => expect(['80mm', '58mm', 'x'].map(logoPrintWidth)).toEqual([192, 128, 128]));

  it.each([
    ['https://h/resources/image?src=logo%2Fa.png&w=96', '/resources/image?src=logo/a.png'],
    ['https://h/a/logo.png?v=2', '/a/logo.png'],
    ['logo.png', 'logo.png'],
  ])('cache key of %s', (url, want) => expect(logoCacheKeyOf(url)).toBe(want));

  it.each([
    [null, 'Logo belum pernah diunduh — jalankan Sinkron.'],
    [{ ok: true, ukuran: 40_000 }, 'Logo tersimpan di perangkat (39 KB).'],
    [{ ok: false, alasan: 'TANPA_URL' }, 'Server tidak mengirim logo. Pastikan logo toko sudah diunggah di Pengaturan → Umum (web), lalu Sinkron.'],
    [{ ok: false, alasan: 'UNDUH_DITOLAK', detail: 'HTTP 403' }, 'Unduhan logo ditolak server (HTTP 403). Coba Sinkron lagi.'],
    [{ ok: false, alasan: 'UNDUH_DITOLAK' }, 'Unduhan logo ditolak server. Coba Sinkron lagi.'],
    [{ ok: false, alasan: 'UNDUH_GAGAL' }, 'Logo gagal diunduh — periksa koneksi, lalu ketuk Unduh Logo.'],
    [{ ok: false, alasan: 'KEBESARAN' }, 'Berkas logo terlalu besar untuk printer. Unggah ulang logo yang lebih kecil di web.'],
    [{ ok: false, alasan: 'SIMPAN_GAGAL' }, 'Logo terunduh tetapi gagal disimpan di perangkat.'],
  ])('status %j', (s, want) => expect(jelaskanLogoStatus(s as any)).toBe(want));

  it('status JSON must be an object with a bool ok', () => {
    expect(parseLogoStatus('{"ok":true,"ukuran":5}')).toEqual({ ok: true, ukuran: 5 });
    for (const t of [null, '', '{', '{"ok":"ya"}', '[true]', 'true']) expect(parseLogoStatus(t)).toBeNull();
  });
});
