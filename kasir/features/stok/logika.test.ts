import { describe, expect, it } from 'vitest';
import {
  barisDariParam,
  barisDariProduk,
  cekKedaluwarsa,
  infoBaris,
  labelAlasan,
  pesanKurangiStok,
  subtotalTampil,
  totalQtyKeluar,
  ubahHarga,
  ubahJumlah,
  ubahSubtotal,
  type BarisStok,
} from './logika';

const baris = (x: Partial<BarisStok> = {}): BarisStok => ({ kode: 'A', nama: 'Apel', skala: 1, jumlah: '1', sisa: 0, ...x });

describe('StockCart lines', () => {
  it.each([
    ['1,5', 1, 'MASUK', false, 0],
    ['1.5', 1, 'MASUK', false, 0],
    ['1.5', 10, 'MASUK', true, 15],
    ['1,5', 10, 'MASUK', true, 15],
    ['0,25', 10, 'MASUK', false, 0],
    ['0', 1, 'MASUK', false, 0],
    ['0', 1, 'OPNAME', true, 0],
    ['', 1, 'MASUK', false, 0],
    ['12', 1, 'KELUAR', true, 12],
  ] as const)('"%s" at scale %i (%s): valid %s, stored %i', (jumlah, skala, arah, sah, tersimpan) => {
    const i = infoBaris(baris({ jumlah, skala }), arah);
    expect([i.sah, i.tersimpan]).toEqual([sah, tersimpan]);
  });

  it('over stock is marked on stock out only, comparing stored values at the scale', () => {
    expect(infoBaris(baris({ jumlah: '2,6', skala: 10, sisa: 25 }), 'KELUAR').lebihStok).toBe(true);
    expect(infoBaris(baris({ jumlah: '2,5', skala: 10, sisa: 25 }), 'KELUAR').lebihStok).toBe(false);
    expect(infoBaris(baris({ jumlah: '9', sisa: 3 }), 'MASUK').lebihStok).toBe(false);
  });

  it.each([
    ['5', 1, 5, { teks: 'Sesuai catatan — tidak ada koreksi', nada: 'neutral' }],
    ['7', 1, 5, { teks: 'Koreksi +2 dari stok tercatat', nada: 'success' }],
    ['1,25', 100, 200, { teks: 'Koreksi −0,75 dari stok tercatat', nada: 'error' }],
  ] as const)('a count of %s at scale %i against %i', (jumlah, skala, sisa, harap) =>
    expect(infoBaris(baris({ jumlah, skala, sisa }), 'OPNAME').koreksi).toEqual(harap));

  it('subtotal follows price × quantity; a typed subtotal sets the price; a separator at scale 1 zeroes it', () => {
    const b = ubahHarga(baris({ jumlah: '3', harga: '0' }), '1500', true);
    expect([b.harga, b.totalBaris, b.hargaManual]).toEqual(['1500', '4500', true]);
    expect(ubahJumlah(b, '4').totalBaris).toBe('6000');
    expect(ubahJumlah(b, '4,5').totalBaris).toBe('0');
    const s = ubahSubtotal(baris({ jumlah: '1,5', skala: 10, harga: '0' }), '10000');
    expect([s.harga, subtotalTampil(s)]).toEqual(['6667', 10000]);
    expect(subtotalTampil(baris({ jumlah: '1,5', skala: 10, harga: '3333' }))).toBe(5000);
  });

  it('a picked product becomes one line; a count starts at the recorded stock; prices only with a price column', () => {
    const p = { kode: 'G', nama: 'Gula', sisa: 2505, skalaQty: 1000, hargabeli: 14000, batchTracked: true };
    expect(barisDariProduk(p, [], { arah: 'OPNAME' })).toMatchObject({ jumlah: '2,505', skala: 1000, sisa: 2505, wajibKedaluwarsa: true });
    expect(barisDariProduk(p, [], { arah: 'MASUK', withPrice: true })?.harga).toBe('14000');
    expect(barisDariProduk(p, [], { arah: 'MASUK', withPrice: true, hargaBawaan: () => 15000 })?.harga).toBe('15000');
    expect(barisDariProduk(p, [baris({ kode: 'G' })], { arah: 'MASUK' })).toBeNull();
  });

  it('the route parameters seed one line, never a second one of the same code', () => {
    const p = { kode: 'G', nama: 'Gula', sisa: '25', skala: '10', harga: 'x', t: '1' };
    const b = barisDariParam(p, [], true)!;
    expect(b).toEqual({ kode: 'G', nama: 'Gula', jumlah: '1', skala: 10, sisa: 25, harga: '0' });
    expect(barisDariParam(p, [b], true)).toBeNull();
    expect(barisDariParam({ kode: 'H', skala: '7', sisa: 'x' }, [])).toEqual({ kode: 'H', nama: 'H', jumlah: '1', skala: 1, sisa: 0 });
    expect(barisDariParam({}, [])).toBeNull();
  });
});

describe('stock out', () => {
  it('the total of 1,25 kg and 2 pcs is 3,25', () =>
    expect(totalQtyKeluar([baris({ jumlah: '1,25', skala: 100 }), baris({ kode: 'B', jumlah: '2' })])).toBe('3,25'));
  it.each([
    ['RUSAK', '2 barang, total 3,25 qty akan dikeluarkan dari stok dan dicatat sebagai beban rusak. Tidak bisa dibatalkan dari HP.'],
    ['SAMPLE', '2 barang, total 3,25 qty akan dikeluarkan dari stok. Tidak bisa dibatalkan dari HP.'],
  ])('the confirmation for %s', (alasan, teks) => expect(pesanKurangiStok(2, '3,25', alasan)).toBe(teks));
  it.each([
    ['RUSAK', 'Rusak'],
    ['BARU', 'BARU'],
    [null, '—'],
  ])('reason %s reads %s', (v, l) => expect(labelAlasan(v)).toBe(l));
});

describe('expiry on stock in', () => {
  it('a batch-tracked line without an expiry refuses the save, by the line flag or the local catalogue', () => {
    const a = baris({ kode: 'A', nama: 'Amoxicillin', wajibKedaluwarsa: true });
    const b = baris({ kode: 'B', nama: 'Betadine' });
    expect(cekKedaluwarsa([a, b], new Set())).toBe('Isi tanggal kedaluwarsa untuk Amoxicillin.');
    expect(cekKedaluwarsa([{ ...a, expired: '2027-01-31' }, b], new Set(['B']))).toBe('Isi tanggal kedaluwarsa untuk Betadine.');
    expect(cekKedaluwarsa([{ ...a, expired: '2027-01-31' }, b], new Set())).toBeNull();
  });
});
