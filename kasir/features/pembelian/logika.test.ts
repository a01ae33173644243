import { describe, expect, it } from 'vitest';

import { aksiPembayaran, bodyPembelian, bolehSimpanPembelian, cekTerima, NADA_STATUS, totalBarisBeli, type BarisBeli } from './logika';

describe('aksiPembayaran', () => {
  const kasus: [string, number, boolean, boolean, { bayar: boolean; kredit: boolean; labelBayar: string }][] = [
    ['PENDING', 0, true, true, { bayar: true, kredit: true, labelBayar: 'Bayar lunas' }],
    ['PENDING', 40000, true, true, { bayar: true, kredit: true, labelBayar: 'Bayar lunas' }],
    ['HUTANG', 40000, true, true, { bayar: true, kredit: false, labelBayar: 'Bayar hutang' }],
    ['LUNAS', 100000, true, true, { bayar: false, kredit: false, labelBayar: 'Bayar lunas' }],
    ['BATAL', 0, true, true, { bayar: false, kredit: false, labelBayar: 'Bayar lunas' }],
    ['PENDING', 100000, true, true, { bayar: false, kredit: false, labelBayar: 'Bayar lunas' }],
    ['HUTANG', 120000, true, true, { bayar: false, kredit: false, labelBayar: 'Bayar hutang' }],
    ['PENDING', 0, false, true, { bayar: false, kredit: false, labelBayar: 'Bayar lunas' }],
    ['HUTANG', 0, true, false, { bayar: false, kredit: false, labelBayar: 'Bayar hutang' }],
  ];
  it.each(kasus)('%s dibayar %d, diterima %s, hak %s', (status, sudahbayar, adaDiterima, pay, hasil) => {
    expect(aksiPembayaran({ purchase: { status, total: 100000, sudahbayar }, can: { pay }, adaDiterima })).toEqual(hasil);
  });
  it('tones', () => {
    expect(NADA_STATUS).toEqual({ LUNAS: 'success', HUTANG: 'warning', PENDING: 'info', BATAL: 'error' });
  });
});

describe('cekTerima', () => {
  const tiga = { jumlah: 10, terima: 3, skalaQty: 1, batchTracked: false };
  it.each([
    ['2', false, 'Tidak boleh kurang dari yang sudah diterima (3)'],
    ['3', true, null],
    ['10', true, null],
    ['11', false, 'Melebihi qty dipesan'],
  ])('3 dari 10, ketik %s', (teks, sah, galat) => {
    const r = cekTerima(tiga, teks, false);
    expect(r.sah).toBe(sah);
    expect(r.galat).toBe(galat);
  });
  it('a fraction on a whole-unit line is refused', () => {
    const r = cekTerima(tiga, '1,5', false);
    expect(r.sah).toBe(false);
    expect(r.galat).toBeTruthy();
  });
  it('0,25 at scale 1000 is 250 stored', () => {
    const r = cekTerima({ jumlah: 1000, terima: 0, skalaQty: 1000, batchTracked: false }, '0,25', false);
    expect(r).toEqual({ sah: true, galat: null, tersimpan: 250 });
  });
  it.each([
    ['5', false, false],
    ['5', true, true],
    ['3', false, true],
  ])('batch line, ketik %s, kedaluwarsa %s → sah %s', (teks, exp, sah) => {
    expect(cekTerima({ ...tiga, batchTracked: true }, teks, exp).sah).toBe(sah);
  });
});

describe('purchase lines and body', () => {
  const baris = (b: Partial<BarisBeli>): BarisBeli => ({ kode: 'BRG1', nama: 'Gula', jumlah: '3', skala: 1, harga: '', ...b });
  it('a typed subtotal over 3 sets the unit price and keeps the total', () => {
    const body = bodyPembelian({
      nextNota: 'PB/2612/0001', nextPo: 'PO/2612/0001', nopo: '  ', tanggal: '2026-12-19', supplier: 'SUP001',
      jatuhTempo: null, biayaLain: '', keterangan: ' ', baris: [baris({ subtotal: '100.000' })],
    });
    expect(body.items[0]).toMatchObject({ jumlahBeli: 3, hargaSatuan: 33333, totalBayar: 100000, updateBuyPrice: true, unitQtyDasar: 1, unitName: null });
    expect(body.nopo).toBe('PO/2612/0001');
    expect(body.biayaLain).toBe(0);
    expect(body.keterangan).toBeNull();
  });
  it('quantity × price without a subtotal', () => {
    expect(totalBarisBeli(baris({ jumlah: '4', harga: '2.500' }))).toBe(10000);
  });
  // A quantity "read as a number" let "1.000" go out as 1 and "1.5" go out on a whole-unit product.
  it.each([
    ['3', true],
    ['1,5', false],
    ['1.5', false],
    ['0', false],
    ['', false],
  ])('saving with quantity %s: %s', (jumlah, boleh) => {
    expect(bolehSimpanPembelian('SUP001', [baris({ jumlah })])).toBe(boleh);
  });
  it('no supplier or no line cannot be saved', () => {
    expect(bolehSimpanPembelian(null, [baris({})])).toBe(false);
    expect(bolehSimpanPembelian('SUP001', [])).toBe(false);
  });
});
