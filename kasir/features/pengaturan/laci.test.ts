import { describe, expect, it } from 'vitest';
import { bacaPersenMeja, pesanMatikanLaci, ringkasSesiLaci, statusLaci } from './laci';

const EKOR =
  ' Mematikan hanya menyembunyikan menunya — sesi tetap terbuka dan belum dihitung selisihnya; transaksi dan riwayat tidak dihapus.';

describe('statusLaci', () => {
  it.each([
    [true, false, 'AKTIF'],
    [false, true, 'NONAKTIF'],
    [undefined, true, 'AKTIF'],
    [null, false, 'NONAKTIF'],
    [undefined, undefined, null],
  ])('server %s submenu %s → %s', (s, m, hasil) => expect(statusLaci(s, m)).toBe(hasil));
});

describe('ringkasSesiLaci and pesanMatikanLaci', () => {
  it.each([
    [7, undefined, { jumlah: 7, sumber: 'server', perluKonfirmasiMatikan: true }, 'Masih ada 5+ sesi laci yang terbuka.'],
    [5, undefined, { jumlah: 5, sumber: 'server', perluKonfirmasiMatikan: true }, 'Masih ada 5+ sesi laci yang terbuka.'],
    [4, true, { jumlah: 4, sumber: 'server', perluKonfirmasiMatikan: true }, 'Masih ada 4 sesi laci yang terbuka.'],
    [0, true, { jumlah: 0, sumber: 'server', perluKonfirmasiMatikan: false }, 'Masih ada 0 sesi laci yang terbuka.'],
    [
      undefined,
      true,
      { jumlah: 1, sumber: 'perangkat', perluKonfirmasiMatikan: true },
      'Perangkat ini masih punya sesi laci yang terbuka (perangkat lain tidak dapat diperiksa).',
    ],
    [
      undefined,
      false,
      { jumlah: null, sumber: 'tak-diketahui', perluKonfirmasiMatikan: true },
      'Server belum melaporkan sesi laci yang terbuka, jadi sesi yang masih berjalan tidak dapat diperiksa.',
    ],
    [
      undefined,
      undefined,
      { jumlah: null, sumber: 'tak-diketahui', perluKonfirmasiMatikan: true },
      'Server belum melaporkan sesi laci yang terbuka, jadi sesi yang masih berjalan tidak dapat diperiksa.',
    ],
  ])('server %s device %s', (server, perangkat, ringkas, awal) => {
    const r = ringkasSesiLaci(server, perangkat);
    expect(r).toEqual(ringkas);
    expect(pesanMatikanLaci(r)).toBe(awal + EKOR);
  });
});

describe('bacaPersenMeja', () => {
  it.each([
    ['5,5', 5.5],
    [' 10 ', 10],
    ['', 0],
    ['0', 0],
    ['100', 100],
    ['12.25', 12.25],
    ['5,5,5', null],
    ['5.5.5', null],
    ['101', null],
    ['abc', null],
    ['-5', null],
    ['5%', null],
  ])('%j → %s', (t, n) => expect(bacaPersenMeja(t)).toBe(n));
});
