import { describe, expect, it } from 'vitest';
import { sapaan, teksSinkronTerakhir } from './angka';

describe('home texts', () => {
  it.each([
    ['Budi Santoso', 'Budi'],
    ['  Siti   Rahma ', 'Siti'],
    ['', 'Kasir'],
    ['   ', 'Kasir'],
    [null, 'Kasir'],
  ])('greets %j as %s', (nama, harap) => {
    expect(sapaan(nama)).toBe(harap);
  });

  it('shows the last pull in the Indonesian short style, "Belum pernah" without one', () => {
    expect(teksSinkronTerakhir(null)).toBe('Belum pernah');
    expect(teksSinkronTerakhir('')).toBe('Belum pernah');
    const t = teksSinkronTerakhir('2026-03-07T02:05:00.000Z');
    expect(t).toMatch(/7 Mar 2026/);
    expect(teksSinkronTerakhir('bukan waktu')).toBe('bukan waktu');
  });
});
