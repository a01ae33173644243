import { describe, expect, it } from 'vitest';
import { bacaProbe, catatPercobaan, nilaiPercobaan, persentil, ringkas, ringkasKemampuan, samaPerintah, SKRIP_UKUR, type ProbePerangkat } from './ukur';

const butir = (id: string) => SKRIP_UKUR.find((b) => b.id === id)!;
const probe = (p: Partial<ProbePerangkat>): ProbePerangkat => ({
  tersedia: true, dukungLuring: true, localeDidukung: [], localeTerpasang: [], layanan: [], layananBawaan: '', ...p,
});

describe('script', () => {
  it('has 15 items with unique ids, the brand name in lower case as expected text', () => {
    expect(SKRIP_UKUR).toHaveLength(15);
    expect(new Set(SKRIP_UKUR.map((b) => b.id)).size).toBe(15);
    expect(butir('n1').harap).toBe('mi lezato');
  });
});

describe('nilaiPercobaan', () => {
  it.each([
    ['a5', 'dua setengah', true, 2.5],
    ['a5', 'dua', false, 2],
    ['a1', 'Rp 150.000', true, 150000],
    ['a6', 'halo', false, null],
    ['p1', 'Buka kasir.', true, 'buka kasir'],
    ['p3', 'tambah 2', true, 'tambah 2'],
    ['p3', 'tambah tiga', false, 'tambah tiga'],
    ['n1', 'MI LEZATO', true, 'mi lezato'],
  ])('%s heard "%s" → match %s, read %s', (id, transkrip, cocok, terbaca) => {
    expect(nilaiPercobaan(butir(id), { transkrip, ms: 100, mode: 'daring' })).toMatchObject({ cocok, terbaca, jenis: butir(id).jenis });
  });

  it('an attempt with an error does not match and reads nothing', () => {
    expect(nilaiPercobaan(butir('a5'), { transkrip: 'dua setengah', ms: 5, mode: 'luring', galat: 'network' })).toMatchObject({ cocok: false, terbaca: null, galat: 'network' });
  });

  it.each([
    ['tambah dua kopi', 'tambah 2 kopi', true],
    ['tambah dua kopi', 'tambah 2 teh', false],
    ['buka kasir', 'buka  kasir!', true],
    ['buka kasir', 'buka stok', false],
  ])('samaPerintah(%s, %s) = %s', (a, b, r) => expect(samaPerintah(a, b)).toBe(r));
});

describe('summary', () => {
  it('percentiles of [100,200,300,400] are 200 and 400; none without values', () => {
    expect([persentil(50, [400, 100, 300, 200]), persentil(90, [100, 200, 300, 400])]).toEqual([200, 400]);
    expect(persentil(50, [])).toBeNull();
  });

  it('counts per kind and mode, errors by code, latency without the errors', () => {
    const h = [
      nilaiPercobaan(butir('a1'), { transkrip: 'seratus lima puluh ribu', ms: 100, mode: 'daring' }),
      nilaiPercobaan(butir('a2'), { transkrip: 'dua belas', ms: 200, mode: 'daring' }),
      nilaiPercobaan(butir('p1'), { transkrip: 'buka kasir', ms: 300, mode: 'luring' }),
      nilaiPercobaan(butir('p2'), { transkrip: '', ms: 9000, mode: 'luring', galat: 'tanpa-hasil' }),
      nilaiPercobaan(butir('p3'), { transkrip: '', ms: 9000, mode: 'luring', galat: 'tanpa-hasil' }),
    ];
    const r = ringkas(h);
    expect(r.jenis.angka).toEqual({ total: 2, cocok: 1, akurasi: 0.5 });
    expect(r.jenis.perintah).toEqual({ total: 3, cocok: 1, akurasi: 1 / 3 });
    expect(r.jenis.produk).toEqual({ total: 0, cocok: 0, akurasi: null });
    expect(r.mode).toEqual({ daring: { total: 2, cocok: 1, akurasi: 0.5 }, luring: { total: 3, cocok: 1, akurasi: 1 / 3 } });
    expect(r.galat).toEqual({ 'tanpa-hasil': 2 });
    expect(r.latensi).toEqual({ p50: 200, p90: 300 });
    expect(ringkas([]).latensi).toEqual({ p50: null, p90: null });
  });

  it('a second attempt of an item replaces the first', () => {
    const a = nilaiPercobaan(butir('a2'), { transkrip: 'dua belas', ms: 1, mode: 'daring' });
    const b = nilaiPercobaan(butir('a2'), { transkrip: 'dua belas ribu lima ratus', ms: 2, mode: 'daring' });
    expect(catatPercobaan(catatPercobaan([], a), b)).toEqual([b]);
  });
});

describe('ringkasKemampuan', () => {
  it.each<[Partial<ProbePerangkat>, string, string, boolean]>([
    [{ tersedia: false }, 'tak-ada', 'Perangkat ini tidak bisa mengenali ucapan sama sekali.', false],
    [{ localeDidukung: ['en-US', 'ja-JP'] }, 'hanya-daring', 'Bahasa id-ID tidak ada di daftar dukungan perangkat; hanya jalur daring.', false],
    [{ localeDidukung: ['in_ID'], dukungLuring: false }, 'hanya-daring', 'Perangkat tidak mendukung pengenalan luring — tiap ucapan menuntut jaringan.', false],
    [{ localeTerpasang: ['id_ID'] }, 'luring-siap', 'Model luring id-ID sudah terpasang.', true],
    [{ localeTerpasang: ['in-ID'] }, 'luring-siap', 'Model luring id-ID sudah terpasang.', true],
    [{ localeTerpasang: ['en-US'] }, 'luring-bisa-diunduh', 'Perangkat mendukung luring tetapi model id-ID belum terpasang — perlu sekali unduh.', true],
  ])('%j → %s', (p, tingkat, alasan, boleh) => {
    expect(ringkasKemampuan(probe(p))).toEqual({ tingkat, alasan, bolehUjiLuring: boleh });
  });
});

describe('bacaProbe', () => {
  class SR {}
  it.each<[unknown, Partial<ProbePerangkat>]>([
    [{}, { tersedia: false, dukungLuring: false }],
    [{ webkitSpeechRecognition: SR }, { tersedia: true, dukungLuring: false }],
    [{ SpeechRecognition: Object.assign(class {}, { available: async () => 'downloadable' }) }, { tersedia: true, dukungLuring: true, localeTerpasang: [] }],
    [{ SpeechRecognition: Object.assign(class {}, { available: async () => 'available' }) }, { dukungLuring: true, localeTerpasang: ['id-ID'] }],
    [{ SpeechRecognition: Object.assign(class {}, { available: async () => 'unavailable' }) }, { dukungLuring: false }],
    [{ SpeechRecognition: Object.assign(class {}, { available: async () => { throw new Error('x'); } }) }, { tersedia: true, dukungLuring: false }],
  ])('%#', async (g, harap) => {
    expect(await bacaProbe(g)).toMatchObject(harap);
  });
});
