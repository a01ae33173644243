import { describe, expect, it } from 'vitest';
import { BACA_AWAL_TANPA_UKURAN, bacaAwalCari, barisGrid, barisProduk, buatPenyaringPindai, komitQty, samakanBaris, saringKetikQty, stokTerpakai, tolakPindai, tolakStok, uraiEntriKasir } from './logika';
import { buatPenahanPindai } from './tombol';

describe('quick entry', () => {
  it.each<[string, number, string]>([
    ['3*kode', 3, 'kode'],
    ['3 x kode', 3, 'kode'],
    ['12X 899', 12, '899'],
    ['2*899', 2, '899'],
    ['  4 *  Kopi Susu  ', 4, 'Kopi Susu'],
    ['9999x a', 9999, 'a'],
    ['0*kode', 1, 'kode'],
    ['12345*kode', 1, '12345*kode'],
    ['kode', 1, 'kode'],
    ['899', 1, '899'],
    ['3*', 3, ''],
    ['x3', 1, 'x3'],
    ['', 1, ''],
    ['   ', 1, ''],
  ])('%j → %i × %j', (t, qty, query) => expect(uraiEntriKasir(t)).toEqual({ qty, query }));
});

describe('stock in the cart', () => {
  it('counts sales units in base units', () => {
    const m = stokTerpakai([
      { kode: 'A', qty: 2, unitQtyDasar: 1 },
      { kode: 'A', qty: 1, unitQtyDasar: 12 },
      { kode: 'B', qty: 1500, unitQtyDasar: 0 },
    ]);
    expect([...m]).toEqual([['A', 14], ['B', 1500]]);
  });

  const p = { kode: 'K', nama: 'Kopi', sisa: 1, skala_qty: 1 };
  const satu = new Map([['K', 1]]);
  it.each<[string, typeof p, Map<string, number>, boolean, string | null]>([
    ['in stock', p, new Map(), false, null],
    ['sold out', { ...p, sisa: 0 }, new Map(), false, '"Kopi" stoknya habis — isi lewat Stok Masuk'],
    ['the last one already in the cart', p, satu, false, '"Kopi" — semua stok sudah di keranjang'],
    ['a product without a name is named by its code', { ...p, nama: '' }, satu, false, '"K" — semua stok sudah di keranjang'],
    ['negative stock allowed', { ...p, sisa: -3 }, satu, true, null],
  ])('tap or entry: %s', (_n, prod, terpakai, boleh, want) => expect(tolakStok(prod, terpakai, boleh)).toBe(want));

  it.each<[string, typeof p | null, Map<string, number>, boolean, unknown]>([
    ['unknown code', null, new Map(), false, { nada: 'error', pesan: 'Barcode 899 tidak ada di katalog toko ini' }],
    ['sold out', { ...p, sisa: 0 }, new Map(), false, { nada: 'warn', pesan: 'Kopi — stok habis, tidak bisa dijual' }],
    ['all of it in the cart', { ...p, sisa: 12505, skala_qty: 10 }, new Map([['K', 12505]]), false, { nada: 'warn', pesan: 'Kopi — seluruh stok (1.250,5) sudah di keranjang' }],
    ['negative stock allowed', { ...p, sisa: 0 }, satu, true, null],
    ['in stock', p, new Map(), false, null],
  ])('scan: %s', (_n, prod, terpakai, boleh, want) => expect(tolakPindai('899', prod, terpakai, boleh)).toEqual(want));
});

describe('scans', () => {
  it('ignores the same code within 1.5 s of its last reading, not another code', () => {
    const saring = buatPenyaringPindai();
    expect(saring(' 899 ', 0)).toBe('899');
    expect(saring('899', 1000)).toBeNull();
    expect(saring('777', 1100)).toBe('777');
    // Still in front of the camera: each reading renews the wait.
    expect(saring('899', 2400)).toBeNull();
    expect(saring('899', 3900)).toBe('899');
    expect(saring('   ', 9000)).toBeNull();
  });
});

