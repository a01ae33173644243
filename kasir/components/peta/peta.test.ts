import { describe, expect, it } from 'vitest';
import { kelasTombol, PetaLayar, type RekamElemen } from './peta';

const tombol = (label: string, aktif = true): RekamElemen => ({ peran: 'tombol', label, aktif, kelas: 'tulis' });

describe('screen map', () => {
  it('an open layer hides the screen; disabled and unlabelled controls are left out', () => {
    const p = new PetaLayar();
    p.daftarLayar('a', 'products');
    p.setFokus('a', true);
    p.daftarElemen({ layar: 'a', lapisan: null, baca: () => tombol('Simpan'), jalankan: () => {} });
    p.daftarElemen({ layar: 'a', lapisan: null, baca: () => tombol('Hapus', false), jalankan: () => {} });
    p.daftarElemen({ layar: 'a', lapisan: null, baca: () => tombol('  '), jalankan: () => {} });
    expect(p.potret().elemen.map((e) => e.label)).toEqual(['Simpan']);
    const l = p.bukaLapisan('a');
    p.daftarElemen({ layar: 'a', lapisan: l.id, baca: () => tombol('Tutup Filter'), jalankan: () => {} });
    expect(p.potret()).toMatchObject({ layar: { id: 'a', nama: 'products' }, lapisan: l.id });
    expect(p.potret().elemen.map((e) => e.label)).toEqual(['Tutup Filter']);
    l.tutup();
    expect(p.potret().elemen.map((e) => e.label)).toEqual(['Simpan']);
  });
  it('the focused screen is the latest focused one', () => {
    const p = new PetaLayar();
    p.daftarLayar('a', 'x');
    p.daftarLayar('b', 'y');
    p.setFokus('a', true);
    p.setFokus('b', true);
    expect(p.potret().layar?.id).toBe('b');
    p.setFokus('b', false);
    expect(p.potret().layar?.id).toBe('a');
    p.setKeadaan('a', 'keranjang', 3);
    expect(p.potret().keadaan).toEqual({ keranjang: 3 });
  });
  it('kelasTombol', () => {
    expect(kelasTombol('danger', 'aman')).toBe('bahaya');
    expect(kelasTombol('primary', 'aman')).toBe('aman');
    expect(kelasTombol(undefined)).toBe('tulis');
  });
});
