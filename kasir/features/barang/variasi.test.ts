import { describe, expect, it } from 'vitest';
import {
  barisPembelianDariInduk, dariGrup, galatIsianGrup, galatKombinasi, gantiTipe, grupKosong, jumlahKombinasi, keInput, kunciBaru,
  labelSumber, parseAtribut, parseNilai, periodeRiwayatBawaan, pilihanKosong, ringkasGrup, ringkasInduk, seriGrafikHarga,
  tanggalLokalIso, type GrupForm,
} from './variasi';

describe('parseNilai', () => {
  it.each([
    ['S, M, L', ['S', 'M', 'L']],
    ['S,M,L', ['S', 'M', 'L']],
    ['38, 39, 40', ['38', '39', '40']],
    // no blank after the commas between digits: one value, which the count line shows before saving
    ['38,39,40', ['38,39,40']],
    ['0,5 L, 1 L, 1,5 L', ['0,5 L', '1 L', '1,5 L']],
    ['Merah;  Biru\nHijau\r\nmerah', ['Merah', 'Biru', 'Hijau']],
    ['  Biru   Tua ,, ;', ['Biru Tua']],
    ['', []],
  ])('%j', (teks, harap) => expect(parseNilai(teks)).toEqual(harap));

  it('keeps at most the limit', () => {
    const semua = Array.from({ length: 25 }, (_, i) => `v${i}`).join(', ');
    expect(parseNilai(semua)).toHaveLength(20);
    expect(parseNilai('a, b, c', 2)).toEqual(['a', 'b']);
  });

  it('attributes: a repeated one dropped, the fourth beyond the limit', () => {
    expect(parseAtribut('Ukuran, warna; Ukuran, Rasa, Berat')).toEqual(['Ukuran', 'warna', 'Rasa']);
  });
});

describe('combinations', () => {
  it.each([
    [[], 0],
    [[['S', 'M', 'L'], ['Merah', 'Biru']], 6],
    [[['S'], []], 0],
    [[['a', 'b'], ['c', 'd'], ['e', 'f']], 8],
  ])('%j gives %d', (l, n) => expect(jumlahKombinasi(l)).toBe(n));

  it.each([
    [['', ''], 100, 'Isi nilai untuk Ukuran dan Warna.'],
    [['S, M', ' ; '], 100, 'Isi nilai untuk Warna.'],
    [['S', 'Merah'], 0, 'Harga jual wajib diisi.'],
    [['S', 'Merah'], 100, null],
  ])('refusal of %j at %d', (teks, harga, pesan) => expect(galatKombinasi(['Ukuran', 'Warna'], teks, harga)).toBe(pesan));

  it.each([
    [{ jumlahVariasi: 6, totalStok: 40, habis: 0, menipis: 0 }, '6 variasi · stok 40'],
    [{ jumlahVariasi: 6, totalStok: 12.5, habis: 2, menipis: 1 }, '6 variasi · stok 12.5 · 2 habis · 1 menipis'],
    [{ jumlahVariasi: 0, totalStok: 0, habis: 0, menipis: 3 }, '0 variasi · stok 0 · 3 menipis'],
  ])('ringkasInduk %j', (r, teks) => expect(ringkasInduk({ kode: 'I', nama: 'n', ...r })).toBe(teks));

  it('purchase lines: one per variant not yet a line, buying price as text', () => {
    const detail = {
      induk: { kode: 'IND1', nama: 'Kaos', atribut: ['Ukuran'] },
      variasi: [
        { kode: 'V1', label: 'S', nama: 'Kaos S', hargajual: 50000, hargabeli: 30000, sisa: 4 },
        { kode: 'V2', label: 'M', nama: 'Kaos M', hargajual: 50000, hargabeli: null, sisa: 'x' },
        { kode: 'V3', label: 'L', nama: 'Kaos L', hargajual: 50000, hargabeli: 31000, sisa: 0 },
      ],
    };
    expect(barisPembelianDariInduk(detail, [{ kode: 'V3' }])).toEqual([
      { kode: 'V1', nama: 'Kaos S', jumlah: '1', sisa: 4, harga: '30000' },
      { kode: 'V2', nama: 'Kaos M', jumlah: '1', sisa: 0, harga: '0' },
    ]);
    expect(barisPembelianDariInduk(null, [])).toEqual([]);
  });
});