describe('grid rows', () => {
  it.each<[number[], number, number[][]]>([
    [[1, 2, 3, 4, 5], 2, [[1, 2], [3, 4], [5]]],
    [[1, 2, 3], 5, [[1, 2, 3]]],
    [[1, 2], 0, [[1], [2]]],
    [[], 3, []],
  ])('%j in rows of %i', (l, n, want) => expect(barisProduk(l, n)).toEqual(want));
});

describe("the grid's rows", () => {
  it.each<[number[], number, Array<Array<number | null>>]>([
    [[1, 2, 3, 4], 2, [[1, 2], [3, 4]]],
    [[1, 2, 3], 2, [[1, 2], [3, null]]],
    [[1], 3, [[1, null, null]]],
    [[], 2, []],
    [[1, 2], 0, [[1], [2]]],
  ])('%j in rows of %i, the last filled up', (l, n, want) => expect(barisGrid(l, n)).toEqual(want));
});

describe('a new page of products', () => {
  type Row = { kode: string; nama: string; hargajual: number; sisa: number; avatar: string | null; match_score?: number };
  const row = (kode: string, sisa = 5): Row => ({ kode, nama: `Barang ${kode}`, hargajual: 1000, sisa, avatar: null });
  const lama = [row('A'), row('B'), row('C')];

  it('the same rows read again keep the old array', () => {
    expect(samakanBaris(lama, [row('A'), row('B'), row('C')])).toBe(lama);
  });

  // Each case: the new page, and which of its rows must be the old objects (a changed field, a new product,
  // or another order must show; an unchanged product keeps its object wherever it stands).
  it.each<[string, Row[], boolean[]]>([
    ['stock changed by a sale', [row('A'), row('B', 4), row('C')], [true, false, true]],
    ['the picture changed', [row('A'), row('B'), { ...row('C'), avatar: 'x.png' }], [true, true, false]],
    ['another order', [row('C'), row('A'), row('B')], [true, true, true]],
    ['fewer rows', [row('A'), row('B')], [true, true]],
    ['a product not on the old page', [row('A'), row('D'), row('C')], [true, false, true]],
    ['an extra field', [row('A'), { ...row('B'), match_score: 3 }, row('C')], [true, false, true]],
  ])('%s: a new array, old objects only where unchanged', (_n, baru, tetap) => {
    const hasil = samakanBaris(lama, baru);
    expect(hasil).not.toBe(lama);
    expect(hasil).toEqual(baru);
    expect(hasil.map((p) => lama.includes(p))).toEqual(tetap);
  });

  it('an empty old page takes the new one as it is', () => {
    const baru = [row('A')];
    expect(samakanBaris([], baru)).toBe(baru);
  });
});

describe('the quantity field', () => {
  it.each<[string, string, { skala: number; maxQty: number }, number | null]>([
    ['2,5 on a whole product reverts', '2,5', { skala: 1, maxQty: 12 }, null],
    ['0 reverts', '0', { skala: 1, maxQty: 12 }, null],
    ['empty reverts', '', { skala: 1, maxQty: 12 }, null],
    ['99999 stops at a limit of 12', '99999', { skala: 1, maxQty: 12 }, 12],
    ['a limit of 0 still allows one', '5', { skala: 1, maxQty: 0 }, 1],
    ['7 within the limit', '7', { skala: 1, maxQty: 12 }, 7],
    ['1,25 kg', '1,25', { skala: 1000, maxQty: 25500 }, 1250],
    ['0,0001 kg is finer than the scale', '0,0001', { skala: 1000, maxQty: 25500 }, null],
    ['0 kg reverts', '0', { skala: 1000, maxQty: 25500 }, null],
    ['30 kg stops at 25.5', '30', { skala: 1000, maxQty: 25500 }, 25500],
    ['0.3 kg left still allows one step', '2', { skala: 1000, maxQty: 300 }, 1000],
  ])('%s', (_n, t, l, want) => expect(komitQty(t, l)).toBe(want));

  it('while typing: whole products take digits, a separator marks the entry invalid', () => {
    expect(saringKetikQty('123456', 1)).toEqual({ teks: '12345', sah: true });
    expect(saringKetikQty('2,5', 1)).toEqual({ teks: '2,5', sah: false });
    expect(saringKetikQty('1.250,5kg', 1000)).toEqual({ teks: '1.250,5', sah: true });
  });
});

