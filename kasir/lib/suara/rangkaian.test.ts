import { describe, expect, it } from 'vitest';
import { susunTeksDikte, opsiASR, galatDiam, galatIzin, tambahFinal } from './dikte';
import { petunjukDariPeta, ringkasPetaUntukAi } from './peta';
import { langkahCadangan, langkahKeUcapan, pecahRangkaian, rencanaKeUcapan, tungguTenang, type Jam } from './rangkaian';

describe('pecahRangkaian', () => {
  it.each([
    ['buka kasir lalu tambah dua kopi, terus bayar.', ['buka kasir', 'tambah dua kopi', 'bayar']],
    ['Buka kasir LALU bayar', ['Buka kasir', 'bayar']],
    ['cari terusan lalu bayar', ['cari terusan', 'bayar']],
    ['buka stok habis itu cari gula setelah  itu kembali', ['buka stok', 'cari gula', 'kembali']],
    ['lalu', []],
    ['satu lalu dua lalu tiga lalu empat lalu lima lalu enam', ['satu', 'dua', 'tiga', 'empat', 'lima']],
    ['bayar;', ['bayar']],
  ])('%j', (teks, langkah) => {
    expect(pecahRangkaian(teks)).toEqual(langkah);
  });

  it('a fallback search names the product to add', () => {
    expect(langkahCadangan('tambah dua kopi susu')).toBe('cari kopi susu');
    expect(langkahCadangan('bayar')).toBeNull();
  });
});

describe('plans as phrases', () => {
  it.each([
    [{ aksi: 'tutup' }, 'tutup'],
    [{ aksi: 'kembali' }, 'kembali'],
    [{ aksi: 'isi', target: ' Harga ', nilai: ' 12000 ' }, 'isi Harga 12000'],
    [{ aksi: 'isi', target: 'Harga' }, null],
    [{ aksi: 'tambah', target: 'Kopi', nilai: '2' }, 'tambah 2 Kopi'],
    [{ aksi: 'tambah', target: 'Kopi', nilai: 'dua' }, 'tambah 1 Kopi'],
    [{ aksi: 'buka', target: 'Kasir' }, 'buka Kasir'],
    [{ aksi: 'cari' }, null],
    [{ aksi: 'hapus', target: 'x' }, null],
  ])('%j → %j', (l, u) => {
    expect(langkahKeUcapan(l)).toBe(u);
  });

  it('a plan with one step that cannot be said gives no phrases at all', () => {
    expect(rencanaKeUcapan({ ringkasan: 'r', langkah: [{ aksi: 'buka', target: 'Kasir' }, { aksi: 'isi', target: 'Harga' }] })).toBeNull();
    expect(rencanaKeUcapan({ ringkasan: 'r', langkah: [] })).toBeNull();
    expect(rencanaKeUcapan({ ringkasan: 'r', langkah: [{ aksi: 'buka', target: 'Kasir' }, { aksi: 'tekan', target: 'Bayar' }] })).toEqual(['buka Kasir', 'tekan Bayar']);
  });
});

function jamPalsu(): Jam & { t: number } {
  const j = { t: 0, sekarang: () => j.t, tidur: async (ms: number) => void (j.t += ms) };
  return j;
}

describe('tungguTenang', () => {
  it.each([
    ['no change when one is required: gives up at 3 s', () => 1, {}, false, 3000],
    ['no change required: quiet for 400 ms', () => 1, { wajibBerubah: false }, true, 400],
    ['an earlier version differs: counts as changed at once', () => 2, { sejakVersi: 1 }, true, 400],
    ['a change at 200 ms, then 400 ms of quiet', (t: number) => (t >= 200 ? 2 : 1), {}, true, 600],
    ['changing every step never settles', (t: number) => t, {}, false, 3000],
  ])('%s', async (_n, versi, o, hasil, waktu) => {
    const jam = jamPalsu();
    expect(await tungguTenang(() => versi(jam.t), jam, o)).toBe(hasil);
    expect(jam.t).toBe(waktu);
  });
});

const elemen = (n: number, lain: object = {}) =>
  Array.from({ length: n }, (_, i) => ({ peran: 'tombol', label: `Tombol ${i + 1}`, kelas: 'aman', ...lain }));

describe('screen summary and hints', () => {
  it('caps elements at 60, options at 12 and targets at 80, and leaves out what is absent', () => {
    const r = ringkasPetaUntukAi(
      { layar: { id: 'l1', nama: 'kasir' }, elemen: [{ peran: 'pilihan', label: 'Metode', kelas: 'aman', jenis: 'teks', terpilih: false, opsi: Array.from({ length: 20 }, (_, i) => `o${i}`) }, ...elemen(70)] },
      [...Array.from({ length: 100 }, (_, i) => `L${i}`), 'L1'],
    );
    expect(r.layar).toBe('kasir');
    expect(r.elemen).toHaveLength(60);
    expect(r.elemen[0]).toEqual({ peran: 'pilihan', label: 'Metode', kelas: 'aman', jenis: 'teks', opsi: Array.from({ length: 12 }, (_, i) => `o${i}`) });
    expect(r.elemen[1]).toEqual({ peran: 'tombol', label: 'Tombol 1', kelas: 'aman' });
    expect(r.tujuan).toHaveLength(80);
    expect(ringkasPetaUntukAi({ layar: null, elemen: [] }, [])).toEqual({ elemen: [] });
  });

  it('hints: labels with their options, then extras; no search fields, no long or repeated texts, at most 60', () => {
    const p = {
      layar: null,
      elemen: [
        { peran: 'cari', label: 'Cari barang', kelas: 'aman' },
        { peran: 'pilihan', label: ' Metode   bayar ', kelas: 'aman', opsi: ['Tunai', 'QRIS'] },
        { peran: 'tombol', label: 'x'.repeat(41), kelas: 'aman' },
        { peran: 'tombol', label: 'TUNAI', kelas: 'aman' },
        { peran: 'tombol', label: '  ', kelas: 'aman' },
      ],
    };
    expect(petunjukDariPeta(p, ['Kasir', 'kasir'])).toEqual(['Metode bayar', 'Tunai', 'QRIS', 'Kasir']);
    expect(petunjukDariPeta({ layar: null, elemen: elemen(70) }, ['Kasir'])).toHaveLength(60);
  });
});

describe('dictation text', () => {
  it.each([
    [{ awal: ' Halo ', final: 'dunia ', sementara: 'ini' }, 'Halo dunia ini'],
    [{ awal: '', final: 'dunia ', sementara: '' }, 'dunia'],
    [{ awal: 'Halo', final: '', sementara: '  ' }, 'Halo'],
    [{ awal: '', final: '', sementara: '' }, ''],
  ])('%j → %j', (x, t) => {
    expect(susunTeksDikte(x)).toBe(t);
  });
  it('final text, error kinds and recogniser options', () => {
    expect(tambahFinal('satu ', 'dua')).toBe('satu dua ');
    expect(['no-speech', 'aborted', 'network'].map(galatDiam)).toEqual([true, true, false]);
    expect(['not-allowed', 'service-not-allowed', 'no-speech'].map(galatIzin)).toEqual([true, true, false]);
    expect(opsiASR()).toEqual({ lang: 'id-ID', interimResults: true, continuous: false });
    expect(opsiASR({ luring: true, petunjuk: ['Kasir'] })).toEqual({
      lang: 'id-ID', interimResults: true, continuous: false, requiresOnDeviceRecognition: true, contextualStrings: ['Kasir'],
    });
  });
});
