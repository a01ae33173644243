import { describe, expect, it } from 'vitest';

import { bodyBayarInvoice, bodyInvoice, bodySuratJalan, isiDokumenSuratJalan, bolehTerbit, hargaUlang, hitungInvoice, metodeBayarInvoice, nadaInvoice, pasanganPersen, totalSuratJalan, type FormInvoice } from './logika';

describe('hitungInvoice', () => {
  it.each([
    // S, discount, tax %, cost, commission → D, T, total, B, K
    [100000, 150000, 0, 0, 0, 100000, 0, 0, 0, 0],
    [100000, 10000, 11, 0, 200000, 10000, 9900, 99900, 99900, 99900],
    [100000, 0, 150, 5000, 0, 0, 100000, 205000, 200000, 0],
    [0, 5000, 11, 2000, 1000, 0, 0, 2000, 0, 0],
    [15, 0, 10, 0, 0, 0, 2, 17, 17, 0], // 1.5 rounds up
    [5, 0, 10, 0, 0, 0, 1, 6, 6, 0], // 0.5 rounds up
  ])('S %d D %d pajak %d biaya %d komisi %d', (S, d, p, b, k, D, T, total, B, K) => {
    expect(hitungInvoice({ subtotal: S, diskonRp: d, pajakPersen: p, biaya: b, komisiRp: k })).toEqual({ S, D, T, total, B, K });
  });
});

describe('pasanganPersen', () => {
  const kosong = { persen: '', rupiah: '', terakhir: null } as const;
  it('10 % of 100,000, then 200,000 keeps 10 %; 50,000 on 200,000 shows 25 %', () => {
    let p = pasanganPersen(kosong, 100000, { ketik: 'persen', teks: '10' });
    expect(p).toEqual({ persen: '10', rupiah: '10000', terakhir: 'persen' });
    p = pasanganPersen(p, 200000, { basisBaru: true });
    expect(p.rupiah).toBe('20000');
    p = pasanganPersen(p, 200000, { ketik: 'rupiah', teks: '50000' });
    expect(p).toEqual({ persen: '25', rupiah: '50000', terakhir: 'rupiah' });
    p = pasanganPersen(p, 100000, { basisBaru: true });
    expect(p).toEqual({ persen: '50', rupiah: '50000', terakhir: 'rupiah' });
  });
  it('rupiah over a base of 0 leaves the percentage empty', () => {
    expect(pasanganPersen(kosong, 0, { ketik: 'rupiah', teks: '5000' }).persen).toBe('');
  });
  it('a percentage above 100 counts as 100', () => {
    expect(pasanganPersen(kosong, 80000, { ketik: 'persen', teks: '150' }).rupiah).toBe('80000');
  });
  it('a typed field left empty is not recomputed on a new base', () => {
    const p = { persen: '', rupiah: '7000', terakhir: 'persen' as const };
    expect(pasanganPersen(p, 50000, { basisBaru: true })).toBe(p);
    expect(pasanganPersen(kosong, 50000, { basisBaru: true })).toBe(kosong);
  });
});

describe('hargaUlang', () => {
  const baris = [
    { kode: 'X', nama: 'X', jumlah: '1', skala: 1, harga: '9000' },
    { kode: 'Y', nama: 'Y', jumlah: '1', skala: 1, harga: '4000' },
    { kode: 'Z', nama: 'Z', jumlah: '1', skala: 1, harga: '1234', hargaManual: true },
  ];
  const jual = { X: 10000, Y: 5000, Z: 3000 };
  // From customer A (special price for X) to B (none) the line went on at A's price.
  it('a customer without a special price gets the selling price back', () => {
    expect(hargaUlang(baris, {}, jual).map((b) => b.harga)).toEqual(['10000', '5000', '1234']);
  });
  it('special prices apply, hand-typed prices stay', () => {
    expect(hargaUlang(baris, { X: 8500, Z: 1 }, jual).map((b) => b.harga)).toEqual(['8500', '5000', '1234']);
  });
});

