import { describe, expect, it } from 'vitest';
import { catatanAtauKosong, cekFormBiaya, isiCatatBiaya, opsiTipeBiaya, pesanTutupLaci, ringkasTutupLaci, type FormBiaya } from './logika';

const NBSP = '\u00a0';

describe('opsiTipeBiaya', () => {
  it.each([
    ['names trimmed, blanks dropped', ['  Listrik ', '', '   ', 'Sewa'], ['Listrik', 'Sewa']],
    ['type records by their name', [{ kode: 'TB001', nama: 'Air ' }, { kode: 'TB002', nama: '' }], ['Air']],
    ['a repeated name once', ['Gaji', 'Gaji '], ['Gaji']],
    ['not a list', null, []],
  ])('%s', (_, types, names) => {
    expect(opsiTipeBiaya(types)).toEqual((names as string[]).map((n) => ({ value: n, label: n })));
  });
});

describe('the expense form', () => {
  const baik: FormBiaya = { nama: ' Listrik Juli ', tipe: 'Listrik', nominal: '250.000', keterangan: '  ' };
  it.each([
    ['complete', baik, null],
    ['no name', { ...baik, nama: '  ' }, 'Nama biaya wajib diisi'],
    ['no type', { ...baik, tipe: '' }, 'Tipe biaya wajib dipilih'],
    ['amount 0', { ...baik, nominal: '0' }, 'Nominal biaya tidak valid'],
    ['amount empty', { ...baik, nominal: '' }, 'Nominal biaya tidak valid'],
    ['amount without digits', { ...baik, nominal: 'abc' }, 'Nominal biaya tidak valid'],
  ])('%s', (_, f, pesan) => {
    expect(cekFormBiaya(f as FormBiaya)).toBe(pesan);
  });

  it("queues today's local date and leaves an empty note out", () => {
    expect(isiCatatBiaya(baik, new Date(2026, 11, 31, 23, 30))).toEqual({ nama: 'Listrik Juli', tipe: 'Listrik', biaya: 250000, tanggal: '2026-12-31' });
    expect(isiCatatBiaya({ ...baik, keterangan: ' token ' }, new Date(2026, 0, 2)).keterangan).toBe('token');
  });
});

describe('the drawer close', () => {
  it.each([
    [5000, `Laci ditutup — lebih Rp${NBSP}5.000.`, 'info'],
    [-5000, `Laci ditutup — kurang Rp${NBSP}5.000.`, 'info'],
    [0, 'Laci ditutup — cocok, tanpa selisih.', 'success'],
  ])('difference %d', (selisih, teks, nada) => {
    expect(pesanTutupLaci(selisih)).toEqual({ teks, nada });
  });

  it('asks with the expected, the counted and the difference', () => {
    expect(ringkasTutupLaci(72000, 0)).toBe(`Seharusnya Rp${NBSP}72.000, dihitung Rp${NBSP}0, selisih −Rp${NBSP}72.000.`);
    expect(ringkasTutupLaci(72000, 77000)).toBe(`Seharusnya Rp${NBSP}72.000, dihitung Rp${NBSP}77.000, selisih Rp${NBSP}5.000.`);
  });
});

it('a drawer note is left out of the body when blank', () => {
  expect(JSON.stringify({ intent: 'tutup', saldoFisik: 1, catatan: catatanAtauKosong('   ') })).toBe('{"intent":"tutup","saldoFisik":1}');
  expect(catatanAtauKosong(' selisih receh ')).toBe('selisih receh');
});
