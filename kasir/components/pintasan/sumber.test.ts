import { describe, expect, it } from 'vitest';
import { barisBarang, barisLayanan, barisMeja } from './sumber';

describe('palette table rows', () => {
  const papan = {
    meja: [
      { id: 'm1', kode: '1', pesanan: { id: 'o1', kode: 'B001', subtotal: 45000 } },
      { id: 'm2', kode: '2', pesanan: null },
      { id: 'm3', kode: '3', kapasitas: 4, pesanan: null },
      { id: 'm4', kode: '12', pesanan: { id: 'o4', kode: 'B004', subtotal: '12000', jumlahItem: 3 } },
    ],
    tanpaMeja: [
      { id: 'o7', kode: 'B007', label: 'Pak Budi', jenis: 'TAKEAWAY' },
      { id: 'o8', kode: 'B008', jumlahItem: 2 },
    ],
  };
  it('a part the board lacks is left out, never "undefined" or "NaN"', () => {
    const r = barisMeja(papan, 'meja');
    expect(r.map((x) => [x.label, x.petunjuk, x.rute])).toEqual([
      ['Meja 1', 'B001 · Rp 45.000', '/(app)/meja-bill?id=o1'],
      ['Meja 2', 'Kosong', '/(app)/meja'],
      ['Meja 3', 'Kosong · 4 kursi', '/(app)/meja'],
      ['Meja 12', 'B004 · 3 item · Rp 12.000', '/(app)/meja-bill?id=o4'],
    ]);
    for (const x of r) expect(x.petunjuk).not.toMatch(/undefined|NaN/);
  });
  it('bills without a table by code or label; at most six in all', () => {
    expect(barisMeja(papan, 'b00').map((x) => [x.label, x.petunjuk])).toEqual([
      ['Meja 1', 'B001 · Rp 45.000'],
      ['Meja 12', 'B004 · 3 item · Rp 12.000'],
      ['Pak Budi (B007)', 'Bawa pulang'],
      ['B008', 'Tanpa meja · 2 item'],
    ]);
    const banyak = { meja: Array.from({ length: 10 }, (_, i) => ({ id: `m${i}`, kode: `${i}`, pesanan: null })) };
    expect(barisMeja(banyak, 'meja')).toHaveLength(6);
    expect(barisMeja(papan, '')).toEqual([]);
    expect(barisMeja(null, 'meja')).toEqual([]);
  });
});

describe('palette service and product rows', () => {
  it('services: name score, kind, price and schedule; two characters at least', () => {
    const produk = [
      { id: 1, jenis: 'JASA', nama: 'Servis AC', hargajual: 150000, perluJadwal: true },
      { id: 2, jenis: 'PULSA', nama: 'Pulsa 10rb' },
      { id: 3, jenis: 'JASA', nama: 'Cuci AC', hargajual: 0 },
    ];
    expect(barisLayanan(produk, 'ac').map((x) => [x.label, x.petunjuk, x.rute])).toEqual([
      ['Servis AC', 'Jasa · Rp 150.000 · berjadwal', '/(app)/layanan?cari=Servis%20AC'],
      ['Cuci AC', 'Jasa', '/(app)/layanan?cari=Cuci%20AC'],
    ]);
    expect(barisLayanan(produk, 'a')).toEqual([]);
  });
  it('products: to the cashier or the product form, stock in its scale', () => {
    const p = [{ kode: 'INS01', nama: 'INSTAMI', sisa: 12, skala_qty: 1 }, { kode: 'GL1', nama: '', sisa: 1500, skala_qty: 1000 }];
    expect(barisBarang(p, true, 7).map((x) => [x.label, x.petunjuk, x.rute])).toEqual([
      ['INSTAMI', 'INS01 · stok 12', '/(app)/kasir?cari=INS01&t=7'],
      ['GL1', 'GL1 · stok 1,5', '/(app)/kasir?cari=GL1&t=7'],
    ]);
    expect(barisBarang(p, false)[0]!.rute).toBe('/(app)/product-form?kode=INS01');
  });
});
