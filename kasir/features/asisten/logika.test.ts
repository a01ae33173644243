import { describe, expect, it } from 'vitest';
import {
  besokLokal,
  akhirSeret,
  bentukLampiran,
  bersihkanTeks,
  buildPageContext,
  cocokSimpul,
  geometriLembar,
  judulTugasDari,
  lampiranPapanKlip,
  MAKS_BYTE,
  PESAN_GAGAL_BACA,
  PESAN_TERLALU_BESAR,
  PESAN_TIPE_SALAH,
  ringkasUsulan,
  sapaanUntukHref,
  sedangMelayaniKasir,
  siapBacakan,
  tanpaMarkdown,
} from './logika';

describe('buildPageContext', () => {
  it('takes kode as the selection and skips page', () => {
    const k = buildPageContext({ pathname: '/products', params: { page: '2', kode: 'A1' } });
    expect(k.seleksi).toEqual({ jenis: 'kode', id: 'A1' });
    expect(k.filter).toBeUndefined();
  });
  it('keeps at most 12 other parameters, cut to 80 characters, first value of a repeat', () => {
    const params: Record<string, string | string[]> = {};
    for (let i = 1; i <= 13; i++) params[`p${i}`] = `v${i}`;
    params.p1 = ['x'.repeat(100), 'y'];
    const k = buildPageContext({ pathname: '/products', params });
    expect(Object.keys(k.filter!)).toHaveLength(12);
    expect(k.filter!.p1).toBe('x'.repeat(80));
    expect(k.filter!.p13).toBeUndefined();
  });
  it('cuts the selection to 64, skips blanks, and maps module slugs without repeats', () => {
    const k = buildPageContext({
      pathname: '/products',
      params: { kode: '  ', nota: 'N'.repeat(70) },
      levels: { PRODUCTS: 2, USER_MANAGEMENT: 1, INVENTORY: 0, LAINNYA: 3 },
      maturity: 'AHLI',
    });
    expect(k.seleksi).toEqual({ jenis: 'nota', id: 'N'.repeat(64) });
    expect(k.kemampuan).toEqual(['products', 'users', 'lainnya']);
    expect(k.maturity).toBe('AHLI');
    expect(buildPageContext({ pathname: '/products', maturity: 'X' }).maturity).toBeUndefined();
  });
});

describe('greeting lookup', () => {
  it.each([
    ['/store/products', 'Daftar Barang'],
    ['/store/products/barcode', 'Cetak Barcode'],
    ['/store/stock/low?x=1', 'Stok Menipis'],
    ['/store/stock/low/detail', 'Stok Menipis'],
    ['/store/stock', 'Stok'],
  ])('%s reaches the page %s', (href, label) => {
    expect(cocokSimpul(href)?.label).toBe(label);
  });
  it('shows the page summary and examples, and the head with the default greeting', () => {
    expect(sapaanUntukHref('/store/stock/low').ringkas).toContain('skor stok menipis');
    expect(sapaanUntukHref('/store/stock').judul).toBe('Stok');
    expect(sapaanUntukHref('/store/stock').ringkas).toBe('Saya bisa membantu soal barang, transaksi, stok, dan laporan toko Anda.');
  });
  it('keeps "/store" for itself only', () => {
    expect(cocokSimpul('/store/tidak-ada')).toBeNull();
    expect(cocokSimpul('/store')?.label).toBe('Dashboard');
  });
});

