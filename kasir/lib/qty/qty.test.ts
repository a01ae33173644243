import { describe, expect, it } from 'vitest';
import {
  angkaDariWire,
  barisQtySah,
  cekQty,
  deriveTransactionTotals,
  digitDesimal,
  formatQty,
  jumlahBaris,
  jumlahUntukPayload,
  kaliHarga,
  parseQty,
  QtyGalat,
  qtyBerbentukSah,
  qtyNyataBaris,
  qtyPositif,
  skalaAman,
  tampilDariWire,
  tampilStok,
  tampilTotalItem,
  toWire,
  totalBaris,
  totalDariWire,
  transactionTotalFromJson,
  ubahSkala,
} from './index';

const BENTUK = 'Jumlah tidak valid. Gunakan angka, mis. 2 atau 1,5.';

function galat(f: () => unknown): QtyGalat {
  try {
    f();
  } catch (e) {
    if (e instanceof QtyGalat) return e;
    throw e;
  }
  throw new Error('no QtyGalat raised');
}

describe('parseQty accepts', () => {
  it.each<[unknown, number, bigint]>([
    ['1,5', 10, 15n],
    ['1.5', 10, 15n],
    ['1,50', 10, 15n],
    ['2,0', 1, 2n],
    ['1.000', 1, 1n],
    ['5.', 1, 5n],
    [',5', 10, 5n],
    ['  7  ', 1, 7n],
    ['0,125', 1000, 125n],
    ['1,5', 1000, 1500n],
    ['12,34', 100, 1234n],
    ['-0', 1, 0n],
    ['-0,0', 10, 0n],
    ['-.0', 1000, 0n],
    ['-0,00', 100, 0n],
    [2.75, 100, 275n],
    [3n, 1000, 3000n],
    ['9007199254740991', 1, 9007199254740991n],
    ['9007199254740,991', 1000, 9007199254740991n],
  ])('%s at scale %i is %s', (masuk, skala, want) => {
    expect(parseQty(masuk, skala)).toBe(want);
  });
});

describe('parseQty refuses', () => {
  it.each<[unknown, unknown, string, string]>([
    ['1,25', 10, 'PRESISI', 'Barang ini hanya mendukung 1 angka di belakang koma.'],
    ['1,255', 100, 'PRESISI', 'Barang ini hanya mendukung 2 angka di belakang koma.'],
    ['0,0001', 1000, 'PRESISI', 'Barang ini hanya mendukung 3 angka di belakang koma.'],
    ['2,5', 1, 'PRESISI', 'Barang ini hanya bisa dijual dalam jumlah bulat.'],
    ['-1', 1, 'NEGATIF', 'Jumlah tidak boleh negatif.'],
    ['-0,5', 10, 'NEGATIF', 'Jumlah tidak boleh negatif.'],
    [-2n, 1, 'NEGATIF', 'Jumlah tidak boleh negatif.'],
    ['-', 1, 'FORMAT', BENTUK],
    ['-abc', 1, 'FORMAT', BENTUK],
    ['.', 1, 'FORMAT', BENTUK],
    [',', 10, 'FORMAT', BENTUK],
    ['+1', 1, 'FORMAT', BENTUK],
    ['1 000', 1, 'FORMAT', BENTUK],
    ['1,2,3', 1000, 'FORMAT', BENTUK],
    ['1.000,5', 10, 'FORMAT', BENTUK],
    ['', 1, 'FORMAT', BENTUK],
    ['abc', 1, 'FORMAT', BENTUK],
    [1e21, 1, 'FORMAT', BENTUK],
    [1e-7, 1000, 'FORMAT', BENTUK],
    [Number.NaN, 1, 'FORMAT', 'Jumlah tidak valid.'],
    [Number.POSITIVE_INFINITY, 1, 'FORMAT', 'Jumlah tidak valid.'],
    [null, 1, 'FORMAT', 'Jumlah tidak valid.'],
    [{}, 1, 'FORMAT', 'Jumlah tidak valid.'],
    ['9007199254740992', 1, 'LUAP', 'Jumlah terlalu besar.'],
    ['9007199254741', 1000, 'LUAP', 'Jumlah terlalu besar.'],
    ['1', 3, 'SKALA', 'Skala qty tidak sah: 3 (harus 1, 10, 100, atau 1000).'],
    ['1', '10', 'SKALA', 'Skala qty tidak sah: 10 (harus 1, 10, 100, atau 1000).'],
    ['1', 0, 'SKALA', 'Skala qty tidak sah: 0 (harus 1, 10, 100, atau 1000).'],
  ])('%s at scale %s: %s', (masuk, skala, kode, pesan) => {
    const e = galat(() => parseQty(masuk, skala));
    expect(e.name).toBe('QtyGalat');
    expect(e.kode).toBe(kode);
    expect(e.message).toBe(pesan);
  });
});

