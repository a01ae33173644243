import { describe, expect, it } from 'vitest';
import { ApiError, NetworkError } from '@/lib/api/errors';
import { bolehDaftar, bolehMasuk, bolehPasang, galatDaftar, kodePasang, pesanGagalPasang } from './aturan';

describe('sign-in screens', () => {
  it.each([
    [' a@b.id ', 'x', true],
    ['a@b.id', '   ', false],
    ['  ', 'rahasia', false],
  ])('sign-in with %j / %j → %s', (e, p, boleh) => expect(bolehMasuk(e, p)).toBe(boleh));

  it.each([
    ['Budi', 'b@x.id', ' ', true],
    [' ', 'b@x.id', 'rahasia12', false],
    ['Budi', 'b@x.id', '', false],
  ])('registration %j %j %j → %s', (n, e, p, boleh) => expect(bolehDaftar(n, e, p)).toBe(boleh));

  it.each([
    ['1234567', 'Password minimal 8 karakter'],
    ['12345678', null],
    ['        ', null],
  ])('password %j → %j', (p, galat) => expect(galatDaftar(p)).toBe(galat));

  it.each([
    ['12a34 5', '12345'],
    ['1234567890', '123456'],
    ['٣٤٥', ''],
  ])('pairing field %j keeps %j', (t, k) => expect(kodePasang(t)).toBe(k));

  it('pairing needs exactly six digits and no pairing running', () => {
    expect(bolehPasang('123456', false)).toBe(true);
    expect(bolehPasang('12345', false)).toBe(false);
    expect(bolehPasang('123456', true)).toBe(false);
  });

  it.each([
    [new NetworkError(), 'Perangkat tidak tersambung ke server. Periksa Wi-Fi/kuota lalu coba lagi.'],
    [new ApiError('Kode pemasangan salah atau sudah kedaluwarsa.', 400), 'Kode pemasangan salah atau sudah kedaluwarsa.'],
    [new Error('aneh'), 'Gagal memasangkan terminal.'],
  ])('pairing failure %s', (e, pesan) => expect(pesanGagalPasang(e)).toBe(pesan));
});
