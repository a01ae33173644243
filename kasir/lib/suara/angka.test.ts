import { describe, expect, it } from 'vitest';
import { cariAngka, keAngka } from './angka';
import { pisahkanAngka, skorFrasa, skorBersisa } from './teks';

describe('keAngka', () => {
  it.each([
    ['dua belas ribu lima ratus', 12500],
    ['12rb', 12000],
    ['rp12rb', 12000],
    ['1,5 juta', 1500000],
    ['seratus', 100],
    ['sebelas', 11],
    ['seribu', 1000],
    ['sejuta', 1000000],
    ['setengah', 0.5],
    ['dua setengah', 2.5],
    ['tiga koma lima', 3.5],
    ['nol koma dua lima', 0.25],
    ['Rp 25.000', 25000],
    ['dua tiga', 2],
    ['1.234.567', 1234567],
    ['1,234', 1234],
    ['2,5', 2.5],
    ['seratus lima puluh ribu', 150000],
    ['dua juta lima ratus ribu', 2500000],
    ['lima puluh ribu rupiah', 50000],
    ['tiga puluh', 30],
    ['dua miliar', 2e9],
    ['semilyar', 1e9],
    ['satu triliun', 1e12],
    ['ribu', 1000],
    ['seratus dan lima', 105],
  ])('%s → %s', (teks, nilai) => {
    expect(keAngka(teks)).toBe(nilai);
  });

  it.each([
    [''],
    ['halo'],
    ['rupiah'],
    // Both separators and no grouping: not a number at all, not a guess.
    ['1.234,5'],
    // A fraction before "koma" would read as "1.5" + ".5": no number rather than NaN.
    ['satu setengah koma lima'],
  ])('%j → null', (teks) => {
    expect(keAngka(teks)).toBeNull();
  });
});

describe('cariAngka', () => {
  it.each([
    ['catat biaya 50 ribu', { nilai: 50000, teks: '50 ribu' }],
    ['tambah dua kopi susu', { nilai: 2, teks: 'dua' }],
    ['harga rp 12rb ya', { nilai: 12000, teks: '12rb' }],
    ['bayar seratus ribu rupiah', { nilai: 100000, teks: 'seratus ribu' }],
    ['kopi dan gula tiga', { nilai: 3, teks: 'tiga' }],
    ['diskon 1.500', { nilai: 1500, teks: '1.500' }],
  ])('%s', (teks, hasil) => {
    expect(cariAngka(teks)).toEqual(hasil);
  });
  it.each([['halo semua'], [''], ['kopi dan gula'], ['rupiah saja']])('%j → null', (teks) => {
    expect(cariAngka(teks)).toBeNull();
  });
});

describe('pisahkanAngka', () => {
  it.each([
    ['catat biaya 50 ribu', { sisa: 'catat biaya', angka: 50000 }],
    ['Tambah 2 Kopi Susu', { sisa: 'tambah kopi susu', angka: 2 }],
    ['isi 12.000 harga', { sisa: 'isi harga', angka: 12000 }],
    ['bayar tunai', { sisa: 'bayar tunai', angka: null }],
  ])('%s', (teks, hasil) => {
    expect(pisahkanAngka(teks)).toEqual(hasil);
  });
});

describe('skorFrasa', () => {
  it.each([
    ['laporan penjualan', 'lap penjualan', 1],
    ['Buka Kasir!', 'buka kasir', 1],
    ['', 'kasir', 0],
    ['kopi susu', 'teh manis', 0],
    ['kopi', 'kopi susu', 0.8],
    ['kopi susu', 'kopi hitam', 0.6 / 2 + 0.4 / 3],
    ['trx ops', 'transaksi operasional', 1],
  ])('%j ~ %j = %s', (a, b, s) => {
    expect(skorFrasa(a, b)).toBeCloseTo(s, 10);
  });

  it('drops a name when more than three words of the phrase are missing from it', () => {
    expect(skorBersisa('dua tiga empat kasir', 'Kasir')).toBeCloseTo(0.7, 10);
    expect(skorBersisa('satu dua tiga empat kasir', 'Kasir')).toBe(0);
  });
});