describe('splitting stored values', () => {
  it.each<[bigint | number | string, number, string, string, string]>([
    // stored, scale, wire, display, display with fixed decimals
    [1500n, 1000, '1.5', '1,5', '1,500'],
    [1000n, 1000, '1', '1', '1,000'],
    [-25n, 100, '-0.25', '-0,25', '-0,25'],
    [125, 1000, '0.125', '0,125', '0,125'],
    [15, 10, '1.5', '1,5', '1,5'],
    [10, 100, '0.1', '0,1', '0,10'],
    [0, 1000, '0', '0', '0,000'],
    [1234567, 1, '1234567', '1.234.567', '1.234.567'],
    [12505, 10, '1250.5', '1.250,5', '1.250,5'],
    ['9007199254740991', 1000, '9007199254740.991', '9.007.199.254.740,991', '9.007.199.254.740,991'],
  ])('%s at scale %i', (q, skala, wire, tampil, tetap) => {
    expect(toWire(q, skala)).toBe(wire);
    expect(formatQty(q, skala)).toBe(tampil);
    expect(formatQty(q, skala, { tetap: true })).toBe(tetap);
  });

  it('without thousands dots', () => {
    expect(formatQty(12345678, 1000, { tanpaRibuan: true })).toBe('12345,678');
  });

  it.each<[unknown]>([[1.5], ['1.5'], [null], [Number.MAX_SAFE_INTEGER + 2]])(
    'a stored value %s that is not an integer is refused',
    (q) => {
      const e = galat(() => toWire(q as any, 10));
      expect([e.kode, e.message]).toEqual(['FORMAT', 'Nilai qty tersimpan harus bilangan bulat.']);
    },
  );

  it('digitDesimal of each scale, and a bad scale', () => {
    expect([1, 10, 100, 1000].map(digitDesimal)).toEqual([0, 1, 2, 3]);
    expect(galat(() => digitDesimal(5)).kode).toBe('SKALA');
  });
});

describe('kaliHarga', () => {
  it.each<[bigint | number | string, bigint | number | string, number, bigint]>([
    [5, 5, 10, 3n], // 2.5 away from zero
    [-5, 5, 10, -3n],
    [5, -5, 10, -3n],
    [-5, -5, 10, 3n],
    [0, -5, 10, 0n],
    [7, 0, 100, 0n],
    [1001, 1500, 1000, 1502n], // 1,501.5
    [-1001, 1500, 1000, -1502n],
    [1001, 1499, 1000, 1500n], // 1,500.499 down
    [3, 500, 1000, 2n], // 1.5 up
    [3, 499, 1000, 1n],
    [10000, 3, 1, 30000n],
    [333, 1, 1000, 0n], // 0.333 rounds to nothing
    [500, 1, 1000, 1n], // exactly half of a rupiah goes up
    ['-500', '1', 1000, -1n],
    [9007199254740991n, 9007199254740991n, 1000, 81129638414606663681390495662n], // no overflow
  ])('price %s × stored %s at scale %i = %s', (p, q, s, want) => {
    expect(kaliHarga(p, q, s)).toBe(want);
  });

  it('refuses a fractional price and a bad scale', () => {
    expect(galat(() => kaliHarga(1.5, 1, 1)).kode).toBe('FORMAT');
    expect(galat(() => kaliHarga(1, 1, 2)).kode).toBe('SKALA');
  });
});