const form = (o: Partial<GrupForm> = {}, nama: string[] = ['Normal']): GrupForm => ({
  ...grupKosong(),
  nama: 'Level gula',
  items: nama.map((n) => ({ ...pilihanKosong(), nama: n })),
  ...o,
});

describe('option groups', () => {
  it('empty forms and keys', () => {
    const g = grupKosong();
    expect(g).toMatchObject({ id: null, nama: '', tipe: 'SATU', wajib: false, maks: 1, aktif: true, menu: [] });
    expect(g.items).toHaveLength(1);
    expect(g.items[0]).toMatchObject({ nama: '', kodeBarang: null, aktif: true });
    const a = kunciBaru();
    const b = kunciBaru();
    expect(a).toMatch(/^p[0-9a-z]+$/);
    expect(a).not.toBe(b);
  });

  it.each([
    [form({ nama: '  ' }), 'Nama grup wajib diisi.'],
    [form({}, ['', ' ']), 'Isi minimal satu pilihan.'],
    [form({}, Array.from({ length: 31 }, (_, i) => `P${i}`)), 'Maksimal 30 pilihan per grup.'],
    [form({}, Array.from({ length: 30 }, (_, i) => `P${i}`).concat([''])), null],
    [form({}, [' Boba ', 'boba']), 'Nama pilihan tidak boleh kembar dalam satu grup.'],
    [form({ tipe: 'BANYAK', maks: 12 }), 'Batas pilihan harus 1–10.'],
    [form({ tipe: 'BANYAK', maks: 0 }), 'Batas pilihan harus 1–10.'],
    [form({ tipe: 'BANYAK', maks: 10 }), null],
    [form({ tipe: 'SATU', maks: 12 }), null],
  ])('galatIsianGrup #%#', (f, pesan) => expect(galatIsianGrup(f)).toBe(pesan));

  it('save body: blank choices dropped, ids only when set, SATU always maks 1, BANYAK clamped', () => {
    const f = form({ id: 'g1', nama: ' Topping ', tipe: 'SATU', maks: 7, menu: ['M1'] }, []);
    f.items = [
      { kunci: 'a', id: 'i1', nama: ' Boba ', kodeBarang: 'OPS002', aktif: true },
      { kunci: 'b', nama: '  ', kodeBarang: null, aktif: true },
      { kunci: 'c', nama: 'Jelly', kodeBarang: null, aktif: false },
    ];
    expect(JSON.stringify(keInput(f))).toBe(JSON.stringify({
      id: 'g1', nama: 'Topping', tipe: 'SATU', wajib: false, maks: 1, aktif: true,
      items: [{ id: 'i1', nama: 'Boba', kodeBarang: 'OPS002', aktif: true }, { nama: 'Jelly', kodeBarang: null, aktif: false }],
      menu: ['M1'],
    }));
    expect(keInput(form({ tipe: 'BANYAK', maks: 40 })).maks).toBe(10);
    expect(keInput(form({ tipe: 'BANYAK', maks: 0 })).maks).toBe(1);
    expect('id' in keInput(form())).toBe(false);
  });

  it('a stored group becomes a form with new keys; switching the way of choosing', () => {
    const g = { id: 'g', nama: 'Gula', tipe: 'BANYAK' as const, wajib: true, maks: 3, aktif: false,
      items: [{ id: 'a', nama: 'A', kodeBarang: null, aktif: true }, { id: 'b', nama: 'B', kodeBarang: 'X', aktif: false }] };
    const f = dariGrup(g, ['M1', 'M2']);
    expect(f).toMatchObject({ id: 'g', nama: 'Gula', tipe: 'BANYAK', wajib: true, maks: 3, aktif: false, menu: ['M1', 'M2'] });
    expect(f.items.map((c) => [c.id, c.nama, c.kodeBarang, c.aktif])).toEqual([['a', 'A', null, true], ['b', 'B', 'X', false]]);
    expect(new Set(f.items.map((c) => c.kunci)).size).toBe(2);
    expect(gantiTipe(f, 'SATU').maks).toBe(1);
    expect(gantiTipe({ ...f, maks: 1 }, 'BANYAK').maks).toBe(2);
    expect(gantiTipe({ ...f, maks: 5 }, 'BANYAK').maks).toBe(5);
  });

  it.each([
    [{ wajib: true, tipe: 'SATU', maks: 1, aktif: true }, 3, 2, 'Wajib · pilih satu · 3 pilihan · 2 menu'],
    [{ wajib: false, tipe: 'BANYAK', maks: 4, aktif: false }, 1, 0, 'Opsional · maks 4 · 1 pilihan · belum dipakai menu · nonaktif'],
  ] as const)('ringkasGrup %j', (g, n, menu, teks) =>
    expect(ringkasGrup({ ...g, items: Array.from({ length: n }, (_, i) => ({ id: `${i}`, nama: `${i}`, kodeBarang: null, aktif: true })) }, menu)).toBe(teks));
});

