import { describe, expect, it } from 'vitest';
import {
  OPSI_TARGET,
  bisaDiimpor,
  catatanHasilImpor,
  galatTampil,
  kolomPerluPeriksa,
  pemetaanDari,
  pesanHasilImpor,
  pesanUkuranBerkas,
  ubahPemetaan,
  type AnalisaImpor,
} from './logika';

describe('import helpers', () => {
  it.each([
    [10_485_760, null],
    [10_485_761, 'Berkas terlalu besar (maksimal 10 MB).'],
    [0, 'Berkas kosong.'],
    [null, null],
    [1, null],
  ])('size %j → %j', (n, harap) => expect(pesanUkuranBerkas(n)).toBe(harap));

  it('the mapping comes from the analysis by column index; "-" ignores a column as null', () => {
    const a: AnalisaImpor = {
      pemetaan: [
        { indeks: 0, header: 'Nama', target: 'nama', keyakinan: 1 },
        { indeks: 2, header: 'Harga', target: 'hargajual', keyakinan: 0.8 },
        { indeks: 1, header: 'X', target: null, keyakinan: 0 },
      ],
    };
    const p = pemetaanDari(a);
    expect(p).toEqual(['nama', null, 'hargajual']);
    const q = ubahPemetaan(p, 2, '-');
    expect(q).toEqual(['nama', null, null]);
    expect(p[2]).toBe('hargajual');
    expect(ubahPemetaan(p, 1, 'kode')).toEqual(['nama', 'kode', 'hargajual']);
    expect(OPSI_TARGET[0]).toEqual({ value: '-', label: 'Abaikan kolom ini' });
    expect(OPSI_TARGET.map((o) => o.value).slice(1, 4)).toEqual(['kode', 'nama', 'barcode']);
  });

  it.each([
    [{ target: 'nama', keyakinan: 0.59 }, true],
    [{ target: 'nama', keyakinan: 0.6 }, false],
    [{ target: null, keyakinan: 0.1 }, false],
    [{ target: 'kode', keyakinan: 1, bersaing: true }, true],
  ])('column %j needs a check: %s', (k, harap) => expect(kolomPerluPeriksa({ indeks: 0, header: 'h', ...k })).toBe(harap));

  it.each([
    [null, false],
    [{ pemetaan: [], ringkasan: { siap: 3, dilewatiAda: 0, bermasalah: 0 } }, true],
    [{ pemetaan: [], fatal: 'Berkas rusak', ringkasan: { siap: 3, dilewatiAda: 0, bermasalah: 0 } }, false],
    [{ pemetaan: [], ringkasan: { siap: 0, dilewatiAda: 4, bermasalah: 0 } }, false],
  ])('bisaDiimpor(%j) = %s', (a, harap) => expect(bisaDiimpor(a as AnalisaImpor | null)).toBe(harap));

  it('result texts', () => {
    expect(pesanHasilImpor({ disisipkan: 8, dilewati: 2, bermasalah: 1, perluHarga: 3 })).toBe(
      '8 barang diimpor, 2 dilewati karena sudah ada, 1 baris bermasalah dilewati.',
    );
    expect(pesanHasilImpor({ disisipkan: 8, dilewati: 0, bermasalah: 0, perluHarga: 0 })).toBe('8 barang diimpor.');
    expect(catatanHasilImpor({ disisipkan: 8, dilewati: 0, bermasalah: 0, perluHarga: 3, stok: { nota: 'SM261200001', dicatat: 5, galat: 'Tanpa izin.' } })).toEqual([
      '3 barang belum berharga jual — disembunyikan dari kasir. Isi harganya, lalu ubah Jenis barang menjadi "Barang jual" di form barang.',
      'Stok awal 5 barang tercatat di nota SM261200001.',
      'Tanpa izin.',
    ]);
  });

  it('twelve problem rows show five and "…dan 7 lainnya"', () => {
    const g = galatTampil(Array.from({ length: 12 }, (_, i) => `Baris ${i + 2}: nama kosong`), 12);
    expect(g.baris).toHaveLength(5);
    expect(g.lainnya).toBe('…dan 7 lainnya');
    expect(galatTampil(['a'], 1).lainnya).toBeNull();
  });
});
