import { describe, expect, it, vi } from 'vitest';
import {
  bacaTambah, bacaUrutan, cocokkanPerintah, diawaliVerbaEksplisit, labelTindakan, mengubahSusunan, nilaiElemen, pecahSeri,
} from './cocok';
import type { AksiLayar, ElemenSuara, KandidatLayar } from './jenis';
import { skorFrasa, tokenkan } from './teks';

const LAYAR: KandidatLayar[] = [
  { key: 'kasir', label: 'Kasir', route: '/(app)/kasir' },
  { key: 'history', label: 'Riwayat', route: '/(app)/history' },
  { key: 'products', label: 'Barang', route: '/(app)/products' },
  { key: 'stock-low', label: 'Stok Menipis', route: '/(app)/stock-low' },
  { key: 'report-pos', label: 'Lap. Kasir', route: '/(app)/report-view?kind=pos' },
];

let n = 0;
function el(peran: ElemenSuara['peran'], label: string, lain: Partial<ElemenSuara> = {}): ElemenSuara {
  return { id: `el-${++n}`, peran, label, kelas: 'aman', jalankan: vi.fn(), ...lain };
}
function aksi(kunci: string, frasa: string[], lain: Partial<AksiLayar> = {}): AksiLayar {
  return { kunci, label: kunci, frasa, jalankan: vi.fn(), ...lain };
}

describe('cocokkanPerintah: screens', () => {
  it.each([
    ['buka kasir', 'kasir'],
    ['kasir', 'kasir'],
    ['pergi ke riwayat', 'history'],
    ['nota', 'history'],
    ['buka laporan penjualan', 'report-pos'],
    ['lap kasir', 'report-pos'],
    ['tampilkan daftar barang', 'products'],
  ])('%s → %s', (teks, key) => {
    const h = cocokkanPerintah(teks, LAYAR);
    expect(h.jenis).toBe('navigasi');
    expect(h.jenis === 'navigasi' && h.layar.key).toBe(key);
  });

  it.each([
    // A lone verb names no screen.
    ['buka', []],
    // A write verb or a number never navigates, not even to a screen it names.
    ['catat biaya 50 ribu', []],
    ['kasir 5', []],
    // A question offers no screens.
    ['berapa stok gula', []],
    ['di mana stok gula', []],
    ['stok gula', ['stock-low']],
  ])('%s → unknown with suggestions %j', (teks, saran) => {
    const h = cocokkanPerintah(teks, LAYAR);
    expect(h.jenis).toBe('tidak-dikenal');
    expect(h.jenis === 'tidak-dikenal' && h.saran.map((s) => s.key)).toEqual(saran);
  });

  it.each([['kembali'], ['Balik lagi'], ['kembali ke belakang']])('%s goes back', (teks) => {
    expect(cocokkanPerintah(teks, LAYAR)).toEqual({ jenis: 'kembali' });
  });

  it('an empty text is unknown with no suggestions', () => {
    expect(cocokkanPerintah('  ?! ', LAYAR)).toEqual({ jenis: 'tidak-dikenal', transkrip: '  ?! ', saran: [] });
  });
});

