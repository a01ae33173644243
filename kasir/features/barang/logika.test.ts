import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ISIAN_BAWAAN,
  barcodeIkutKode,
  bacaIngatan,
  bodyInputBarang,
  cekSimpan,
  ingatanBerlaku,
  isiDariDetail,
  paramTambahStok,
  pesanHapusContoh,
  pesanIsiContoh,
  pesanSimpan,
  saringQty,
  simpanIngatan,
  tujuanTambahStok,
  type IsianBarang,
} from './logika';

const isi = (x: Partial<IsianBarang> = {}): IsianBarang => ({ ...ISIAN_BAWAAN, kode: 'BRG1', nama: 'Gula', ...x });

describe('barcodeIkutKode', () => {
  it.each([
    ['BRG1', 'BRG12', 'BRG1', 'BRG12'],
    ['BRG1', 'BRG12', '899123', '899123'],
    ['', 'A', '', 'A'],
    ['BRG1', 'BRG', 'brg1', 'brg1'],
  ])('old %s new %s barcode %s → %s', (lama, baru, barcode, harap) => expect(barcodeIkutKode(lama, baru, barcode)).toBe(harap));
});

describe('remembered choices', () => {
  beforeEach(() => {
    const m = new Map<string, string>();
    vi.stubGlobal('localStorage', { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, String(v)) });
  });
  afterEach(() => vi.unstubAllGlobals());
  it.each([
    ['Minuman', ['Makanan', 'Minuman'], 'Minuman'],
    ['Dihapus', ['Makanan'], null],
    [null, ['Makanan'], null],
  ])('ingatanBerlaku(%j, %j) = %j', (v, boleh, harap) => expect(ingatanBerlaku(v as string | null, boleh)).toBe(harap));

  it('are kept per store and field; an empty value is never stored; no store reads as "-"', () => {
    simpanIngatan('toko-1', 'barang.kategori', 'Minuman');
    simpanIngatan('toko-1', 'barang.kategori', '');
    simpanIngatan(null, 'supplier', 'SUP1');
    expect(bacaIngatan('toko-1', 'barang.kategori')).toBe('Minuman');
    expect(bacaIngatan('toko-2', 'barang.kategori')).toBeNull();
    expect(localStorage.getItem('qiro:ingat:-:supplier')).toBe('SUP1');
  });

  it('a refusing storage is swallowed and reads as nothing', () => {
    vi.stubGlobal('localStorage', { getItem: () => { throw new Error('x'); }, setItem: () => { throw new Error('penuh'); } });
    expect(() => simpanIngatan('t', 'barang.brand', 'A')).not.toThrow();
    expect(bacaIngatan('t', 'barang.brand')).toBeNull();
  });
});

describe('tujuanTambahStok and its parameters', () => {
  it.each([
    [true, true, 'pilih'],
    [true, false, 'pembelian'],
    [false, true, 'masuk'],
    [false, false, null],
  ] as const)('purchase %s, stock in %s → %s', (pembelian, masuk, harap) => expect(tujuanTambahStok({ pembelian, masuk })).toBe(harap));

  it('carry stock and scale as text, the price only when it is a number, and the time', () => {
    expect(paramTambahStok({ kode: 'A', nama: 'Apel', sisa: 25, skalaQty: 10, hargabeli: 900 }, 1700)).toEqual({
      kode: 'A', nama: 'Apel', sisa: '25', skala: '10', harga: '900', t: '1700',
    });
    expect(paramTambahStok({ kode: 'A', nama: 'Apel', sisa: null, skalaQty: null, hargabeli: null }, 5)).toEqual({
      kode: 'A', nama: 'Apel', sisa: '0', skala: '1', t: '5',
    });
  });
});

