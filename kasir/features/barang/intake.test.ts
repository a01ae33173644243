import { describe, expect, it } from 'vitest';
import { BIDANG_INTAKE, bacaNilai, kesiapanIntake, nilaiTeks, placeholderIntake } from './intake';

const bidang = (k: string) => BIDANG_INTAKE.find((b) => b.kunci === k)!;

describe('photo intake', () => {
  it('fields in order with their placeholders', () => {
    expect(BIDANG_INTAKE.map((b) => b.kunci)).toEqual(['nama', 'hargajual', 'hargabeli', 'stokAwal', 'kategori', 'brand']);
    expect([placeholderIntake(bidang('nama')), placeholderIntake(bidang('hargajual'))]).toEqual(['Isi nama barang', '0']);
    expect([nilaiTeks(undefined), nilaiTeks(null), nilaiTeks(15000)]).toEqual(['', '', '15000']);
  });

  it.each([
    ['nama', '  Kopi Kapal Api 165 g ', 'Kopi Kapal Api 165 g'],
    ['kategori', '   ', ''],
    ['hargajual', 'Rp 15.000', 15000],
    ['hargajual', '2,5', 3],
    ['hargajual', '', ''],
    ['hargajual', '-500', undefined],
    ['hargajual', 'mahal', undefined],
    ['stokAwal', '12', 12],
  ] as const)('%s ← %j gives %j', (k, teks, harap) => expect(bacaNilai(bidang(k), teks)).toBe(harap));

  it.each([
    [{ nama: 'Kopi', hargajual: 15000 }, false, null],
    [{ nama: ' ', hargajual: 15000 }, false, 'Lengkapi dulu: nama barang.'],
    [{ nama: 'Kopi', hargajual: 0 }, false, 'Lengkapi dulu: harga jual.'],
    [{}, true, 'Lengkapi dulu: nama barang dan harga jual.'],
    [{ nama: 'Kopi', hargajual: 15000 }, true, 'Pilih dulu nilai yang ditawarkan di atas.'],
  ])('kesiapanIntake(%j, %s)', (args, tertunda, harap) => expect(kesiapanIntake(args, tertunda)).toBe(harap));
});
