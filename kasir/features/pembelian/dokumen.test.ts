import { describe, expect, it } from 'vitest';

import { buildTableDocumentHtml } from '@/features/perkakas/dokumenHtml';
import { dokumenHutang, dokumenNotaPembelian } from './dokumen';
import { inisialSupplier, isianSupplier } from './supplier';
import { keTersimpan, type DetailPembelian } from './tipe';

const detail = (keterangan: string | null): DetailPembelian => ({
  purchase: {
    nota: 'PB/2612/0001', supplierKode: 'SUP001', supplierName: null, tanggal: '2026-12-05', status: 'HUTANG', total: 125000,
    diterimaOleh: null, kasir: 'Ani', bisaTerima: true, sudahbayar: 25000, keterangan,
  },
  items: [
    { no: 1, kode: 'AIR', nama: 'Air', harga: 60000, satuan: 'Dus (isi 12)', jumlah: 2, terima: 1, skalaQty: 1, batchTracked: false },
    { no: 2, kode: 'GUL', nama: 'Gula', harga: 15000, satuan: null, jumlah: '2.5', terima: '0.25', skalaQty: 1000, batchTracked: false },
  ],
  can: { receive: true, pay: true },
  semuaDiterima: false,
  adaDiterima: true,
  banks: [],
});

describe('dokumenNotaPembelian', () => {
  it('names the note, its supplier code when the name is gone, and the lines at their scale', () => {
    const d = dokumenNotaPembelian(detail('Kirim pagi'));
    expect(d.title).toBe('Nota PB/2612/0001');
    expect(d.fileName).toBe('nota-pembelian-PB/2612/0001.pdf');
    expect(d.input.title).toBe('Nota Pembelian PB/2612/0001');
    expect(d.input.subtitle).toBe('SUP001 · 05 Des 26 · HUTANG');
    expect(d.input.stats?.map((s) => s.label)).toEqual(['Total', 'Dibayar', 'Diterima oleh']);
    expect(d.input.stats?.[2].value).toBe('Belum');
    expect(d.input.columns.map((k) => [k.label, k.align ?? 'left'])).toEqual([
      ['Kode', 'left'], ['Barang', 'left'], ['Dipesan', 'right'], ['Diterima', 'right'], ['Harga', 'right'],
    ]);
    expect(d.input.rows.map((r) => [r.dipesan, r.diterima])).toEqual([['2 Dus (isi 12)', '1'], ['2,5', '0,25']]);
    expect(d.input.footer).toBe('Keterangan: Kirim pagi');
    expect(buildTableDocumentHtml(d.input)).toContain('<td class="r">2,5</td>');
  });
  it('leaves the footer out without a note', () => {
    expect(dokumenNotaPembelian(detail(null)).input.footer).toBeUndefined();
  });
});

describe('dokumenHutang', () => {
  const baris = [
    { nota: 'PB/2612/0002', supplierName: null, tanggal: '2026-12-01', total: 90000, sudahbayar: 10000, sisa: 80000, jatuhTempo: null, lewatTempo: false, status: 'PENDING' as const },
  ];
  it('counts shown of total, writes missing supplier and due date as a dash, dates the file by the local day', () => {
    const d = dokumenHutang(baris, 7, { debtValue: 80000, totalValue: 90000 }, new Date(2026, 11, 19, 9, 30));
    expect(d.input.subtitle).toBe('1 dari 7 nota');
    expect(d.input.stats?.map((s) => s.label)).toEqual(['Total hutang', 'Nilai nota']);
    expect(d.input.rows[0]).toMatchObject({ supplier: '—', jatuhTempo: '—', tanggal: '01 Des 26' });
    expect(d.fileName).toBe('hutang-pemasok-2026-12-19.pdf');
    expect(d.input.footer?.startsWith('Dibuat dari Kovra PoS ')).toBe(true);
  });
  it('shows no stats it does not know', () => {
    expect(dokumenHutang(baris, null, null).input.stats).toEqual([]);
  });
});

describe('keTersimpan and the supplier body', () => {
  it.each([
    [3, 1, 3],
    ['2.5', 1000, 2500],
    ['0.25', 1000, 250],
    ['x', 1, 0],
    [null, 10, 0],
  ])('%s at scale %d is %d stored', (wire, skala, hasil) => {
    expect(keTersimpan(wire as never, skala)).toBe(hasil);
  });
  it('initials come from the name, else the code', () => {
    expect(inisialSupplier({ kode: 'SUP001', nama: 'cv abadi' })).toBe('CV');
    expect(inisialSupplier({ kode: 'sup9', nama: '' })).toBe('SU');
  });
  it('trims and sends blanks as null', () => {
    expect(isianSupplier({ nama: ' CV A ', nohp: '  ', alamat: ' Jl. B\n' })).toEqual({ nama: 'CV A', nohp: null, alamat: 'Jl. B' });
  });
});