describe('InputBarang', () => {
  const o = { buat: true, farmasiAktif: false, bolehStokAwal: true };
  it('keeps the key order of a create at scale 1, without the pharmacy keys', () => {
    const b = bodyInputBarang(isi({ stokAwal: '12', stokmin: '', hargajual: '15000', hargabeli: 'x', satuan: ' ' }), o);
    expect(Object.keys(b)).toEqual([
      'kode', 'nama', 'kategori', 'brand', 'itemType', 'batchTracked', 'barcode', 'satuan', 'hargabeli', 'hargajual', 'stokmin', 'skalaQty',
      'keterangan', 'avatar', 'stokAwal',
    ]);
    expect(b).toMatchObject({ satuan: 'pcs', hargabeli: 0, hargajual: 15000, stokmin: 0, skalaQty: 1, stokAwal: 12, avatar: '' });
  });

  it('at scale 10 sends quantities as wire text', () => {
    expect(bodyInputBarang(isi({ skalaQty: '10', stokAwal: '1,5', stokmin: '0,5' }), o)).toMatchObject({ stokAwal: '1.5', stokmin: '0.5', skalaQty: 10 });
  });

  it('an update has neither code nor opening stock; without the right the opening stock is 0', () => {
    const u = bodyInputBarang(isi(), { buat: false, farmasiAktif: false, bolehStokAwal: true });
    expect('kode' in u || 'stokAwal' in u).toBe(false);
    expect(bodyInputBarang(isi({ stokAwal: '7' }), { ...o, bolehStokAwal: false }).stokAwal).toBe(0);
  });

  it.each([
    ['NARKOTIKA', false, true],
    ['PSIKOTROPIKA', false, true],
    ['KERAS', false, false],
    ['KERAS', true, true],
  ])('pharmacy on: %s over a stored batch flag %s sends batchTracked %s', (golonganObat, batchTracked, harap) => {
    const b = bodyInputBarang(isi({ golonganObat, batchTracked, zatAktif: ' Paracetamol ', batasPerTransaksi: '0' }), { ...o, farmasiAktif: true });
    expect(b.batchTracked).toBe(harap);
    expect(Object.keys(b).slice(5, 9)).toEqual(['batchTracked', 'golonganObat', 'zatAktif', 'batasPerTransaksi']);
    expect([b.zatAktif, b.batasPerTransaksi]).toEqual(['Paracetamol', null]);
  });

  it('quantity inputs keep digits only at scale 1', () => {
    expect([saringQty('1,5a', 1), saringQty('1,5a', 10), saringQty('2.25', 100)]).toEqual(['15', '1,5', '2.25']);
  });
});

describe('save order', () => {
  const o = { buat: true, bolehStokAwal: true };
  it.each([
    [{ nama: '  ' }, 'Nama barang wajib diisi'],
    [{ nama: ' ', kode: '' }, 'Nama barang wajib diisi'],
    [{ skalaQty: '10', stokmin: '0,25' }, 'Stok minim: '],
    [{ stokAwal: '1,5' }, 'Stok awal: '],
    [{ kode: ' ' }, 'Kode barang wajib diisi'],
    [{ skalaQty: '10', stokAwal: '1,5', stokmin: '0,5' }, null],
  ] as const)('%j → %s', (x, harap) => {
    const r = cekSimpan(isi(x as Partial<IsianBarang>), o);
    if (harap === null) expect(r).toBeNull();
    else expect(r?.startsWith(harap)).toBe(true);
  });
  it('the opening stock is not checked when it is not offered', () => expect(cekSimpan(isi({ stokAwal: 'x' }), { buat: true, bolehStokAwal: false })).toBeNull());
});

describe('fill from the detail', () => {
  it('clears "-", unknown classes and types, shows stock at the scale and the truncated stored minimum', () => {
    const v = isiDariDetail({ kode: 'A', nama: 'Apel', brand: '-', keterangan: '-', itemType: 'X', golonganObat: 'ZZZ', batasPerTransaksi: null,
      sisa: 25, stokmin: 5.9, skalaQty: 10, satuan: 'kg' });
    expect(v).toMatchObject({ brand: '', keterangan: '', itemType: 'SELLABLE', golonganObat: 'NONE', batasPerTransaksi: '', hargabeli: '',
      stok: '2,5', stokmin: '0.5', skalaQty: '10' });
  });
});

describe('save toasts', () => {
  it.each([
    [{}, { buat: false }, 'Barang berhasil diperbarui', 'success'],
    [{ hargaDiabaikan: true }, { buat: false }, 'Barang diperbarui. Harga tidak diubah — jabatan Anda tidak menetapkan harga.', 'error'],
    [{ stokAwalGagal: 'Tidak ada izin.', hargaDiabaikan: true }, { buat: true }, 'Barang ditambahkan. Tidak ada izin.', 'error'],
    [{ hargaDiabaikan: true }, { buat: true, stokAwalDikirim: 3 }, 'Barang ditambahkan berharga 0 — jabatan Anda tidak menetapkan harga.', 'error'],
    [{}, { buat: true, stokAwalDikirim: '1.5' }, 'Barang ditambahkan dengan stok 1,5', 'success'],
    [{}, { buat: true, stokAwalDikirim: 0 }, 'Barang berhasil ditambahkan', 'success'],
  ] as const)('%j %j', (j, o, teks, nada) => expect(pesanSimpan(j, o)).toEqual({ teks, nada }));

  it('sample texts', () => {
    expect(pesanHapusContoh({ dihapus: 3, dilewati: 2 })).toBe('3 contoh dihapus, 2 dipertahankan karena sudah dipakai.');
    expect(pesanHapusContoh({ dihapus: 3, dilewati: 0 })).toBe('3 barang contoh dihapus.');
    expect(pesanIsiContoh({ barang: 5, layanan: 0 })).toBe('5 barang & 0 layanan contoh ditambahkan. Silakan sunting harganya.');
    expect(pesanIsiContoh({ barang: 0, layanan: 0 })).toBe('Belum ada contoh untuk jenis usaha ini.');
  });
});
