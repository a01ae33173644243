import { describe, expect, it } from 'vitest';
import { adaIsiPanduan, hanyaYangDikenal, isiKartuPanduan, jumlahIsiPanduan, RUTE_LANGKAH, type JawabPanduan } from './logika';

const langkah = (key: string, done = false, required = true) => ({ key, title: `Judul ${key}`, description: `Ket ${key}`, required, done });

describe('setup guide', () => {
  it('an only open step with an unknown key: no card, no toggle', () => {
    const j: JawabPanduan = { allRequiredDone: false, steps: [langkah('profil', true), langkah('rahasia')], progress: { done: 1, total: 2 } };
    expect(hanyaYangDikenal(j.steps, RUTE_LANGKAH).map((s) => s.key)).toEqual(['profil']);
    expect(adaIsiPanduan(j)).toBe(false);
    expect(jumlahIsiPanduan(j)).toBe(0);
    expect(isiKartuPanduan(j)).toBeNull();
  });
  it('six open steps: four rows, six segments, the first row with its description', () => {
    const keys = ['profil', 'produk', 'layanan', 'transaksi', 'supplier', 'profil'];
    const j: JawabPanduan = { allRequiredDone: false, steps: keys.map((k) => langkah(k)), progress: { done: 0, total: 6 } };
    const k = isiKartuPanduan(j)!;
    expect(k.judul).toBe('Siapkan toko Anda');
    expect(k.sub).toBe('0 dari 6 langkah wajib selesai');
    expect(k.segmen).toEqual({ total: 6, selesai: 0 });
    expect(k.baris.map((b) => [b.key, b.keterangan, b.rute])).toEqual([
      ['profil', 'Ket profil', '/(app)/settings-general'],
      ['produk', null, '/(app)/product-form'],
      ['layanan', null, '/(app)/layanan'],
      ['transaksi', null, '/(app)/kasir'],
    ]);
    expect(jumlahIsiPanduan(j)).toBe(6);
  });
  it('optional steps do not count; total 0 still draws one segment', () => {
    const j: JawabPanduan = { allRequiredDone: false, steps: [langkah('layanan', false, false), langkah('produk')], progress: { done: 0, total: 0 } };
    expect(isiKartuPanduan(j)!.baris.map((b) => b.key)).toEqual(['produk']);
    expect(isiKartuPanduan(j)!.segmen).toEqual({ total: 1, selesai: 0 });
  });
  it('tokoBaru without habits: "Toko Anda sudah siap" and no rows', () => {
    const j: JawabPanduan = { allRequiredDone: true, steps: [], progress: { done: 4, total: 4 }, tokoBaru: true, ritme: { pending: [] } };
    const k = isiKartuPanduan(j)!;
    expect(k).toMatchObject({ judul: 'Toko Anda sudah siap', sub: 'Semua langkah wajib selesai. Berikutnya: kebiasaan yang menjaga tokonya sehat.', baris: [], segmen: null });
    expect(adaIsiPanduan(j)).toBe(true);
    expect(jumlahIsiPanduan(j)).toBe(0);
  });
  it('habits: MINGGUAN without detail reads its cadence and description; detail wins; unknown habits dropped', () => {
    const j: JawabPanduan = {
      allRequiredDone: true,
      steps: [],
      progress: { done: 4, total: 4 },
      ritme: {
        pending: [
          { key: 'stok_menipis', title: 'Stok', description: 'Belanja barang', cadence: 'MINGGUAN' },
          { key: 'aneh', title: 'X', cadence: 'HARIAN' },
          { key: 'laci_tutup', title: 'Laci', description: 'Tutup', cadence: 'HARIAN', detail: '2 sesi terbuka' },
        ],
        progress: { done: 1, total: 4 },
      },
    };
    const k = isiKartuPanduan(j)!;
    expect(k.judul).toBe('Ritme Toko');
    expect(k.sub).toBe('1 dari 4 beres');
    expect(k.baris.map((b) => [b.keterangan, b.rute])).toEqual([
      ['Minggu ini · Belanja barang', '/(app)/stock-admin?view=low'],
      ['2 sesi terbuka', '/(app)/kas'],
    ]);
    expect(jumlahIsiPanduan(j)).toBe(2);
  });
  it('done and nothing pending without tokoBaru: no card; no answer: nothing', () => {
    const j: JawabPanduan = { allRequiredDone: true, steps: [], progress: { done: 4, total: 4 }, tokoBaru: false, ritme: { pending: [{ key: 'aneh', title: 'x' }] } };
    expect(isiKartuPanduan(j)).toBeNull();
    expect(adaIsiPanduan(j)).toBe(false);
    expect(adaIsiPanduan(undefined)).toBe(false);
    const tanpaProgres = { ...j, ritme: { pending: [{ key: 'hutang_tempo', title: 'Hutang', cadence: 'BULANAN' }] } };
    expect(isiKartuPanduan(tanpaProgres)!.sub).toBe('Kebiasaan yang menjaga toko tetap sehat.');
    expect(isiKartuPanduan(tanpaProgres)!.baris[0]!.keterangan).toBe('Bulan ini');
  });
});
