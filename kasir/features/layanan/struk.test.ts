import { describe, expect, it } from 'vitest';
import { estimasiDiskonLayanan, estimateServiceTotal } from './estimasi';
import { buildServiceNote, buildServiceReceipt, samarkanNomor } from './struk';

describe('service sale', () => {
  const lines = [
    { jenis: 'PULSA', nama: 'Pulsa 10rb', qty: 1, hargajual: 12000, tujuan: '081234567890', provider: 'TELKOMSEL' },
    { jenis: 'JASA', nama: 'Fotokopi', qty: 1.5, hargajual: 1000, diskon: 100 },
    { jenis: 'TRANSFER', nama: 'Transfer BCA', nominalPokok: 100000, fee: 5000 },
    { jenis: 'TARIK', nama: '', nominalPokok: 50000, fee: 3000, feeMode: 'DEDUCTED' },
  ];
  it('estimates what the customer pays', () => {
    expect(estimateServiceTotal(lines)).toBe(12000 + 1400 + 105000 + 0);
    expect(estimasiDiskonLayanan(lines, 10)).toBe(1350);
    expect(estimasiDiskonLayanan(lines, 10, 2000.4)).toBe(2000);
  });
  it.each([['0812345', '0812345'], ['081234567890', '0812****7890'], ['12345678', '1234***5678']])('masks %s', (a, b) =>
    expect(samarkanNomor(a)).toBe(b),
  );
  it('builds the receipt with the transfer note and the discounts', () => {
    const r = buildServiceReceipt(lines, { nota: 'LY000001', createdAt: '', kasir: 'ani', metode: 'TUNAI', diskon: 500 });
    expect(r.items.map((i) => [i.nama, i.qty, i.harga])).toEqual([
      ['Pulsa 10rb (Telkomsel 0812****7890)', 1, 12000],
      ['Fotokopi', 1.5, 1000],
      ['Transfer BCA', 1, 105000],
      ['Tarik Tunai', 1, 0],
    ]);
    expect(r.transaction).toMatchObject({ kasir: 'ANI', subtotal: 118500, discount: 600, total: 117900, paymentAmount: 117900, kembalian: 0, metode: 'TUNAI' });
    expect(buildServiceNote(lines)).toBe(
      'Transfer BCA — nominal 100.000, fee admin 5.000. Tarik Tunai — nominal 50.000, fee admin 3.000, diterima 47.000.',
    );
  });
});
