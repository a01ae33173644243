import { describe, expect, it } from 'vitest';
import { unzipSync, strFromU8 } from 'fflate';
import { buatZip, cekUkuranZip, crc32, namaEntriAman, waktuDos, PESAN_ARSIP_TERLALU_BESAR } from './zip';

const enc = new TextEncoder();
const hex = (b: Uint8Array) => Buffer.from(b).toString('hex');
const WAKTU = new Date(2025, 0, 31, 8, 15, 0);

// Read back by a real reader: every archive written in these tests goes through fflate.
function bacaKembali(zip: Uint8Array): Record<string, string> {
  const isi = unzipSync(zip);
  return Object.fromEntries(Object.entries(isi).map(([k, v]) => [k, strFromU8(v)]));
}

describe('crc32', () => {
  it.each([
    ['123456789', 0xcbf43926],
    ['', 0],
    ['hi', 0xd8932aac],
    ['The quick brown fox jumps over the lazy dog', 0x414fa339],
  ])('%j', (s, crc) => expect(crc32(enc.encode(s))).toBe(crc));
});

describe('waktuDos', () => {
  it.each([
    [WAKTU, 0x5a3f, 0x41e0],
    [new Date(2025, 0, 31, 8, 15, 59), 0x5a3f, 0x41e0 | 29],
    [new Date(1979, 11, 31, 23, 59, 58), (0 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29],
    [new Date(1980, 0, 1, 0, 0, 0), 0x0021, 0],
  ])('%s', (d, tanggal, jam) => expect(waktuDos(d)).toEqual({ tanggal, jam }));

  it('59 seconds read back as 58', () => {
    const z = buatZip([{ nama: 'a', isi: '' }], new Date(2025, 0, 31, 8, 15, 59));
    const jam = new DataView(z.buffer).getUint16(10, true);
    expect((jam & 0x1f) * 2).toBe(58);
  });
});

describe('namaEntriAman', () => {
  const panjang = 'x'.repeat(130);
  const surrogat = 'a'.repeat(119) + '😀' + 'b';
  it.each([
    ['../a:b.csv', 'a-b.csv'],
    ['C:\\data\\x.csv', 'x.csv'],
    ['a*b?c"d<e>f|g.csv', 'a-b-c-d-e-f-g.csv'],
    ['tab\tbaris\n.csv', 'tab-baris-.csv'],
    ['a...b..csv', 'a.b.csv'],
    [' . .. . ', 'berkas'],
    ['...', 'berkas'],
    ['', 'berkas'],
    ['  .tersembunyi.  ', 'tersembunyi'],
    [panjang, 'x'.repeat(120)],
    [surrogat, 'a'.repeat(119)],
  ])('%j', (masuk, keluar) => expect(namaEntriAman(masuk)).toBe(keluar));

  it('a cut at a surrogate pair leaves no lone half (no U+FFFD in the archive)', () => {
    const nama = Object.keys(unzipSync(buatZip([{ nama: surrogat, isi: 'x' }], WAKTU)))[0]!;
    expect(nama).toBe('a'.repeat(119));
    expect(nama).not.toContain('\ufffd');
  });
});

describe('buatZip', () => {
  it('an archive with no entries is the 22-byte end record with zero counts', () => {
    const z = buatZip([], WAKTU);
    expect(hex(z)).toBe('504b0506' + '00'.repeat(18));
    expect(bacaKembali(z)).toEqual({});
  });

  it('one entry, byte for byte', () => {
    const z = buatZip([{ nama: 'a.csv', isi: 'hi' }], WAKTU);
    expect(z.length).toBe(110);
    expect(hex(z)).toBe(
      '504b0304140000080000e0413f5aac2a93d8020000000200000005000000612e6373766869' +
        '504b01021400140000080000e0413f5aac2a93d80200000002000000050000000000000000000000000000000000612e637376' +
        '504b0506000000000100010033000000250000000000',
    );
    expect(bacaKembali(z)).toEqual({ 'a.csv': 'hi' });
  });

  it('UTF-8 names and contents, exact total length, read back', () => {
    const entri = [
      { nama: 'produk.csv', isi: 'kode,nama\nP1,Kopi Susu ☕\n' },
      { nama: 'pelanggan é.csv', isi: 'kode\n' },
      { nama: 'ringkasan.csv', isi: '# Backup\n' },
    ];
    const z = buatZip(entri, WAKTU);
    const byte = (s: string) => enc.encode(s).length;
    expect(z.length).toBe(entri.reduce((s, e) => s + 76 + 2 * byte(e.nama) + byte(e.isi), 22));
    expect(bacaKembali(z)).toEqual(Object.fromEntries(entri.map((e) => [e.nama, e.isi])));
  });

  it.each([
    [['ringkasan', 'ringkasan'], ['ringkasan.csv', 'ringkasan-2.csv']],
    [['a:b', 'a-b'], ['a-b.csv', 'a-b-2.csv']],
    [['Produk', 'produk', 'PRODUK'], ['Produk.csv', 'produk-2.csv', 'PRODUK-3.csv']],
    [['x', 'x-2', 'x'], ['x.csv', 'x-2.csv', 'x-3.csv']],
  ])('names that collide %j keep every entry', (kode, nama) => {
    const z = buatZip(
      kode.map((k, i) => ({ nama: `${k}.csv`, isi: `isi ${i}` })),
      WAKTU,
    );
    const isi = bacaKembali(z);
    expect(Object.keys(isi)).toEqual(nama);
    expect(Object.values(isi)).toEqual(kode.map((_, i) => `isi ${i}`));
  });

  it.each([
    [65_535, 0xffffffff, false],
    [65_536, 100, true],
    [10, 0xffffffff + 1, true],
  ])('size check: %d entries, %d bytes → refused %s', (n, b, tolak) => {
    if (tolak) expect(() => cekUkuranZip(n, b)).toThrow(PESAN_ARSIP_TERLALU_BESAR);
    else expect(() => cekUkuranZip(n, b)).not.toThrow();
  });

  it('65,536 entries are refused instead of wrapping the 16-bit count', () => {
    const entri = Array.from({ length: 65_536 }, (_, i) => ({ nama: `t${i}`, isi: '' }));
    expect(() => buatZip(entri, WAKTU)).toThrow(PESAN_ARSIP_TERLALU_BESAR);
    const z = buatZip(entri.slice(0, 65_535), WAKTU);
    expect(Object.keys(unzipSync(z)).length).toBe(65_535);
  });
});
