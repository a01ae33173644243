import { describe, expect, it } from 'vitest';
import { JAM_BAWAAN } from '@/features/buat-toko/jam';
import { adaPerubahan, bagianHub, barisCatatan, bolehHapusAkun, formDariUmum, isianUmum, ketikPpn, pesanKeluar, setelahJawaban, tampilAbsensi, type KonteksHub } from './aturan';

const dasar: KonteksHub = { levelPengaturan: 0, levelUser: 0, pemilik: false, storeRole: 'KASIR', modeLebihDariSatu: false, pemilikSalahSatuToko: false };

describe('bagianHub', () => {
  it.each([
    ['a cashier without levels', dasar, ['Akun', 'Data & Pembaruan', 'Printer', 'Tampilan']],
    ['a cashier who may switch to field sales', { ...dasar, modeLebihDariSatu: true }, ['Akun', 'Data & Pembaruan', 'Printer', 'Tampilan', 'Mode Aplikasi']],
    ['an admin', { ...dasar, storeRole: 'ADMIN', levelPengaturan: 3, levelUser: 1 }, ['Akun', 'Data & Pembaruan', 'Pengaturan Toko', 'Manajemen User', 'Printer', 'Tampilan']],
    [
      'the owner',
      { ...dasar, storeRole: 'OWNER', pemilik: true, levelPengaturan: 5, levelUser: 5, pemilikSalahSatuToko: true },
      ['Akun', 'Data & Pembaruan', 'Pengaturan Toko', 'Pemilik Toko', 'Manajemen User', 'Printer', 'Tampilan', 'Mode Aplikasi'],
    ],
  ])('%s', (_n, k, harap) => expect(bagianHub(k)).toEqual(harap));
  it('shifts row only for an admin who is not the owner', () => {
    expect(tampilAbsensi({ ...dasar, storeRole: 'ADMIN' })).toBe(true);
    expect(tampilAbsensi({ ...dasar, storeRole: 'OWNER', pemilik: true })).toBe(false);
  });
});

describe('sign-out and account deletion', () => {
  it('names the unsent sales', () => {
    expect(pesanKeluar(2)).toBe('Ada 2 transaksi yang belum terkirim ke server. Semuanya tetap tersimpan di perangkat dan akan dikirim setelah Anda masuk lagi di toko yang sama.');
    expect(pesanKeluar(0)).toBe('Semua transaksi sudah terkirim. Anda bisa masuk lagi kapan saja.');
  });
  it.each([
    ['HAPUS', true],
    ['hapus ', true],
    [' Hapus', true],
    ['HAPU', false],
    ['HAPUS AKUN', false],
  ])('%j → %s', (t, ok) => expect(bolehHapusAkun(t)).toBe(ok));
});

describe('barisCatatan', () => {
  it('headings, bullets, plain text; ** dropped, blanks skipped', () => {
    expect(barisCatatan('## Yang baru  \n\n- **Cepat** di kasir\n* Backup .zip\n-tanpa spasi\n####### tujuh\nBiasa saja   \n   \n#Judul')).toEqual([
      { jenis: 'judul', teks: 'Yang baru' },
      { jenis: 'butir', teks: 'Cepat di kasir' },
      { jenis: 'butir', teks: 'Backup .zip' },
      { jenis: 'teks', teks: '-tanpa spasi' },
      { jenis: 'teks', teks: '####### tujuh' },
      { jenis: 'teks', teks: 'Biasa saja' },
      { jenis: 'teks', teks: '#Judul' },
    ]);
    expect(barisCatatan('')).toEqual([]);
  });
});

describe('ketikPpn', () => {
  it.each([
    ['11', '11'],
    ['150', '100'],
    ['1234', '100'],
    ['099', '99'],
    ['12,5', '100'],
    ['abc', ''],
    ['', ''],
    ['0', '0'],
  ])('%j → %j', (t, h) => expect(ketikPpn(t)).toBe(h));
});

describe('general settings form', () => {
  const jawab = { nama: 'Toko Maju', tagline: null, alamat: 'Jl. Mawar', notelp: '0812', pajakppn: 11, strukPenutup: null, strukPenutupJasa: 'Terima kasih', strukPelanggan: null, jamBuka: null };
  it('starts from the answer', () => {
    expect(formDariUmum(jawab)).toEqual({
      nama: 'Toko Maju', tagline: '', alamat: 'Jl. Mawar', notelp: '0812', pajakppn: '11', strukPenutup: '', strukPenutupJasa: 'Terima kasih', strukPelanggan: true, jamBuka: JAM_BAWAAN,
    });
    expect(formDariUmum({ ...jawab, strukPelanggan: false }).strukPelanggan).toBe(false);
  });
  it('the body trims and sends null for empty texts', () => {
    expect(isianUmum({ ...formDariUmum(jawab), nama: ' Toko Maju ', tagline: '  ', notelp: ' 0812 ', pajakppn: '' })).toEqual({
      nama: 'Toko Maju', tagline: null, alamat: 'Jl. Mawar', notelp: '0812', pajakppn: 0, jamBuka: JAM_BAWAAN, strukPenutup: null, strukPenutupJasa: 'Terima kasih', strukPelanggan: true,
    });
  });
  it('a new answer does not wipe what is being typed; it restarts an untouched form and after a save', () => {
    let k = setelahJawaban(null, jawab);
    expect(adaPerubahan(k)).toBe(false);
    // Untouched: a refetch with a new name restarts the form.
    k = setelahJawaban(k, { ...jawab, nama: 'Toko Maju Baru' });
    expect(k.form.nama).toBe('Toko Maju Baru');
    // Typing, then a refetch on window focus: the typing stays.
    k = { ...k, form: { ...k.form, alamat: 'Jl. Melati 5' } };
    expect(adaPerubahan(k)).toBe(true);
    k = setelahJawaban(k, { ...jawab, nama: 'Toko Maju Baru', pajakppn: 12 });
    expect(k.form.alamat).toBe('Jl. Melati 5');
    expect(k.form.pajakppn).toBe('11');
    // After a save the saved answer is the form again.
    k = setelahJawaban(k, { ...jawab, alamat: 'Jl. Melati 5' }, true);
    expect(adaPerubahan(k)).toBe(false);
    expect(k.form.alamat).toBe('Jl. Melati 5');
  });
});

import { potonganTengah } from './logo';
describe('potonganTengah', () => {
  it.each([
    [2000, 1000, { sx: 500, sy: 0, sisi: 1000, keluar: 1000 }],
    [1200, 3000, { sx: 0, sy: 900, sisi: 1200, keluar: 1024 }],
    [640, 480, { sx: 80, sy: 0, sisi: 480, keluar: 480 }],
  ])('%d × %d', (w, h, harap) => expect(potonganTengah(w, h)).toEqual(harap));
});