describe('cocokkanPerintah: actions and elements', () => {
  it('runs a screen action, with its number when it takes one', () => {
    const bayar = aksi('bayar', ['bayar', 'bayar tunai']);
    const diskon = aksi('diskon', ['diskon', 'beri diskon'], { angka: true });
    const ctx = { layar: LAYAR, aksi: [bayar, diskon], elemen: [], keadaan: {} };
    expect(cocokkanPerintah('bayar', ctx)).toMatchObject({ jenis: 'aksi', aksi: { kunci: 'bayar' }, angka: null, skor: 1 });
    expect(cocokkanPerintah('diskon lima ribu', ctx)).toMatchObject({ jenis: 'aksi', aksi: { kunci: 'diskon' }, angka: 5000, skor: 1 });
    // Without a number the number-taking action scores nothing.
    expect(cocokkanPerintah('diskon', ctx).jenis).toBe('tidak-dikenal');
  });

  it.each([
    [{ keranjang: 0 }, 'tidak-dikenal'],
    [{}, 'tidak-dikenal'],
    [{ keranjang: false }, 'tidak-dikenal'],
    [{ keranjang: 2 }, 'aksi'],
    [{ keranjang: true }, 'aksi'],
  ])('an action that needs a state counts only when it is met (%j)', (keadaan, jenis) => {
    const kosongkan = aksi('kosongkan', ['kosongkan keranjang'], { merusak: true, butuh: 'keranjang' });
    expect(cocokkanPerintah('kosongkan keranjang', { layar: LAYAR, aksi: [kosongkan], keadaan }).jenis).toBe(jenis);
  });

  it('adds a product with the quantity said', () => {
    const susu = el('produk', 'Kopi Susu');
    const hitam = el('produk', 'Kopi Hitam');
    const h = cocokkanPerintah('tambah 2 kopi susu', { layar: LAYAR, elemen: [hitam, susu] });
    expect(h).toMatchObject({ jenis: 'elemen', elemen: { label: 'Kopi Susu' }, arg: '2', skor: 1 });
    const nilai = nilaiElemen('tambah dua kopi susu', [hitam, susu]);
    expect(nilai.map((x) => [x.elemen.label, x.arg, Number(x.skor.toFixed(4))])).toEqual([
      ['Kopi Hitam', '2', 0.4333],
      ['Kopi Susu', '2', 1],
    ]);
  });

  it('two products named alike are offered as product suggestions', () => {
    const h = cocokkanPerintah('tambah kopi', { layar: LAYAR, elemen: [el('produk', 'Kopi Susu'), el('produk', 'Kopi Hitam'), el('produk', 'Teh')] });
    expect(h.jenis).toBe('tidak-dikenal');
    expect(h.jenis === 'tidak-dikenal' && h.saranProduk?.map((p) => [p.elemen.label, p.arg])).toEqual([
      ['Kopi Susu', '1'],
      ['Kopi Hitam', '1'],
    ]);
  });

  it('an add phrase on a screen without products falls through to the buttons', () => {
    const t = el('tombol', 'Tambah Barang');
    const nilai = nilaiElemen('tambah 2 kopi susu', [t]);
    expect(nilai).toHaveLength(1);
    expect(nilai[0].skor).toBeCloseTo(0.6 / 2 + 0.4 / 5, 10);
  });

  it('two buttons that score alike give no match; a navigation row is left to its screen', () => {
    const h = cocokkanPerintah('simpan', { layar: LAYAR, elemen: [el('tombol', 'Simpan Draf'), el('tombol', 'Simpan Nota')] });
    expect(h.jenis).toBe('tidak-dikenal');
    const baris = el('baris', 'Kasir');
    expect(cocokkanPerintah('kasir', { layar: LAYAR, elemen: [baris] })).toMatchObject({ jenis: 'navigasi', layar: { key: 'kasir' } });
  });

  it('fills a number field from words', () => {
    const harga = el('isian', 'Harga', { jenis: 'angka', terisi: false });
    expect(cocokkanPerintah('isi harga jadi dua belas ribu', { layar: LAYAR, elemen: [harga] })).toMatchObject({
      jenis: 'elemen', elemen: { label: 'Harga' }, arg: '12000', skor: 1,
    });
  });
});

describe('pecahSeri', () => {
  const layar = LAYAR[0];
  it.each([
    ['a button at 0.70 beats a screen at 0.66 by context', [['elemen', 0.7], ['navigasi', 0.66]], 0, true],
    ['two buttons at 0.80 and 0.75: no match', [['elemen', 0.8], ['elemen', 0.75]], null, false],
    ['one clear winner stays without context', [['navigasi', 0.9], ['elemen', 0.7]], 0, false],
    ['below the threshold nothing matches', [['elemen', 0.6]], null, false],
    ['a filled input field leaves the button', [['isian-terisi', 0.8], ['elemen', 0.78]], 1, true],
    ['an empty input field is a rival in context', [['isian-kosong', 0.8], ['elemen', 0.78]], null, false],
    ['an action beats a screen', [['navigasi', 0.8], ['aksi', 0.75]], 1, true],
  ] as const)('%s', (_n, daftar, menang, olehKonteks) => {
    const calon = daftar.map(([j, skor]) => {
      if (j === 'navigasi') return { jenis: 'navigasi' as const, layar, skor };
      if (j === 'aksi') return { jenis: 'aksi' as const, aksi: aksi('x', ['x']), angka: null, skor };
      const e = j === 'elemen' ? el('tombol', 'T') : el('isian', 'I', { terisi: j === 'isian-terisi' });
      return { jenis: 'elemen' as const, elemen: e, skor };
    });
    const h = pecahSeri(calon);
    if (menang === null) expect(h).toBeNull();
    else {
      expect(h).toMatchObject({ jenis: calon[menang].jenis, skor: calon[menang].skor });
      expect(h!.olehKonteks === true).toBe(olehKonteks);
    }
  });
});

describe('nilaiElemen rules', () => {
  const tutup = el('tutup', 'Tutup');
  const cari = el('cari', 'Cari barang');
  const opsi = [el('opsi', 'Tunai'), el('opsi', 'QRIS'), el('opsi', 'Transfer')];
  const pajak = el('sakelar', 'Pajak');
  const metode = el('pilihan', 'Metode', { opsi: ['Tunai', 'QRIS'] });
  const catatan = el('isian', 'Catatan', { jenis: 'teks' });
  const harga = el('isian', 'Harga', { jenis: 'angka' });
  const simpan = el('tombol', 'Simpan', { kelas: 'tulis' });
  const semua = [tutup, cari, ...opsi, pajak, metode, catatan, harga, simpan];
  const ringkas = (t: string, daftar = semua) =>
    nilaiElemen(t, daftar)
      .filter((x) => x.skor > 0)
      .map((x) => [x.elemen.label, x.arg ?? null, Number(x.skor.toFixed(3))]);

  it.each([
    ['', []],
    ['tutup', [['Tutup', null, 1]]],
    ['gak jadi', [['Tutup', null, 1]]],
    ['hapus pencarian', [['Cari barang', '', 1]]],
    ['cari Kopi Susu', [['Cari barang', 'Kopi Susu', 1]]],
    ['cari', []],
    ['pilih yang kedua', [['QRIS', null, 1]]],
    ['nomor tiga', [['Transfer', null, 1]]],
    ['nomor sembilan', []],
    ['tekan simpan', [['Simpan', null, 1]]],
    ['pilih metode tunai', [['Tunai', null, 0.8], ['Metode', 'Tunai', 1], ['Metode', 'QRIS', 0.433]]],
    ['nyalakan pajak', [['Pajak', 'true', 1]]],
    ['matikan pajak', [['Pajak', 'false', 1]]],
    ['isi harga jadi dua belas ribu', [['Harga', '12000', 1]]],
    ['isi harga halo', []],
    ['isi catatan dengan antar cepat', [['Catatan', 'antar cepat', 1]]],
    ['harga jadi lima ribu', [['Harga', '5000', 1]]],
    ['simpan', [['Simpan', null, 1]]],
  ])('%j', (teks, hasil) => {
    expect(ringkas(teks)).toEqual(hasil);
  });

  it('without a close element a close phrase is scored against the buttons', () => {
    expect(ringkas('batal', [el('tombol', 'Batal')])).toEqual([['Batal', null, 1]]);
  });
});