describe('ringkasUsulan', () => {
  it('shows money, "Belum diisi", guessed fields, "Lainnya" and hides tenantId', () => {
    const r = ringkasUsulan({
      tool: 'products.create',
      args: { nama: 'Kopi', hargajual: 12500, hargabeli: 0, kategori: 'Minuman', x: 2, tenantId: 't', force: true },
      tebakan: ['kategori'],
    });
    expect(r.judul).toBe('Tambah barang baru');
    expect(r.tombol).toBe('Tambah barang');
    expect(r.baris).toEqual([
      { label: 'Nama barang', nilai: 'Kopi', ditebak: false },
      { label: 'Harga jual', nilai: 'Rp12.500', ditebak: false },
      { label: 'Harga beli', nilai: 'Belum diisi', ditebak: false },
      { label: 'Kategori', nilai: 'Minuman', ditebak: true },
      { label: 'Lainnya', nilai: 'x=2', ditebak: false },
    ]);
  });
  it.each([
    ['customers.create', 'Daftarkan pelanggan baru', 'Daftarkan pelanggan'],
    ['suppliers.create', 'Daftarkan supplier baru', 'Daftarkan supplier'],
    ['expenses.create', 'Catat biaya operasional', 'Catat biaya'],
    ['orders.delete', 'Jalankan orders.delete', 'Jalankan'],
  ])('%s', (tool, judul, tombol) => {
    const r = ringkasUsulan({ tool, args: { nama: 'A', kode: 'K1', biaya: 'abc' }, pilihan: { bidang: 'tipe', label: 'Tipe', opsi: ['a'] }, peringatan: 'W' });
    expect([r.judul, r.tombol]).toEqual([judul, tombol]);
    expect(r.baris.some((b) => b.nilai === 'K1')).toBe(false);
    expect(r.pilihan?.bidang).toBe('tipe');
    expect(r.peringatan).toBe('W');
  });
  it('shows a money value that is not a number as text', () => {
    expect(ringkasUsulan({ tool: 'expenses.create', args: { biaya: 'abc' } }).baris).toEqual([{ label: 'Nominal', nilai: 'abc', ditebak: false }]);
  });
});

describe('bentukLampiran', () => {
  const b64 = 'iVBORw0KGgo=';
  it.each([
    [{ mimeType: 'image/png', base64: b64, byteLength: MAKS_BYTE + 1 }, PESAN_TERLALU_BESAR],
    [{ mimeType: 'image/png', base64: b64, byteLength: MAKS_BYTE }, null],
    [{ uri: 'file:///a/foto.heic', base64: b64 }, PESAN_TIPE_SALAH],
    [{ mimeType: 'image/png', base64: '  ' }, PESAN_GAGAL_BACA],
    [{ mimeType: 'image/png', base64: 'data:image/png;base64,' }, PESAN_GAGAL_BACA],
  ])('%o', (masuk, pesan) => {
    const r = bentukLampiran(masuk);
    expect(r.ok ? null : r.pesan).toBe(pesan);
  });
  it('reads image/jpg as JPEG, the extension past a query, and the type of a data URL', () => {
    const a = bentukLampiran({ mimeType: 'IMAGE/JPG; q=1', base64: b64 });
    expect(a.ok && a.lampiran.mimetype).toBe('image/jpeg');
    const b = bentukLampiran({ uri: 'https://x/y.WEBP?v=1#z', base64: b64, fileName: 'n'.repeat(130) });
    expect(b.ok && [b.lampiran.mimetype, b.lampiran.fileName!.length]).toEqual(['image/webp', 120]);
    const c = bentukLampiran({ base64: `data:image/gif;base64,${b64}` });
    expect(c.ok && [c.lampiran.base64, c.lampiran.pratinjau]).toEqual([b64, `data:image/gif;base64,${b64}`]);
  });
  it('counts the size from the Base64 with its padding', () => {
    // 8 characters with "==" are 4 bytes; 6,990,508 characters without padding are 5,242,881 bytes.
    expect(bentukLampiran({ mimeType: 'image/png', base64: 'A'.repeat(6_990_508) })).toEqual({ ok: false, pesan: PESAN_TERLALU_BESAR });
    expect(bentukLampiran({ mimeType: 'image/png', base64: 'A'.repeat(6_990_504) + 'AA==' }).ok).toBe(true);
  });
});

describe('lampiranPapanKlip', () => {
  const b64 = 'iVBORw0KGgo=';
  // The web's clipboard hands over its own PNG although JPEG was asked for: it was sent labelled image/jpeg.
  it.each([
    [`data:image/png;base64,${b64}`, 'image/png', 'papan-klip.png'],
    [`data:image/jpeg;base64,${b64}`, 'image/jpeg', 'papan-klip.jpg'],
    [`data:image/JPG;base64,${b64}`, 'image/jpeg', 'papan-klip.jpg'],
    [b64, 'image/jpeg', 'papan-klip.jpg'],
  ])('%s is %s', (data, tipe, nama) => {
    const r = bentukLampiran(lampiranPapanKlip(data));
    expect(r.ok && [r.lampiran.mimetype, r.lampiran.fileName, r.lampiran.base64]).toEqual([tipe, nama, b64]);
  });
  it('refuses a clipboard image of a type that cannot be sent', () => {
    expect(bentukLampiran(lampiranPapanKlip(`data:image/bmp;base64,${b64}`))).toEqual({ ok: false, pesan: PESAN_TIPE_SALAH });
  });
});