describe('a scan while a sheet of choices is open', () => {
  const jalan = (tombol: Array<[string, number]>) => {
    const p = buatPenahanPindai(1_000, 3);
    const keluar: Array<string | null> = [];
    for (const [k, t] of tombol) {
      const r = p.tombol(k, t);
      keluar.push(r === 'kode' ? p.ambil() : r);
    }
    return keluar;
  };
  it.each([
    ['a burst then Enter is a code, kept from the sheet', [['8', 0], ['9', 5], ['9', 10], ['Enter', 15]], ['tahan', 'tahan', 'tahan', '899']],
    ['Enter alone stays the sheet’s', [['Enter', 0]], [null]],
    ['Space and the arrows are the sheet’s', [[' ', 0], ['ArrowDown', 5], ['Enter', 10]], [null, null, null]],
    ['two keys are no code: the Enter picks', [['1', 0], ['2', 5], ['Enter', 10]], ['tahan', 'tahan', null]],
    ['a long pause starts the burst again', [['1', 0], ['2', 5], ['3', 2_000], ['4', 2_005], ['Enter', 2_010]], ['tahan', 'tahan', 'tahan', 'tahan', null]],
    ['two bursts, two codes', [['a', 0], ['b', 1], ['c', 2], ['Enter', 3], ['d', 4], ['e', 5], ['f', 6], ['Enter', 7]], ['tahan', 'tahan', 'tahan', 'abc', 'tahan', 'tahan', 'tahan', 'def']],
  ] as Array<[string, Array<[string, number]>, Array<string | null>]>)('%s', (_n, tombol, harap) => {
    expect(jalan(tombol)).toEqual(harap);
  });
});

describe("a new search's first read", () => {
  it.each<[string, number, number, number, number, number]>([
    // what, list height, row height (gap included), reach below the view, columns, products read
    ['not measured yet', 0, 262, 250, 4, BACA_AWAL_TANPA_UKURAN],
    ['height unknown', NaN, 262, 250, 4, BACA_AWAL_TANPA_UKURAN],
    ['row height unknown', 796, 0, 250, 4, BACA_AWAL_TANPA_UKURAN],
    ['1280 x 860, wide tiles', 796, 262, 250, 4, 20],
    ['phone, two columns', 600, 226, 250, 2, 10],
    ['view and reach end on a row boundary', 274, 262, 250, 4, 12],
    ['no columns yet counts one', 796, 262, 250, 0, 5],
    ['a tall window', 1900, 262, 250, 6, 60],
  ])('%s', (_, tinggi, baris, jangkauan, kolom, n) => {
    expect(bacaAwalCari(tinggi, baris, jangkauan, kolom)).toBe(n);
  });

  it('always holds every row the list draws at the top of an answer, and at most two rows more', () => {
    for (const baris of [226, 262])
      for (let tinggi = 1; tinggi <= 2400; tinggi += 7)
        for (const kolom of [1, 2, 3, 4, 6]) {
          const n = bacaAwalCari(tinggi, baris, 250, kolom);
          const digambar = Math.ceil((tinggi + 250) / baris) * kolom;
          expect(n % kolom).toBe(0);
          expect(n).toBeGreaterThanOrEqual(digambar);
          expect(n).toBeLessThanOrEqual(digambar + 2 * kolom);
        }
  });
});