describe('small readers', () => {
  it.each([
    ['pilih yang kedua', 2],
    ['kedua', 2],
    ['nomor tiga', 3],
    ['no 4', 4],
    ['urutan nol', null],
    ['nomor setengah', null],
    ['kopi', null],
  ])('bacaUrutan %j → %s', (t, n) => {
    expect(bacaUrutan(t)).toBe(n);
  });

  it.each([
    ['tambah dua kopi susu', { jumlah: 2, nama: 'kopi susu' }],
    ['ambil 3 buah roti', { jumlah: 3, nama: 'roti' }],
    ['tambahkan setengah gula', { jumlah: 1, nama: 'gula' }],
    ['tambah kopi lagi', { jumlah: 1, nama: 'kopi' }],
    ['tambah dua', null],
    ['tambah', null],
    ['kopi susu', null],
  ])('bacaTambah %j', (t, h) => {
    expect(bacaTambah(t)).toEqual(h);
  });

  it.each([
    [{ peran: 'cari', label: 'Cari' }, 'kopi', 'Cari “kopi”'],
    [{ peran: 'cari', label: 'Cari' }, '', 'Hapus pencarian'],
    [{ peran: 'isian', label: 'Harga' }, '12000', 'Harga: 12000'],
    [{ peran: 'pilihan', label: 'Metode' }, 'QRIS', 'Metode: QRIS'],
    [{ peran: 'sakelar', label: 'Pajak' }, 'false', 'Matikan Pajak'],
    [{ peran: 'sakelar', label: 'Pajak' }, 'true', 'Nyalakan Pajak'],
    [{ peran: 'produk', label: 'Kopi Susu' }, '2', '2 × Kopi Susu'],
    [{ peran: 'produk', label: 'Kopi Susu' }, '1', 'Kopi Susu'],
    [{ peran: 'tombol', label: 'Simpan' }, undefined, 'Simpan'],
  ] as const)('labelTindakan %j %j', (elemen, arg, label) => {
    expect(labelTindakan({ elemen: elemen as never, arg })).toBe(label);
  });

  it('explicit verbs and layout changes', () => {
    expect(['cari gula', 'Tekan bayar', 'pilih dua', 'tutup'].map(diawaliVerbaEksplisit)).toEqual([true, true, true, true]);
    expect(['carikan', 'caribu', 'halo cari'].map(diawaliVerbaEksplisit)).toEqual([true, false, false]);
    const isian = el('isian', 'Harga');
    expect(mengubahSusunan({ jenis: 'elemen', elemen: isian, skor: 1 })).toBe(false);
    expect(mengubahSusunan({ jenis: 'elemen', elemen: el('tombol', 'Bayar'), skor: 1 })).toBe(true);
    expect(mengubahSusunan({ jenis: 'kembali' })).toBe(true);
  });
});

describe('kept normal forms', () => {
  it('a caller changing its token list leaves later scores alone, and results hold past the memo bound', () => {
    const kata = tokenkan('Lap. Kasir');
    expect(kata).toEqual(['laporan', 'kasir']);
    kata.length = 0;
    expect(tokenkan('Lap. Kasir')).toEqual(['laporan', 'kasir']);
    const awal = cocokkanPerintah('buka laporan kasir', LAYAR);
    // More distinct heard texts than the memo keeps: it is dropped and rebuilt on the way.
    for (let i = 0; i < 6_000; i++) skorFrasa(`ucapan ${i}`, `label ${i % 7}`);
    expect(cocokkanPerintah('buka laporan kasir', LAYAR)).toEqual(awal);
    expect(awal).toMatchObject({ jenis: 'navigasi', layar: { key: 'report-pos' } });
    expect([skorFrasa('kopi susu', 'Kopi Susu'), skorFrasa('kopi', 'kopi susu'), skorFrasa('teh', 'kopi')]).toEqual([1, 0.6 + 0.4 / 2, 0]);
  });
});
