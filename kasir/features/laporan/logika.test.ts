import { describe, expect, it } from 'vitest';
import { hitunganLabaRugi, jenisLaporanDari, kakiLaporan, laporanPunyaDetail, ruteDetailLaporan, teksMargin, uangKurung } from './logika';
import { gabungBarisLaporan } from '@/features/perkakas/tabel';
import { JENIS_LAPORAN } from '@/lib/api/kelompok/kantor';

const NBSP = '\u00a0';

describe('the kind from the URL', () => {
  it.each([
    ['pos', 'pos'],
    [['operational'], 'operational'],
    ['../admin/reports', null],
    ['laba', null],
    [undefined, null],
    ['', null],
  ])('%j', (kind, hasil) => expect(jenisLaporanDari(kind)).toBe(hasil));
});

describe('ruteDetailLaporan', () => {
  const transaksi = (id: string) => ({ pathname: '/(app)/transaction-detail', params: { id: `srv:${id}` } });
  const beli = (id: string) => ({ pathname: '/(app)/purchase-receive', params: { id } });
  const tabel: Record<string, [Record<string, unknown>, unknown][]> = {
    pos: [[{ nota: 'T1' }, transaksi('T1')], [{ nota: '—' }, null], [{ nota: '  ' }, null], [{ nota: ' a/b ' }, transaksi('a/b')], [{}, null]],
    'sales-invoice': [[{ nota: 'INV1' }, transaksi('INV1')], [{ nota: '—' }, null]],
    receivables: [[{ nota: 'INV2' }, transaksi('INV2')], [{ nota: '' }, null]],
    'surat-jalan': [[{ nota: 'SJ1' }, transaksi('SJ1')], [{ nota: '—' }, null]],
    purchases: [[{ nota: 'PB/1' }, beli('PB/1')], [{ nota: '—' }, null]],
    debts: [[{ nota: 'PB2' }, beli('PB2')], [{ nota: ' ' }, null]],
    layanan: [[{ _key: 'L9', nota: '—' }, { pathname: '/(app)/layanan-detail', params: { id: 'srvl:L9' } }], [{ nota: 'X' }, null], [{ _key: '' }, null]],
  };
  for (const kind of JENIS_LAPORAN) {
    const kasus = tabel[kind] ?? [[{ nota: 'N1', _key: 'k' }, null]];
    it.each(kasus)(`${kind}: %j`, (row, rute) => {
      expect(ruteDetailLaporan(kind, row)).toEqual(rute);
      expect(laporanPunyaDetail(kind)).toBe(kind in tabel);
    });
  }
});

describe('the merged pages and the footer', () => {
  it('a row repeated on the next page is shown once and counted once', () => {
    const rows = gabungBarisLaporan([{ rows: [{ _key: 'a' }, { _key: 'b' }] }, { rows: [{ _key: 'b' }, { _key: 'c' }] }]);
    expect(rows.map((r) => r._key)).toEqual(['a', 'b', 'c']);
  });
  it.each([
    [3, 4, 1, 2, '3 dari 4 baris · gulir untuk memuat lagi'],
    // The duplicate kept the count below the total, yet the last page is loaded: no promise of more.
    [3, 4, 2, 2, '4 baris'],
    [0, 0, 1, 1, '0 baris'],
  ])('%d shown of %d, page %d of %d', (tampil, total, page, pages, teks) => expect(kakiLaporan(tampil, total, page, pages)).toBe(teks));
});

describe('profit and loss texts', () => {
  it.each([
    [-12500, `(Rp${NBSP}12.500)`, true],
    [12500, `Rp${NBSP}12.500`, false],
    [0, `Rp${NBSP}0`, false],
  ])('money %d', (n, teks, negatif) => expect(uangKurung(n)).toEqual({ teks, negatif }));
  it.each([
    [{ salesCount: 2, transaksiJasa: 1, transaksiLayananLain: 3 }, '2 nota barang · 1 transaksi jasa · 3 layanan lain'],
    [{ salesCount: 2, transaksiJasa: 0 }, '2 nota barang'],
    [{ layananCount: 4 }, '4 layanan lain'],
    [{}, '0 transaksi'],
    [null, '0 transaksi'],
  ])('counts %j', (d, teks) => expect(hitunganLabaRugi(d)).toBe(teks));
  it.each([
    [26.666, '26,7%'],
    [-5, '-5,0%'],
    [null, '—'],
    [undefined, '—'],
    ['', '—'],
  ])('margin %j', (v, teks) => expect(teksMargin(v)).toBe(teks));
});
