import { describe, expect, it } from 'vitest';
import { adaHalamanLagi, barisAset, barisMutasi, bolehSimpanAset, digitDesimal, formDariAset, isianAset, rupiahDesimal, type AsetUsaha } from './aturan';

describe('decimal texts', () => {
  it.each([
    ['1500000.00', 1_500_000, '1500000'],
    ['0.00', 0, '0'],
    ['250000', 250_000, '250000'],
    ['99.50', 100, '100'],
    ['', 0, ''],
    [null, 0, ''],
  ])('%j → %d / %j', (t, n, d) => {
    expect(rupiahDesimal(t)).toBe(n);
    expect(digitDesimal(t)).toBe(d);
  });
});

describe('paging', () => {
  it('65 assets in pages of 30, 30 and 5', () => {
    const total = 65;
    const halaman = [30, 30, 5];
    expect(halaman.map((n, i) => adaHalamanLagi(i + 1, n, total))).toEqual([true, true, false]);
  });
  it('an empty page ends the list even when totalCount says more', () => {
    expect(adaHalamanLagi(3, 0, 65)).toBe(false);
    expect(adaHalamanLagi(1, 0, 10)).toBe(false);
  });
});

const aset: AsetUsaha = {
  id: '7', kode: 'AST0007', nama: 'Etalase', kategoriKode: null, status: 'AKTIF', tanggalPerolehan: '2024-01-10', nilaiPerolehan: '1500000.00', nilaiResidu: '0.00',
  nilaiBuku: '1000000.00', akumulasiPenyusutan: '500000.00', umurManfaatBulan: null, lokasi: 'Depan', penanggungJawab: null, noSeri: null, garansiBerakhir: null, keterangan: null,
};

describe('asset form', () => {
  it('an edited asset keeps its value: "1500000.00" saves "1500000", an empty life is null', () => {
    const f = formDariAset(aset);
    expect(f.nilaiPerolehan).toBe('1500000');
    expect(f.umurManfaatBulan).toBe('');
    expect(isianAset(f)).toMatchObject({ nilaiPerolehan: '1500000', nilaiResidu: '0', umurManfaatBulan: null, garansiBerakhir: null });
  });
  it('a new asset starts today with residual 0; saving needs name, date and value', () => {
    const f = formDariAset(null, new Date(2025, 0, 31));
    expect(f).toMatchObject({ tanggalPerolehan: '2025-01-31', nilaiResidu: '0' });
    expect(bolehSimpanAset(f)).toBe(false);
    expect(bolehSimpanAset({ ...f, nama: 'Kursi', nilaiPerolehan: '1.500.000' })).toBe(true);
    expect(isianAset({ ...f, nama: ' Kursi ', nilaiPerolehan: '1.500.000', nilaiResidu: '', umurManfaatBulan: '36' })).toMatchObject({ nama: 'Kursi', nilaiPerolehan: '1500000', nilaiResidu: '0', umurManfaatBulan: 36 });
  });
  it('rows and moves read as written', () => {
    expect(barisAset(aset)).toBe('AST0007 · Depan');
    expect(barisMutasi({ tanggal: '2025-01-31', jenis: 'PINDAH_LOKASI', dari: null, ke: 'Gudang', alasan: 'rapikan' })).toBe('31 Jan 25 · Pindah lokasi · — → Gudang · rapikan');
    expect(barisMutasi({ tanggal: '2025-01-31', jenis: 'STATUS', dari: null, ke: null, alasan: null })).toBe('31 Jan 25 · Ubah status');
  });
});