describe('price history', () => {
  const r = (id: number, field: string, newValue: number, createdAt: string) => ({ id, field, oldValue: 0, newValue, createdAt });

  it('selling series takes price types, oldest first; buying stays apart', () => {
    const rows = [
      r(3, 'hargajual', 12000, '2025-03-05T03:00:00Z'),
      r(1, 'hargajual:GROSIR', 9000, '2025-02-10T03:00:00Z'),
      r(2, 'hargabeli', 7000, '2025-02-11T03:00:00Z'),
      r(4, 'hargajualan', 1, '2025-02-12T03:00:00Z'),
    ];
    expect(seriGrafikHarga(rows, 'hargajual').map((p) => p.value)).toEqual([9000, 12000]);
    expect(seriGrafikHarga(rows, 'hargabeli')).toEqual([]);
  });

  it('one change charts nothing', () => expect(seriGrafikHarga([r(1, 'hargajual', 1, '2025-01-01T00:00:00Z')], 'hargajual')).toEqual([]));

  it('card and chart both use the local date', () => {
    // 06:00 WIB on 2 March is 23:00 UTC on 1 March.
    const iso = '2025-03-01T23:00:00Z';
    const lokal = new Date(iso);
    const harap = `${lokal.getFullYear()}-${String(lokal.getMonth() + 1).padStart(2, '0')}-${String(lokal.getDate()).padStart(2, '0')}`;
    expect(tanggalLokalIso(iso)).toBe(harap);
    const seri = seriGrafikHarga([r(1, 'hargajual', 1, iso), r(2, 'hargajual', 2, '2025-03-10T05:00:00Z')], 'hargajual');
    expect(seri[0].label).toBe(`${harap.slice(5, 7)}/${harap.slice(8, 10)}`);
    if (process.env.TZ === 'Asia/Jakarta') expect(harap).toBe('2025-03-02');
  });

  it('sources and the default period', () => {
    expect(['purchase', 'purchase_receive', 'product_edit', 'unit_conversion_edit', 'impor', null].map(labelSumber))
      .toEqual(['Pembelian', 'Penerimaan', 'Edit produk', 'Edit satuan', 'impor', '—']);
    expect(periodeRiwayatBawaan(new Date(2025, 0, 15))).toEqual({ start: '2024-11-01', end: '2025-01-15' });
    expect(periodeRiwayatBawaan(new Date(2025, 4, 31))).toEqual({ start: '2025-03-01', end: '2025-05-31' });
  });
});
