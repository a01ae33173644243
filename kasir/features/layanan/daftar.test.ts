import { describe, expect, it } from 'vitest';
import { barisKatalog, kolomKatalog, susunKatalog, type Ubin } from './katalog';
import { gabungHalamanOrder, halamanBerikut } from './order';
import { presetDari } from './jenis';

const ubin = (id: string, perluJadwal = false): Ubin => ({ preset: presetDari({ id, jenis: 'JASA', nama: id, hargajual: 1000, perluJadwal }) });

describe('catalogue rows', () => {
  it.each([
    [0, 1],
    [150, 1],
    [333, 1],
    [334, 2],
    [900, 5],
    [1200, 7],
  ])('a list %i px wide holds %i tiles a row', (lebar, k) => expect(kolomKatalog(lebar)).toBe(k));

  it('puts each section under its title, its tiles a row of columns, the last row short', () => {
    const b = barisKatalog([ubin('ac', true)], ['a', 'b', 'c', 'd', 'e'].map((x) => ubin(x)), 2, false);
    expect(b.map((r) => (r.t === 'judul' ? r.judul : r.ubin.map((u) => u.preset.id).join(',')))).toEqual([
      'Jasa Berjadwal (Order)',
      'ac',
      'Layanan Langsung',
      'a,b',
      'c,d',
      'e',
    ]);
    // Keys stay unique across sections: a windowed list recycles rows by them.
    expect(new Set(b.map((r) => r.kunci)).size).toBe(b.length);
    expect(b.filter((r) => r.t === 'judul').map((r) => r.t === 'judul' && r.pertama)).toEqual([true, false]);
  });

  it('names the direct services plainly when nothing is scheduled, and says so while charging an order', () => {
    const polos = barisKatalog([], [ubin('a')], 3, false);
    expect(polos[0]).toMatchObject({ t: 'judul', judul: 'Preset Layanan', keterangan: null });
    const tagih = barisKatalog([ubin('ac', true)], [], 3, true);
    expect(tagih[0]).toMatchObject({ judul: 'Jasa Berjadwal (Order)', keterangan: 'Sedang menagih order — ketuk kartu untuk menambah item tanpa jadwal.' });
    expect(barisKatalog([], [], 3, false)).toEqual([]);
  });

  it('keeps two thousand presets in rows, not tiles', () => {
    const semua = Array.from({ length: 2001 }, (_, i) => ubin(`j${i}`));
    const b = barisKatalog([], semua, 5, false);
    expect(b).toHaveLength(1 + 401);
    expect(b.flatMap((r) => (r.t === 'ubin' ? r.ubin : []))).toHaveLength(2001);
  });
});

describe('catalogue search', () => {
  const katalog = [
    presetDari({ id: 'ac', jenis: 'JASA', nama: 'Servis AC', hargajual: 150000, perluJadwal: true }),
    presetDari({ id: 'fc', jenis: 'JASA', nama: 'Fotokopi A4', hargajual: 500 }),
    presetDari({ id: 'tf', jenis: 'TRANSFER', nama: 'Transfer BCA', fee: 5000 }),
    presetDari({ id: 'p10', jenis: 'PULSA', nama: 'Pulsa 10.000', nominalPokok: 10000, hargajual: 12000 }),
    presetDari({ id: 'p10i', jenis: 'PULSA', nama: 'Pulsa Indosat 10.000', nominalPokok: 10000, hargajual: 11500, provider: 'INDOSAT' }),
    presetDari({ id: 'p5', jenis: 'PULSA', nama: 'Pulsa 5.000', nominalPokok: 5000, hargajual: 7000 }),
    presetDari({ id: 'lama', jenis: 'JASA', nama: 'Laminating lama', hargajual: 3000, aktif: false }),
  ];
  const tampak = (cari: string, jenis = 'all') => {
    const { berjadwal, langsung } = susunKatalog(katalog, cari, jenis);
    return [berjadwal.map((u) => u.judul ?? u.preset.id), langsung.map((u) => (u.judul ? `${u.judul} ${u.harga}` : u.preset.id))];
  };

  it.each([
    ['', 'all', [['ac'], ['fc', 'Pulsa 5.000 7000', 'Pulsa 10.000 11500', 'tf']]],
    ['  FOTO ', 'all', [[], ['fc']]],
    ['indosat', 'all', [[], ['Pulsa 10.000 11500']]],
    ['pulsa', 'PULSA', [[], ['Pulsa 5.000 7000', 'Pulsa 10.000 11500']]],
    ['', 'TRANSFER', [[], ['tf']]],
    ['lami', 'all', [[], []]],
    ['servis', 'JASA', [['ac'], []]],
  ])('"%s" of kind %s shows %j', (cari, jenis, hasil) => expect(tampak(cari, jenis)).toEqual(hasil));

  it('hands out the same tile for a preset while it shows the same, so a kept tile is not built again', () => {
    const awal = susunKatalog(katalog, '', 'all');
    susunKatalog(katalog, 'fotokopi', 'all');
    const lagi = susunKatalog(katalog, '', 'all');
    expect(lagi.berjadwal[0]).toBe(awal.berjadwal[0]);
    lagi.langsung.forEach((u, i) => expect(u).toBe(awal.langsung[i]));
    // Narrowed to the generic credit alone, the nominal's lowest price is its own: that tile is drawn anew.
    const umum = susunKatalog(katalog, 'pulsa 10', 'all').langsung;
    expect(umum.map((u) => [u.judul, u.harga])).toEqual([['Pulsa 10.000', 12000]]);
    expect(umum[0]).not.toBe(awal.langsung[2]);
    // A refetched catalogue brings new preset objects: a renamed preset is found by its new name.
    const baru = katalog.map((p) => (p.id === 'fc' ? { ...p, nama: 'Cetak Foto' } : { ...p }));
    expect(susunKatalog(baru, 'fotokopi', 'all').langsung).toEqual([]);
    expect(susunKatalog(baru, 'cetak', 'all').langsung.map((u) => u.preset.id)).toEqual(['fc']);
  });
});

describe('order list pages', () => {
  it.each([
    [{ page: 1, totalPages: 250 }, 2],
    [{ page: 249, totalPages: 250 }, 250],
    [{ page: 250, totalPages: 250 }, undefined],
    [{ page: 1, totalPages: 1 }, undefined],
    [{ page: 1 }, undefined],
    [{}, undefined],
    [null, undefined],
  ])('after %j comes %s', (h, next) => expect(halamanBerikut(h as never)).toBe(next));

  it('joins the pages in order, an order shifted onto the next page shown once', () => {
    const o = (id: string) => ({ id });
    const rows = gabungHalamanOrder([{ orders: [o('1'), o('2')] }, { orders: [o('2'), o('3')] }, {}]);
    expect(rows.map((r) => r.id)).toEqual(['1', '2', '3']);
  });
});
