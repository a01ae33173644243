import { describe, expect, it } from 'vitest';
import { bacaIsian, bidangIsianUntuk, kesiapanUsulan, kunciIsian, teksIsian } from './isianUsulan';

const bidangDari = (tool: string, kunci: string) => bidangIsianUntuk({ tool }).find((b) => b.kunci === kunci)!;

describe('proposal fields', () => {
  it.each([
    ['customers.create', ['nama', 'nohp', 'alamat']],
    ['suppliers.create', ['nama', 'nohp', 'alamat']],
    ['expenses.create', ['nama', 'biaya', 'tanggal', 'keterangan']],
    ['products.create', ['nama', 'hargajual', 'hargabeli', 'kategori', 'brand', 'satuan', 'barcode', 'stokmin', 'keterangan']],
    ['orders.delete', []],
  ])('%s edits %j', (tool, kunci) => {
    expect(bidangIsianUntuk({ tool }).map((b) => b.kunci)).toEqual(kunci);
    expect([...kunciIsian({ tool })]).toEqual(kunci);
  });

  it('leaves a pending choice to its pills', () => {
    const u = { tool: 'products.create', pilihan: { bidang: 'kategori', label: 'Kategori', opsi: ['A', 'B'] } };
    expect(kunciIsian(u).has('kategori')).toBe(false);
    expect(kunciIsian({ tool: 'products.create' }).has('kategori')).toBe(true);
    // Hidden and silent arguments never become fields.
    for (const k of ['force', 'tenantId', 'kode', 'tipe']) expect(kunciIsian({ tool: 'expenses.create' }).has(k) || kunciIsian({ tool: 'products.create' }).has(k)).toBe(false);
  });

  it.each([
    ['nama', '  Bu Rina ', 'Bu Rina'],
    ['nama', '   ', ''],
    ['biaya', '250000', 250000],
    ['biaya', 'Rp 12.500', 12500],
    ['biaya', '12,6', 13],
    ['biaya', '', ''],
    ['biaya', 'abc', undefined],
    ['biaya', '-500', undefined],
    ['biaya', '\u2212500', undefined],
  ])('expense %s typed %j reads %j', (kunci, teks, nilai) => {
    expect(bacaIsian(bidangDari('expenses.create', kunci), teks)).toBe(nilai);
  });

  it('a stock minimum counts whole units, a fraction refused; money is rounded to whole rupiah', () => {
    expect(bacaIsian(bidangDari('products.create', 'stokmin'), '2,5')).toBeUndefined();
    expect(bacaIsian(bidangDari('products.create', 'stokmin'), '12')).toBe(12);
    expect(bacaIsian(bidangDari('products.create', 'hargabeli'), '2,5')).toBe(3);
    expect([teksIsian(undefined), teksIsian(null), teksIsian(0), teksIsian('x')]).toEqual(['', '', '0', 'x']);
  });

  const biaya = bidangIsianUntuk({ tool: 'expenses.create' });
  const barang = bidangIsianUntuk({ tool: 'products.create' });
  it.each([
    ['complete', biaya, { nama: 'listrik', biaya: 250000 }, {}, null],
    ['a numeric text from the server', biaya, { nama: 'listrik', biaya: '250000' }, {}, null],
    ['name blanked', biaya, { biaya: 250000 }, { nama: '' }, 'Lengkapi dulu: keperluan.'],
    ['both missing', biaya, { nama: ' ' }, {}, 'Lengkapi dulu: keperluan dan nominal.'],
    ['nominal zero', biaya, { nama: 'listrik', biaya: 0 }, {}, 'Lengkapi dulu: nominal.'],
    ['an unreadable nominal keeps the old value but blocks', biaya, { nama: 'listrik', biaya: 250000 }, { biaya: 'abc' }, 'Periksa dulu: nominal.'],
    ['missing comes before unreadable', barang, { hargajual: 5000 }, { hargabeli: '-1' }, 'Lengkapi dulu: nama barang.'],
    ['an unreadable optional number', barang, { nama: 'Teh', hargajual: 5000 }, { hargabeli: '-1', stokmin: 'x' }, 'Periksa dulu: harga beli dan stok minimal.'],
    ['a product without a price, as its form allows', barang, { nama: 'Teh', hargajual: 0 }, {}, null],
    ['an unknown tool is never held back', bidangIsianUntuk({ tool: 'x.y' }), {}, {}, null],
  ])('readiness: %s', (_n, bidang, args, teks, pesan) => {
    expect(kesiapanUsulan(bidang, args, teks)).toBe(pesan);
  });
});
