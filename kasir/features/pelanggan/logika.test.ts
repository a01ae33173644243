import { describe, expect, it } from 'vitest';

import { angkaLoyalitas, bodyPelanggan, emailSah, inisialPelanggan, isianDariPelanggan, PELANGGAN_KOSONG, validasiPelanggan } from './logika';

describe('emailSah', () => {
  it.each([
    ['a@b', false],
    ['a@b.c', true],
    ['a @b.c', false],
    ['', true],
    ['a@@b.c', false],
  ])('%s → %s', (e, sah) => expect(emailSah(e)).toBe(sah));
});

describe('angkaLoyalitas', () => {
  it.each([
    [12500, 12500],
    ['12500', 12500],
    [' 7 ', 7],
    ['abc', 0],
    [null, 0],
    [undefined, 0],
    ['', 0],
    [{}, 0],
  ])('%s → %s', (v, n) => expect(angkaLoyalitas(v)).toBe(n));
});

describe('customer form', () => {
  it('sends trimmed texts, empty ones as null, "Standar" as no price type and the switch as status', () => {
    const v = { nama: '  Bu Ani ', nohp: '0812', alamat: '  ', email: ' a@b.co ', kodeTipeHarga: 'standard', aktif: false };
    expect(bodyPelanggan(v)).toEqual({ nama: 'Bu Ani', nohp: '0812', alamat: null, email: 'a@b.co', kodeTipeHarga: null, status: 'Non-Aktif' });
    expect(bodyPelanggan({ ...v, email: '', kodeTipeHarga: 'GROSIR', aktif: true })).toMatchObject({ email: null, kodeTipeHarga: 'GROSIR', status: 'Aktif' });
  });

  it.each([
    [{ nama: '' }, { nama: 'Wajib diisi', email: undefined }],
    [{ nama: 'A', email: 'a@b' }, { nama: undefined, email: 'Format email tidak valid' }],
    [{ nama: 'A', email: '' }, { nama: undefined, email: undefined }],
  ])('validates %o', (ubah, galat) => expect(validasiPelanggan({ ...PELANGGAN_KOSONG, ...ubah })).toEqual(galat));

  it('starts active unless the stored status says Non-Aktif, without a price type when none', () => {
    expect(isianDariPelanggan(null)).toEqual(PELANGGAN_KOSONG);
    expect(isianDariPelanggan({ kode: 'C1', nama: 'Ani', status: 'Non-Aktif', kodeTipeHarga: 'GROSIR' })).toMatchObject({ aktif: false, kodeTipeHarga: 'GROSIR', email: '' });
    expect(isianDariPelanggan({ kode: 'C1', nama: 'Ani', status: 'Aktif' }).aktif).toBe(true);
  });

  it.each([
    ['bu ani', 'C1', 'BU'],
    ['', 'plg01', 'PL'],
    [null, 'X', 'X'],
  ])('initials of %s / %s → %s', (n, k, i) => expect(inisialPelanggan(n, k)).toBe(i));
});
