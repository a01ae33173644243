import { describe, expect, it } from 'vitest';
import { aksiTerlihat, cocokKetikUlang, filterKosong, gabungHalaman, jumlahFilterAktif, jumlahTampil, labelFilter, paramDaftar, perankanKolom, presetTanggal, propsDataList, ringkasanJumlah } from './daftar';
import { adaGalat, gabungValidator, samaNilai, sudahBerubah, wajib } from './validator';

describe('list parameters', () => {
  it('minHarga without maxHarga sends one parameter', () => {
    expect(paramDaftar({ sort: 'nama', filter: { harga: { kind: 'number', min: 5000, max: null } } }, 'nama')).toEqual({ minHarga: '5000' });
  });
  it('sort, lists, dates and plain values', () => {
    expect(
      paramDaftar(
        {
          sort: 'terbaru',
          filter: {
            status: 'all',
            kategori: ['A', 'B'],
            tanggal: { kind: 'date', start: '2025-03-01', end: '' },
            metode: 'TUNAI',
            kosong: [],
            stok: { kind: 'number', min: null, max: 10 },
          },
        },
        'nama',
      ),
    ).toEqual({ sort: 'terbaru', kategori: 'A,B', start: '2025-03-01', metode: 'TUNAI', maxStok: '10' });
  });
  it('emptiness and counting', () => {
    for (const v of [null, undefined, '', false, 'all', [], { kind: 'date', start: '', end: '' }, { kind: 'number', min: null, max: null }] as const)
      expect(filterKosong(v as never)).toBe(true);
    expect(filterKosong({ kind: 'number', min: 0, max: null })).toBe(false);
    expect(jumlahFilterAktif({ a: 'x', b: 'all', c: ['y'] })).toBe(2);
  });
});

describe('filter chips', () => {
  const f = { key: 'status', label: 'Status', options: [{ value: 'LUNAS', label: 'Lunas' }, { value: 'BELUM', label: 'Belum lunas' }] };
  it.each([
    ['all', null],
    ['LUNAS', 'Status: Lunas'],
    ['LAIN', 'Status: LAIN'],
    [['LUNAS', 'BELUM'], 'Status: Lunas, Belum lunas'],
    [{ kind: 'number', min: 10000, max: 250000 }, 'Status 10.000–250.000'],
    [{ kind: 'number', min: 1500, max: null }, 'Status ≥ 1.500'],
    [{ kind: 'number', min: null, max: 1500 }, 'Status ≤ 1.500'],
    [{ kind: 'date', start: '2025-03-01', end: '2025-03-07', preset: '7 hari terakhir' }, '7 hari terakhir'],
    [{ kind: 'date', start: '2025-03-01', end: '2025-03-07' }, '01 Mar 25 s.d. 07 Mar 25'],
    [{ kind: 'date', start: '2025-03-07', end: '2025-03-07' }, '07 Mar 25'],
    [{ kind: 'date', start: '2025-03-01', end: '' }, '01 Mar 25 s.d. …'],
    [{ kind: 'date', start: '', end: '2025-03-07' }, '… s.d. 07 Mar 25'],
  ])('%j → %j', (v, want) => expect(labelFilter(f, v as never)).toBe(want));
});

describe('date presets', () => {
  it('on a fixed day (15 March 2024, a leap year)', () => {
    expect(presetTanggal(new Date(2024, 2, 15, 23, 30))).toEqual([
      { label: 'Hari ini', start: '2024-03-15', end: '2024-03-15' },
      { label: '7 hari terakhir', start: '2024-03-09', end: '2024-03-15' },
      { label: '30 hari terakhir', start: '2024-02-15', end: '2024-03-15' },
      { label: 'Bulan ini', start: '2024-03-01', end: '2024-03-31' },
      { label: 'Bulan lalu', start: '2024-02-01', end: '2024-02-29' },
      { label: 'Tahun ini', start: '2024-01-01', end: '2024-12-31' },
    ]);
  });
  it('in January the previous month is last year\'s December', () => {
    const p = presetTanggal(new Date(2025, 0, 3));
    expect(p[2]).toEqual({ label: '30 hari terakhir', start: '2024-12-05', end: '2025-01-03' });
    expect(p[4]).toEqual({ label: 'Bulan lalu', start: '2024-12-01', end: '2024-12-31' });
  });
});

