import { describe, expect, it } from 'vitest';
import { labelDimensi, urutDimensi, lebarBatang, nadaSkor, pertanyaanTemuan, teksSkor } from './logika';

describe('score bars and tones', () => {
  it.each([
    [0.5, 2, '1'],
    [150, 100, '150'],
    [null, null, '—'],
    [55.5, 55.5, '56'],
    [0, 2, '0'],
  ])('score %j', (skor, lebar, teks) => {
    expect(lebarBatang(skor)).toBe(lebar);
    expect(teksSkor(skor)).toBe(teks);
  });
  it.each([
    [70, 'success'],
    [69.9, 'warning'],
    [40, 'warning'],
    [39, 'error'],
  ])('tone of %d', (s, n) => expect(nadaSkor(s)).toBe(n));
  it('orders the dimensions as the screen lists them', () => {
    expect(urutDimensi({ stok: 1, zeta: 2, kas: 3, karyawan: null, margin: 4, penjualan: 5, alfa: 6 }).map(([k]) => k)).toEqual(['penjualan', 'margin', 'stok', 'kas', 'karyawan', 'alfa', 'zeta']);
  });
  it('labels known dimensions, other keys raw', () => {
    expect(['penjualan', 'margin', 'stok', 'kas', 'karyawan', 'lain'].map(labelDimensi)).toEqual(['Penjualan', 'Margin', 'Stok', 'Kas', 'Karyawan', 'lain']);
  });
});

describe('pertanyaanTemuan', () => {
  it('with recommendations, numbered', () => {
    expect(pertanyaanTemuan({ judul: 'Stok tipis', uraian: 'Tiga barang di bawah minimum.', rekomendasi: ['Pesan ulang', 'Naikkan minimum'] })).toBe(
      'Saya ingin membahas temuan Analisis Toko ini lebih dalam.\nTemuan: Stok tipis\nTiga barang di bawah minimum.\n' +
        'Rekomendasi yang diberikan:\n1. Pesan ulang\n2. Naikkan minimum\n\n' +
        'Jelaskan data di baliknya dan langkah pertama yang paling masuk akal untuk toko saya.',
    );
  });
  it('without recommendations', () => {
    expect(pertanyaanTemuan({ judul: 'Kas rapi', uraian: 'Tanpa selisih.', rekomendasi: [] })).toBe(
      'Saya ingin membahas temuan Analisis Toko ini lebih dalam.\nTemuan: Kas rapi\nTanpa selisih.\n\n' +
        'Jelaskan data di baliknya dan langkah pertama yang paling masuk akal untuk toko saya.',
    );
  });
});