describe('ubahSkala', () => {
  it.each<[number, number, number, bigint]>([
    [15, 10, 1000, 1500n],
    [1500, 1000, 10, 15n],
    [7, 1, 100, 700n],
    [-20, 100, 10, -2n],
    [5, 10, 10, 5n],
  ])('%i from %i to %i', (q, a, b, want) => {
    expect(ubahSkala(q, a, b)).toBe(want);
  });
  it('refuses to drop digits', () => {
    const e = galat(() => ubahSkala(1505, 1000, 10));
    expect([e.kode, e.message]).toEqual(['PRESISI', 'Skala tidak bisa diturunkan: ada qty yang akan kehilangan presisi.']);
  });
});

describe('shape checks', () => {
  it.each<[unknown, boolean, boolean]>([
    ['1,5', true, true],
    ['  .5 ', true, true],
    ['0,0', true, false],
    ['0', true, false],
    ['', false, false],
    ['-1', false, false],
    ['1e3', false, false],
    [1e21, false, false],
    [2, true, true],
    [0, true, false],
    [-1, false, false],
    [0n, true, false],
    [5n, true, true],
    [-5n, false, false],
    [null, false, false],
  ])('%s: sah %s, positif %s', (v, sah, positif) => {
    expect(qtyBerbentukSah(v)).toBe(sah);
    expect(qtyPositif(v)).toBe(positif);
  });
});

describe('screen layer', () => {
  it.each<[unknown, number]>([
    [3, 1],
    ['100', 100],
    [1000, 1000],
    [null, 1],
    ['', 1],
    [10.0, 10],
  ])('skalaAman(%j) = %i', (v, want) => expect(skalaAman(v)).toBe(want));

  it('line totals and stock figures', () => {
    expect(totalBaris(1001.9, 1500.7, 1000)).toBe(1502);
    expect(tampilStok(12345, 1)).toBe('12345');
    expect(tampilStok(123450, 10)).toBe('12.345');
    expect(tampilStok(undefined, 100)).toBe('0');
    expect(tampilStok(1999.9, 1)).toBe('1999');
  });

  it('wire readers read at scale 1000 and take anything unreadable as 0', () => {
    expect(totalDariWire(10000, '1.5')).toBe(15000);
    expect(totalDariWire(10000, 2)).toBe(20000);
    expect(totalDariWire(10000, 'x')).toBe(0);
    expect(totalDariWire(10000, '0.0001')).toBe(0);
    expect(tampilDariWire('1234.5')).toBe('1234,5');
    expect(tampilDariWire('rusak')).toBe('0');
    expect(angkaDariWire('0.125')).toBe(0.125);
    expect(angkaDariWire(undefined)).toBe(0);
  });

  it('payload quantities: the number at scale 1, wire text otherwise', () => {
    expect(jumlahUntukPayload(3, 1)).toBe(3);
    expect(jumlahUntukPayload(1500, 1000)).toBe('1.5');
    expect(jumlahUntukPayload(20, 10)).toBe('2');
  });

  it.each<[unknown, number, boolean | undefined, object]>([
    ['', 10, undefined, { ok: false, pesan: 'Masukkan jumlah yang valid' }],
    ['', 10, true, { ok: true, wire: '0', tersimpan: 0 }],
    ['0', 1, undefined, { ok: false, pesan: 'Masukkan jumlah yang valid' }],
    [' 1,5 ', 10, undefined, { ok: true, wire: '1.5', tersimpan: 15 }],
    ['1,25', 10, undefined, { ok: false, pesan: 'Barang ini hanya mendukung 1 angka di belakang koma.' }],
    ['-1', 10, true, { ok: false, pesan: 'Jumlah tidak boleh negatif.' }],
    ['2', 7, undefined, { ok: false, pesan: 'Skala qty tidak sah: 7 (harus 1, 10, 100, atau 1000).' }],
  ])('cekQty(%j, %i, boleh0 %s)', (v, s, boleh0, want) => {
    expect(cekQty(v, s, { boleh0 })).toEqual(want);
  });

  it.each<[string, number, number | string, boolean, boolean, number]>([
    // typed, scale, payload quantity, valid, valid with zero allowed, real quantity
    ['3', 1, 3, true, true, 3],
    ['3,0', 1, 0, true, true, 3],
    ['0', 1, 0, false, true, 0],
    ['', 1, 0, false, false, 0],
    ['1,5', 1000, '1.5', true, true, 1.5],
    ['0', 1000, '0', false, true, 0],
    ['1,55', 10, 0, false, false, 0],
    ['x', 100, 0, false, false, 0],
  ])('editable line %j at scale %i', (jumlah, skala, payload, sah, sah0, nyata) => {
    const b = { jumlah, skala };
    expect(jumlahBaris(b)).toBe(payload);
    expect(barisQtySah(b)).toBe(sah);
    expect(barisQtySah(b, { boleh0: true })).toBe(sah0);
    expect(qtyNyataBaris(b)).toBe(nyata);
  });

  it.each<[number, string]>([
    [2.75, '2,75'],
    [3, '3'],
    [0.1 + 0.2, '0,3'],
    [1.23456, '1,235'],
    [-0.5, '-0,5'],
  ])('tampilTotalItem(%d) = %s', (n, want) => expect(tampilTotalItem(n)).toBe(want));
});