describe('bersihkanTeks', () => {
  it.each([
    ['  a \t  b \r\nc\r\rd  ', 'a b\nc\n\nd'],
    ['x\n\n\n\n y', 'x\n\ny'],
    ['\n\n', ''],
  ])('%j', (masuk, keluar) => expect(bersihkanTeks(masuk)).toBe(keluar));
});

describe('siapBacakan', () => {
  it.each([
    ['a'.repeat(240), 'a'.repeat(240)],
    ['a'.repeat(241), null],
    ['Hasil:\n| A | B |', null],
    ['Lihat ```kode```', null],
    ['![grafik](/x.png)', null],
    ['**Omzet** hari ini [lihat](/store/pos)', 'Omzet hari ini lihat'],
    ['123 456', null],
    ['', null],
  ])('%j', (masuk, keluar) => expect(siapBacakan(masuk)).toBe(keluar));
  it('strips list and heading marks', () => {
    expect(tanpaMarkdown('# Judul\n- satu\n1. dua\n`k` ~~c~~ _m_')).toBe('Judul satu dua k c m');
  });
});

describe('panel helpers', () => {
  it.each([
    ['\n\n## **Stok menipis**\nisi', '**Stok menipis**'.replace(/^\*\*/, '')],
    ['   \n#  \n', 'Tugas dari asisten'],
    ['x'.repeat(130), 'x'.repeat(120)],
  ])('judulTugasDari %j', (masuk, keluar) => expect(judulTugasDari(masuk)).toBe(keluar));
  it('leaves at least 160 px for a 500-px frame with a 300-px keyboard', () => {
    expect(geometriLembar({ tinggiWadah: 500, insetAtas: 0, bottom: 64, tinggiPapanKetik: 300 })).toEqual({ bottom: 300, maks: 192 });
    expect(geometriLembar({ tinggiWadah: 250, insetAtas: 40, bottom: 64, tinggiPapanKetik: 0 }).maks).toBe(160);
  });
  it.each([
    [{ d: -30, penuh: false, tinggi: 270, tinggiSetengah: 300 }, 'penuh'],
    [{ d: 30, penuh: true, tinggi: 500, tinggiSetengah: 300 }, 'setengah'],
    [{ d: 100, penuh: false, tinggi: 400, tinggiSetengah: 300 }, 'penuh'],
    [{ d: -100, penuh: true, tinggi: 400, tinggiSetengah: 300 }, 'setengah'],
    [{ d: -150, penuh: false, tinggi: 150, tinggiSetengah: 300 }, 'tutup'],
    [{ d: -60, penuh: false, tinggi: 240, tinggiSetengah: 300 }, 'setengah'],
  ])('drag %o ends %s', (masuk, keluar) => expect(akhirSeret(masuk)).toBe(keluar));
  it.each([
    ['/(app)/kasir', 1, 0, true],
    ['/cart/', 0, 0, false],
    ['/payment?x=1', 2, 0, true],
    ['/layanan-cart', 0, 1, true],
    ['/layanan', 3, 0, false],
    ['/products', 5, 5, false],
  ])('busy on %s with %d items and %d lines', (path, qty, baris, sibuk) => expect(sedangMelayaniKasir(path, qty, baris)).toBe(sibuk));
});
describe('a task from an answer', () => {
  it.each([
    [new Date(2026, 11, 31, 23, 59), '2027-01-01'],
    [new Date(2028, 1, 28, 0, 1), '2028-02-29'],
    [new Date(2026, 11, 19, 8, 0), '2026-12-20'],
  ])('is due the local day after %s', (now, due) => expect(besokLokal(now)).toBe(due));
});
