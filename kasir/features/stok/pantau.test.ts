import { describe, expect, it } from 'vitest';
import type { BarisStok } from './logika';
import {
  adaHalamanStokLagi, barisBerubah, bodyPenyesuaian, hitunganSah, kurangiQty, lencanaKedaluwarsa, nadaPenyesuaian, opsiHariKedaluwarsa, qtyBelanja,
  tanggalJamNota,
} from './pantau';

const b = (kode: string, jumlah: string, sisa: number, skala = 1): BarisStok => ({ kode, nama: kode, jumlah, sisa, skala });

describe('stock count', () => {
  it.each([
    [[b('A', '10', 10)], true, 0],
    [[b('A', '0', 10)], true, 1],
    [[b('A', '', 10)], false, 0],
    [[b('A', '7', 10), b('B', '3', 3)], true, 1],
    [[b('A', '2,5', 2500, 1000)], true, 0],
    [[b('A', '2,4', 2500, 1000)], true, 1],
    [[b('A', '1,5', 10)], false, 0],
    [[], false, 0],
  ])('%j valid %s, %d changed', (baris, sah, berubah) => {
    expect(hitunganSah(baris)).toBe(sah);
    expect(barisBerubah(baris)).toHaveLength(berubah);
  });

  it('each line sends the recorded stock it started from', () => {
    expect(bodyPenyesuaian('  ', [b('A', '10', 10), b('G', '2,25', 2505, 1000), b('N', '0', -3)])).toEqual({
      keterangan: null,
      items: [
        { kode: 'A', sesudah: 10, sebelum: 10, catatan: null },
        { kode: 'G', sesudah: '2.25', sebelum: '2.505', catatan: null },
        { kode: 'N', sesudah: 0, sebelum: -3, catatan: null },
      ],
    });
    expect(bodyPenyesuaian(' rak A ', [b('A', '1', 1)]).keterangan).toBe('rak A');
  });

  it.each([
    [[{ selisih: -2 }, { selisih: 5 }], 'warning'],
    [[{ selisih: 0 }, { selisih: 5 }], 'success'],
    [[{ selisih: 0 }], 'neutral'],
  ])('badge of %j', (lines, nada) => expect(nadaPenyesuaian(lines)).toBe(nada));
});

describe('expiry badge', () => {
  it.each([
    [-5, 'Lewat 5 hari', 'error'],
    [-1, 'Lewat 1 hari', 'error'],
    [0, 'Hari ini', 'error'],
    [7, '7 hari', 'error'],
    [8, '8 hari', 'warning'],
    [30, '30 hari', 'warning'],
    [31, '31 hari', 'neutral'],
  ])('%d days', (n, teks, nada) => expect(lencanaKedaluwarsa(n)).toEqual({ teks, nada }));
});

describe('overview paging', () => {
  it('60 items take 3 requests', () => {
    let page = 1;
    let diminta = 0;
    const n = (p: number) => Math.max(0, Math.min(25, 60 - (p - 1) * 25));
    for (;;) {
      diminta += 1;
      if (!adaHalamanStokLagi(page, n(page), 60)) break;
      page += 1;
    }
    expect(diminta).toBe(3);
  });

  it.each([
    [1, 25, 60, true],
    [3, 10, 60, false],
    // rows deleted meanwhile: the total still says 60 but the page came back short or empty
    [3, 0, 60, false],
    [2, 5, 60, false],
    [2, 25, 60, true],
    [3, 25, 75, false],
    [1, 0, 0, false],
  ])('page %d with %d of %d: more %s', (p, n, t, lagi) => expect(adaHalamanStokLagi(p, n, t)).toBe(lagi));
});

describe('count note time', () => {
  it('reads as local dd/MM/yyyy HH:mm', () => {
    const d = new Date(2025, 2, 2, 6, 5);
    expect(tanggalJamNota(d.toISOString())).toBe('02/03/2025 06:05');
  });
  it.each([[''], [null], ['bukan tanggal']])('%s reads as a dash', (v) => expect(tanggalJamNota(v as string | null)).toBe('—'));
});

describe('expiry window choices', () => {
  it('the store setting first, then the other windows', () =>
    expect(opsiHariKedaluwarsa(30, [7, 30, 90])).toEqual([
      { value: 'all', label: '30 hari · setelan toko' },
      { value: '7', label: '7 hari' },
      { value: '90', label: '90 hari' },
    ]));
  it('before the first answer: the store setting unnamed and the usual windows', () =>
    expect(opsiHariKedaluwarsa(undefined, undefined).map((o) => o.label)).toEqual(['Setelan toko', '7 hari', '30 hari', '90 hari']));
});

describe('shopping quantities', () => {
  it.each([
    [1, 1],
    [2, 1],
    [10, 9],
  ])('"−" at %d sends %d', (q, harap) => expect(kurangiQty(q)).toBe(harap));
  it.each([
    ['', 1],
    ['0', 1],
    ['3', 3],
    ['1.200', 1200],
  ])('typed "%s" sends %d', (t, harap) => expect(qtyBelanja(t)).toBe(harap));
});