describe('stored sale totals', () => {
  it('lines with percent and rupiah discounts, header amounts, change', () => {
    const payload = {
      items: [
        { harga: 10000, jumlah: '1.5', diskon_persen: 10 },
        { harga: 10000, jumlah: 2, diskon_harga: 500 },
        { harga: 3333, jumlah: '0.5', diskon_persen: 0, diskon_harga: 0 },
      ],
      discountNominal: 2000,
      taxNominal: 3100,
      biaya: 1000,
      pembulatan: -33,
      paymentAmount: 50000,
    };
    // 13500 + 19000 + 1667 (1666.5 away from zero)
    expect(deriveTransactionTotals(payload)).toEqual({
      subtotal: 34167,
      discountNominal: 2000,
      biayaNominal: 1000,
      taxNominal: 3100,
      pembulatan: -33,
      total: 36234,
      paymentAmount: 50000,
      kembalian: 13766,
    });
  });

  it('percent discounts round halves upwards on exact digits', () => {
    // 1005 × 12.5 % = 125.625 → 126; 1010 × 0.05 % = 0.505 → 1; 15 × 10 % = 1.5 → 2
    const t = deriveTransactionTotals({
      items: [
        { harga: 1005, jumlah: 1, diskon_persen: 12.5 },
        { harga: 1010, jumlah: 1, diskon_persen: 0.05 },
        { harga: 15, jumlah: 1, diskon_persen: 10 },
      ],
    });
    expect(t.subtotal).toBe(1005 - 126 + 1010 - 1 + 15 - 2);
  });

  it('missing, non-finite and malformed parts count as 0; no change below the total', () => {
    expect(
      deriveTransactionTotals({ items: [{ harga: 'x', jumlah: '1' }, null, { harga: 100, jumlah: 'rusak' }], paymentAmount: 10, taxNominal: Infinity }),
    ).toMatchObject({ subtotal: 0, taxNominal: 0, total: 0, kembalian: 10 });
    expect(deriveTransactionTotals({ items: 'bukan daftar', paymentAmount: 5, discountNominal: -10 })).toMatchObject({
      total: 10,
      kembalian: 0,
    });
    expect(deriveTransactionTotals(null).total).toBe(0);
  });

  it("a counter sale's compounding fee is charged like a service charge", () => {
    const t = deriveTransactionTotals({ items: [{ harga: 20000, jumlah: 1 }], biayaRacik: 5000, paymentAmount: 30000 });
    expect(t).toMatchObject({ subtotal: 20000, biayaNominal: 5000, total: 25000, kembalian: 5000 });
    expect(transactionTotalFromJson(JSON.stringify({ items: [{ harga: 1000, jumlah: 2 }], biaya: 300, biayaRacik: 700 }))).toBe(3000);
  });

  it('transactionTotalFromJson', () => {
    expect(transactionTotalFromJson(JSON.stringify({ items: [{ harga: 2500, jumlah: 4 }], taxNominal: 1000 }))).toBe(11000);
    expect(transactionTotalFromJson('bukan json')).toBe(0);
    expect(transactionTotalFromJson('')).toBe(0);
  });
});