describe('bodyInvoice', () => {
  const form = (f: Partial<FormInvoice>): FormInvoice => ({
    nextNota: 'INV/2612/0001', tanggal: '2026-12-19', mode: 'retail', pelanggan: 'PLG00001', salesmanPencatat: 'u-sales',
    salesmanTujuan: 'u-sales', jatuhTempo: null, diskon: { persen: '10', rupiah: '10.000', terakhir: 'persen' }, pajak: '11',
    biayaNama: 'Ongkir', biaya: '5.000', komisi: { persen: '', rupiah: '2.000', terakhir: 'rupiah' }, keterangan: '', noResep: null,
    baris: [{ kode: 'X', nama: 'X', jumlah: '10', skala: 1, harga: '10.000' }], ...f,
  });
  it('retail carries discount, tax, cost and commission', () => {
    expect(bodyInvoice(form({}))).toMatchObject({
      pelanggan: 'PLG00001', salesman: 'u-sales', transactionType: 'retail', diskonNominal: 10000, diskonPersen: 10,
      pajakPersen: 11, biayaLain: 5000, biayaNama: 'Ongkir', salesKomisi: 2000, keterangan: null,
      items: [{ kode: 'X', nama: 'X', jumlah: 10, hargaSatuan: 10000 }],
    });
  });
  // The hidden fields kept what retail mode typed and went out with the load.
  it('a load sends the salesman as the party and no hidden amounts', () => {
    expect(bodyInvoice(form({ mode: 'canvaser' }))).toMatchObject({
      pelanggan: 'u-sales', salesman: null, transactionType: 'canvaser', diskonNominal: 0, diskonPersen: 0,
      pajakPersen: 0, biayaLain: 0, biayaNama: null, salesKomisi: 2000,
    });
  });
  it('a discount above the subtotal is sent clamped', () => {
    expect(bodyInvoice(form({ diskon: { persen: '', rupiah: '150.000', terakhir: 'rupiah' }, pajak: '' })).diskonNominal).toBe(100000);
  });
  it.each([
    ['10', true],
    ['1.5', false],
    ['1,5', false],
    ['0', false],
  ])('issuing with quantity %s: %s', (jumlah, boleh) => {
    expect(bolehTerbit('PLG00001', [{ kode: 'X', nama: 'X', jumlah, skala: 1, harga: '1' }])).toBe(boleh);
  });
});

describe('totalSuratJalan', () => {
  it('adds real quantities with a decimal comma', () => {
    expect(totalSuratJalan([{ jumlah: 1500, skalaQty: 1000 }, { jumlah: 2, skalaQty: 1 }])).toBe('Total 3,5 qty');
    expect(totalSuratJalan([])).toBe('Total 0 qty');
  });
});

describe('invoice list', () => {
  it.each([
    ['LUNAS', 'success'],
    ['SEBAGIAN', 'warning'],
    ['PENDING', 'error'],
    ['BATAL', 'neutral'],
    [null, 'neutral'],
  ])('status %s → tone %s', (s, t) => expect(nadaInvoice(s)).toBe(t));

  it.each([
    [['TUNAI', 'QRIS'], ['TUNAI', 'QRIS']],
    [[], ['Cash', 'Transfer']],
    [undefined, ['Cash', 'Transfer']],
    [['', 3, 'QRIS'], ['QRIS']],
  ])('payment methods %j → %j', (m, hasil) => expect(metodeBayarInvoice(m)).toEqual(hasil));

  it('a payment sends the amount read from its dotted text and an empty note as null', () => {
    expect(bodyBayarInvoice({ jumlah: '1.250.000', metode: 'Cash', keterangan: '  ', tgl: '2026-12-01' })).toEqual({
      intent: 'pay',
      tgl: '2026-12-01',
      jumlah: 1250000,
      metode: 'Cash',
      keterangan: null,
    });
  });
});

describe('delivery note', () => {
  const data = {
    nota: 'INV/2612/0001',
    items: [
      { kode: 'G1', nama: 'Gula', jumlah: 1500, skalaQty: 1000, satuan: 'kg' },
      { kode: 'A1', nama: 'Apel', jumlah: 2, skalaQty: 1, satuan: 'pcs' },
    ],
    surat: null,
    toko: { nama: 'Toko Demo', alamat: 'Jl. A', notelp: '022' },
  };
  const surat = { nosurat: 'SJ/1', tanggal: '2026-12-01', tujuan: 'Bu Ani', alamat: null, nohp: '', notelp: '0812', driver: 'Joko', nopol: 'B 1 CD', oleh: 'Pemilik' };

  it('shows each quantity at its scale and the phone from nohp, else notelp', () => {
    const d = isiDokumenSuratJalan(data, surat, (t) => `~${t}`);
    expect(d.items.map((i) => i.jumlah)).toEqual(['1,5', '2']);
    expect(d.penerima).toEqual({ nama: 'Bu Ani', alamat: null, telp: '0812' });
    expect(d.tanggal).toBe('~2026-12-01');
    expect(isiDokumenSuratJalan(data, { ...surat, nohp: '0899' }, (t) => t).penerima.telp).toBe('0899');
  });

  it('sends the trimmed number, the same phone twice and the plate in upper case', () => {
    expect(bodySuratJalan({ nosurat: ' SJ/2 ', tanggal: '2026-12-02', tujuan: 'Bu Ani', alamat: 'Jl. B', nohp: '0812', driver: 'Joko', nopol: 'b 12 cd' })).toEqual({
      nosurat: 'SJ/2',
      tanggal: '2026-12-02',
      tujuan: 'Bu Ani',
      alamat: 'Jl. B',
      nohp: '0812',
      notelp: '0812',
      driver: 'Joko',
      nopol: 'B 12 CD',
    });
  });
});
