import { describe, expect, it } from 'vitest';
import { ketukSalesman, labelKonteks, saringKomisi, statusKomisi, type LaporanKomisi } from './komisi';

const data: LaporanKomisi = {
  ringkasan: [
    { salesmanId: 'a', nama: 'Rudi', jumlahNota: 2, nominal: 5000, belumTertagih: 3000, siapDibayar: 2000 },
    { salesmanId: 'b', nama: 'Sari', jumlahNota: 1, nominal: 1000, belumTertagih: 1000, siapDibayar: 0 },
  ],
  rincian: [
    { nota: 'S1', salesmanId: 'a', tanggal: '2026-12-02', konteks: 'LAPANGAN', status: 'AKRUAL', tertagih: 0, nominal: 3000 },
    { nota: 'S2', salesmanId: 'b', tanggal: '2026-12-03', konteks: 'RETAIL', status: 'TERTAGIH', tertagih: 1000, nominal: 1000 },
  ],
};

describe('the commission filter', () => {
  it.each([
    [null, ['a', 'b'], ['S1', 'S2'], 6000, 4000, 2000],
    ['a', ['a'], ['S1'], 5000, 3000, 2000],
    ['x', [], [], 0, 0, 0],
  ])('salesman %j', (sales, ids, notas, diakru, belum, siap) => {
    const r = saringKomisi(data, sales);
    expect(r.ringkasan.map((x) => x.salesmanId)).toEqual(ids);
    expect(r.rincian.map((x) => x.nota)).toEqual(notas);
    expect([r.diakru, r.belum, r.siap]).toEqual([diakru, belum, siap]);
  });
  it('the same card twice shows everyone again', () => {
    expect(ketukSalesman(null, 'a')).toBe('a');
    expect(ketukSalesman('a', 'a')).toBeNull();
    expect(ketukSalesman('a', 'b')).toBe('b');
  });
  it.each([
    ['AKRUAL', 'Belum tertagih', 'neutral'],
    ['SEBAGIAN', 'Sebagian', 'warning'],
    ['TERTAGIH', 'Siap dibayar', 'success'],
    ['DIBAYAR', 'Sudah dibayar', 'neutral'],
    ['BATAL', 'Batal', 'error'],
    ['DITAHAN', 'DITAHAN', 'neutral'],
  ])('status %s', (s, label, nada) => expect(statusKomisi(s)).toEqual({ label, nada }));
  it.each([
    ['LAPANGAN', 'Lapangan'],
    ['CANVASER', 'Canvaser'],
    ['RETAIL', 'Retail'],
    ['LAIN', 'LAIN'],
  ])('context %s', (k, l) => expect(labelKonteks(k)).toBe(l));
});
