import { describe, expect, it, vi } from 'vitest';
import { buatHasilCari } from './hasilCari';

describe("the grid's answer", () => {
  it('tells its listeners of a change and of nothing else', () => {
    const h = buatHasilCari<{ kode: string }>();
    const dengar = vi.fn();
    const lepas = h.ikuti(dengar);
    const rows = [{ kode: 'A' }];
    h.atur({ memuat: true }); // already loading
    expect(dengar).not.toHaveBeenCalled();
    h.aturProduk(() => rows);
    h.aturProduk((lama) => lama); // the same rows kept
    h.atur({ produk: rows, memuat: true });
    expect(dengar).toHaveBeenCalledTimes(1);
    h.atur({ memuat: false, query: 'kopi' });
    expect(dengar).toHaveBeenCalledTimes(2);
    expect(h.baca()).toEqual({ produk: rows, memuat: false, query: 'kopi' });
    lepas();
    h.atur({ query: 'teh' });
    expect(dengar).toHaveBeenCalledTimes(2);
  });

  it('hands the rows before to a page that extends them', () => {
    const h = buatHasilCari<number>({ produk: [1, 2], memuat: false });
    h.aturProduk((lama) => [...lama, 3]);
    expect(h.baca().produk).toEqual([1, 2, 3]);
    expect(h.baca().memuat).toBe(false);
  });
});