describe('pages and counts', () => {
  it('a row on page 1 and again on page 2 is listed once', () => {
    const rows = gabungHalaman([{ rows: [{ id: 1 }, { id: 2 }] }, { rows: [{ id: 2 }, { id: 3 }] }], (r) => String(r.id));
    expect(rows.map((r) => r.id)).toEqual([1, 2, 3]);
  });
  it.each([
    [20, 57, true, 'Menampilkan 20 dari 57 data'],
    [20, 57, false, '57 data'],
    [57, 57, true, '57 data'],
    [20, null, false, null],
  ])('%d loaded of %j, more %j → %j', (n, total, more, want) =>
    expect(ringkasanJumlah(jumlahTampil(n, total, more), total)).toBe(want));
  it('unit', () => expect(ringkasanJumlah(3, 9, 'barang')).toBe('Menampilkan 3 dari 9 barang'));
  it('column roles', () => {
    expect(perankanKolom([{ header: 'a' }, { header: 'b', role: 'title' }, { header: 'c', role: 'trailing' }, { header: 'd', role: 'trailing' }, { header: 'e', role: 'subtitle' }])).toEqual([
      'title', 'meta', 'trailing', 'meta', 'subtitle',
    ]);
  });
});

describe('validators', () => {
  type F = { nama: string; kode: string | null; harga: number };
  const v = gabungValidator<F>(wajib(['nama', 'kode']), (x) => ({ nama: x.nama.length > 3 ? 'Terlalu panjang' : undefined, harga: x.harga < 0 ? 'Harus positif' : '' }));
  it('first message per key wins', () => {
    expect(v({ nama: '  ', kode: null, harga: -1 })).toEqual({ nama: 'Wajib diisi', kode: 'Wajib diisi', harga: 'Harus positif' });
    expect(v({ nama: 'Panjang', kode: 'K', harga: 1 })).toEqual({ nama: 'Terlalu panjang' });
    expect(adaGalat({ a: '', b: undefined })).toBe(false);
    expect(adaGalat({ a: 'x' })).toBe(true);
  });
  it('sudahBerubah and samaNilai', () => {
    expect(sudahBerubah({ a: 1 }, { a: 1, b: undefined })).toBe(false);
    expect(sudahBerubah({ a: 1 }, { a: '1' })).toBe(true);
    expect(samaNilai({ a: [1, { b: 'x' }] }, { a: [1, { b: 'x' }] })).toBe(true);
    expect(samaNilai({ a: [1] }, { a: [2] })).toBe(false);
    expect(samaNilai({ a: 1 }, { a: 1, b: 2 })).toBe(false);
  });
});

describe('retype to delete', () => {
  it.each([
    [' brg-0007 ', 'BRG-0007', true],
    ['BRG-0007', ' BRG-0007', true],
    ['BRG-000', 'BRG-0007', false],
    ['', '', false],
    ['  ', ' ', false],
  ])('%j against %j → %j', (k, p, want) => expect(cocokKetikUlang(k, p)).toBe(want));
});

describe('row actions', () => {
  it.each([
    [{}, null, true],
    [{ permission: 'x', gate: 'pos' as const }, null, true],
    [{ permission: 'x', gate: 'pos' as const }, { x: false }, false],
    [{ permission: 'x' }, null, false],
    [{ permission: 'x' }, { x: true }, true],
    [{ permission: 'x' }, { x: 'true' }, false],
  ])('%j with %j → %j', (a, peta, want) => expect(aksiTerlihat(a, peta)).toBe(want));
});

describe('a list screen handing its list to DataList', () => {
  const galat = new Error('Gagal memuat data');
  const daftar = (rows: string[], pesanGalat: string | null) => {
    const muat = { kali: 0 };
    const list = { rows, total: 40, loading: false, loadingMore: true, hasMore: true, loadMore: () => {}, refetch: () => void muat.kali++, pesanGalat, error: pesanGalat ? galat : null };
    return { list, muat };
  };
  it.each([
    ['nothing listed, the load failed', [], 'Gagal memuat data', galat],
    ['rows listed, a later page failed', ['a'], 'Gagal memuat data', undefined],
    ['nothing listed, no failure', [], null, undefined],
  ] as const)('%s', (_, rows, pesan, error) => {
    const { list, muat } = daftar([...rows], pesan);
    const p = propsDataList(list);
    expect(p.error).toBe(error);
    expect(p).toMatchObject({ data: list.rows, total: 40, loading: false, loadingMore: true, hasMore: true, onEndReached: list.loadMore });
    p.onRetry();
    expect(muat.kali).toBe(1);
  });
});
