import { describe, expect, it } from 'vitest';
import { formLoyalitasDari, hanyaDigit, inputLoyalitasDari, labelBulanLoyalitas } from './loyalitas';
import { dariNilaiJam, dariNilaiTanggal, keNilaiJam, keNilaiTanggal } from './tanggal';

describe('loyalty form', () => {
  it('reads the rule into texts and back into a body', () => {
    const f = formLoyalitasDari({ aktif: true, ambangTransaksi: 5, ambangNominal: '0', diskonPersen: 0, berlakuBarang: true, berlakuJasa: false });
    expect(f).toEqual({ aktif: true, ambangTransaksi: '5', ambangNominal: '', diskonPersen: '', berlakuBarang: true, berlakuJasa: false });
    expect(inputLoyalitasDari({ ...f, ambangNominal: 'Rp 0.150.000', diskonPersen: '1a0' })).toEqual({
      aktif: true, ambangTransaksi: 5, ambangNominal: '150000', diskonPersen: 10, berlakuBarang: true, berlakuJasa: false,
    });
    expect(inputLoyalitasDari({ ambangTransaksi: '', ambangNominal: '', diskonPersen: '' })).toMatchObject({ ambangTransaksi: 0, ambangNominal: '0', diskonPersen: 0 });
    expect(formLoyalitasDari(null)).toMatchObject({ ambangTransaksi: '', ambangNominal: '', diskonPersen: '' });
    expect(hanyaDigit('a1-2 3')).toBe('123');
  });

  it.each([['2026-05', 'Mei 2026'], ['2026-08', 'Agu 2026'], ['2026-13', '2026-13'], ['Mei', 'Mei']])('labelBulanLoyalitas(%s)', (a, b) =>
    expect(labelBulanLoyalitas(a)).toBe(b),
  );
});

describe('date and time fields', () => {
  const dasar = new Date(2026, 0, 31, 14, 5, 9, 7);
  it('write local values with leading zeros', () => {
    expect([keNilaiTanggal(new Date(2026, 2, 7)), keNilaiJam(new Date(2026, 2, 7, 8, 4))]).toEqual(['2026-03-07', '08:04']);
  });
  it.each<[string, string | null]>([
    ['2026-04-30', '2026-04-30 14:05'],
    ['2026-04-31', null],
    ['2028-02-29', '2028-02-29 14:05'],
    ['2026-02-29', null],
    ['2026-4-3', null],
  ])('dariNilaiTanggal(%s)', (t, want) => {
    const d = dariNilaiTanggal(t, dasar);
    expect(d && `${keNilaiTanggal(d)} ${keNilaiJam(d)}`).toBe(want);
  });
  it.each<[string, string | null]>([['23:59', '23:59'], ['24:00', null], ['12:60', null], ['7:05', null]])('dariNilaiJam(%s)', (t, want) => {
    const d = dariNilaiJam(t, dasar);
    expect(d && keNilaiJam(d)).toBe(want);
    if (d) expect([d.getSeconds(), d.getMilliseconds(), d.getDate()]).toEqual([0, 0, 31]);
  });
});
