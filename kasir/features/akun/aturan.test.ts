import { describe, expect, it } from 'vitest';
import {
  barisSapa,
  bolehBuatToko,
  bolehUbahPassword,
  formDariProfil,
  galatUlangPassword,
  inisialToko,
  isianProfil,
  labelPeran,
  pesanSinkronkanDulu,
  subjudulProfil,
} from './aturan';

describe('store selection', () => {
  it.each([
    [[], true],
    [[{ id: 'a', name: 'A', role: 'KASIR' }], false],
    [[{ id: 'a', name: 'A', role: 'KASIR' }, { id: 'b', name: 'B', role: 'OWNER' }], true],
    [null, false],
  ])('creation allowed for %j → %s', (t, b) => expect(bolehBuatToko(t)).toBe(b));

  it.each([
    ['  warung  ', 'W'],
    ['', '?'],
    ['   ', '?'],
    ['ébé', 'É'],
  ])('initial of %j', (n, i) => expect(inisialToko(n)).toBe(i));

  it('pill and greeting texts', () => {
    expect(labelPeran({ id: 'a', name: 'A', role: 'KASIR', jabatan: 'Kasir Pagi' })).toBe('Kasir Pagi');
    expect(labelPeran({ id: 'a', name: 'A', role: 'KASIR', jabatan: '' })).toBe('KASIR');
    expect(barisSapa({ adaAktif: true, namaToko: 'Toko A', namaUser: 'Ani' })).toBe('Toko aktif: Toko A. Pilih toko tujuan.');
    expect(barisSapa({ adaAktif: true, namaToko: null, namaUser: 'Ani' })).toBe('Toko aktif: -. Pilih toko tujuan.');
    expect(barisSapa({ adaAktif: false, namaToko: null, namaUser: '' })).toBe('Halo, User! Pilih toko untuk mulai bekerja.');
  });

  it('the "Sinkronkan Dulu" text names the count and the active store', () => {
    const e = { belumTerkirim: 2, message: 'pesan asli' };
    expect(pesanSinkronkanDulu(e, { id: 's1', nama: 'Toko A' })).toBe(
      'Masih ada 2 transaksi toko Toko A yang belum terkirim ke server. Kirim dulu lewat Pengaturan → Perbarui Data dari Server (butuh internet), lalu ganti toko — transaksi itu tidak boleh terbukukan ke toko yang salah.',
    );
    expect(pesanSinkronkanDulu(e, { id: 's1', nama: null })).toMatch(/^Masih ada 2 transaksi toko ini yang/);
    expect(pesanSinkronkanDulu(e, { id: null, nama: null })).toBe('pesan asli');
  });
});

describe('profile', () => {
  it('a null phone shows an empty field, and an emptied field is sent as null', () => {
    const f = formDariProfil({ nama: 'Rina', nohp: null, alamat: 'Jl. A', tgllahir: null });
    expect(f).toEqual({ nama: 'Rina', nohp: '', alamat: 'Jl. A', tgllahir: '' });
    expect(isianProfil({ ...f, nama: ' Rina ', alamat: '  ' })).toEqual({ nama: 'Rina', nohp: null, alamat: null, tgllahir: null });
  });

  it.each([
    [{ username: 'rina', jabatan: 'Kasir' }, 'rina · Kasir'],
    [{ username: 'rina', jabatan: '' }, 'rina'],
    [{}, undefined],
  ])('subtitle of %j', (p, s) => expect(subjudulProfil(p)).toBe(s));

  it.each([
    ['lama', '12345', '12345', false, false],
    ['lama', '123456', '123456', false, true],
    ['', '123456', '123456', false, false],
    ['lama', '123456', '123457', false, false],
    ['lama', '123456', '123456', true, false],
  ])('change from %j to %j/%j (busy %s) → %s', (l, b, u, s, ok) => expect(bolehUbahPassword(l, b, u, s)).toBe(ok));

  it('the repetition error shows only once something differs', () => {
    expect(galatUlangPassword('abcdef', '')).toBeNull();
    expect(galatUlangPassword('abcdef', 'abc')).toBe('Tidak sama dengan password baru');
    expect(galatUlangPassword('abcdef', 'abcdef')).toBeNull();
  });
});
