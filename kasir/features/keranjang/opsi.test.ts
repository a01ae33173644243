import { describe, expect, it } from 'vitest';
import { kaliHarga, parseQty, toWire } from '@/lib/qty';
import { hitungKeranjang } from './hitung';
import type { CartItem } from './jenis';
import { uraikanKeranjang } from './lipat';
import {
  grupUntukMenu,
  kunciPilihan,
  parseOpsiKatalog,
  periksaPilihan,
  susunCatatanPilihan,
  tambahanPerUnit,
  type GrupOpsi,
  type OpsiTerpilih,
} from './opsi';

const pilih = (itemId: string, o: Partial<OpsiTerpilih> = {}): OpsiTerpilih => ({
  itemId,
  grupId: 'g',
  grupNama: 'Level',
  nama: itemId,
  qty: 1,
  kodeBarang: null,
  namaBarang: null,
  harga: 0,
  hargabeli: 0,
  ...o,
});

function baris(p: Partial<CartItem> & { kode: string }): CartItem {
  return {
    nama: 'Mie Ayam',
    harga: 15000,
    hargabeli: 7000,
    skala: 1,
    qty: 1,
    maxQty: 100,
    satuan: 'porsi',
    unitName: null,
    unitQtyDasar: 1,
    priceType: 'UMUM',
    diskonPersen: 0,
    diskonNominal: 0,
    hargaAsli: p.harga ?? 15000,
    avatar: '',
    catatan: '',
    ...p,
  };
}

describe('parseOpsiKatalog', () => {
  it('keeps what is well formed and drops the rest', () => {
    const k = parseOpsiKatalog(
      JSON.stringify({
        grup: [
          {
            id: 'lvl',
            nama: 'Level',
            tipe: 'SATU',
            wajib: true,
            items: [{ id: 'p', nama: 'Pedas' }, { id: '', nama: 'tanpa id' }, { id: 'x' }],
          },
          {
            id: 'top',
            nama: 'Topping',
            tipe: 'BANYAK',
            wajib: 'ya',
            maks: 2.9,
            items: [
              { id: 'k', nama: 'Keju', kodeBarang: 'KJ', harga: 5000, hargabeli: 'mahal' },
              { id: 't', nama: 'Telur', kodeBarang: 'TL', namaBarang: 'Telur Ceplok', harga: 4000, hargabeli: 2000 },
              { id: 's', nama: 'Saus', kodeBarang: '', harga: 999 },
            ],
          },
          { id: 'kosong', nama: 'Kosong', items: [{ id: 1, nama: 'angka' }] },
          { id: 'nol', nama: 'Maks nol', tipe: 'banyak', maks: 0, items: [{ id: 'a', nama: 'A' }] },
          'bukan objek',
        ],
        tempel: { M1: ['lvl', 'top', 7, 'hilang'], M2: 'lvl' },
      }),
    );
    expect(k.grup.map((g) => [g.id, g.tipe, g.wajib, g.maks, g.items.length])).toEqual([
      ['lvl', 'SATU', true, 1, 1],
      ['top', 'BANYAK', false, 2, 3],
      ['nol', 'SATU', false, 1, 1],
    ]);
    expect(k.grup[1]!.items).toEqual([
      { id: 'k', nama: 'Keju', kodeBarang: 'KJ', namaBarang: 'Keju', harga: 5000, hargabeli: 0 },
      { id: 't', nama: 'Telur', kodeBarang: 'TL', namaBarang: 'Telur Ceplok', harga: 4000, hargabeli: 2000 },
      { id: 's', nama: 'Saus', kodeBarang: null, namaBarang: null, harga: 0, hargabeli: 0 },
    ]);
    expect(k.tempel).toEqual({ M1: ['lvl', 'top', 'hilang'] });
    expect(grupUntukMenu(k, 'M1').map((g) => g.id)).toEqual(['lvl', 'top']);
    expect(grupUntukMenu(k, 'M9')).toEqual([]);
  });

  it.each<[unknown]>([['bukan json'], [null], [[1, 2]], [42], ['"teks"']])('%s gives the empty catalogue', (v) => {
    expect(parseOpsiKatalog(v)).toEqual({ grup: [], tempel: {} });
  });
});

describe('choices', () => {
  it.each<[OpsiTerpilih[], string]>([
    [[], ''],
    [[pilih('b', { qty: 2 }), pilih('a')], 'a,bx2'],
    [[pilih('a'), pilih('b', { qty: 2 })], 'a,bx2'],
    [[pilih('B'), pilih('a'), pilih('10'), pilih('9')], '10,9,B,a'],
  ])('kunciPilihan %#', (p, want) => expect(kunciPilihan(p)).toBe(want));

  it('tambahanPerUnit counts linked choices only', () => {
    expect(tambahanPerUnit([pilih('k', { kodeBarang: 'KJ', harga: 5000, qty: 2 }), pilih('s', { harga: 999 })])).toBe(10000);
    expect(tambahanPerUnit(undefined)).toBe(0);
  });

  const grup: GrupOpsi[] = [
    { id: 'lvl', nama: 'Level Pedas', tipe: 'SATU', wajib: true, maks: 1, items: [] },
    { id: 'top', nama: 'Topping', tipe: 'BANYAK', wajib: false, maks: 2, items: [] },
  ];
  it.each<[string, OpsiTerpilih[], string | null]>([
    ['a required group left empty', [], 'Mie: pilih level pedas dulu.'],
    ['two choices in a one-choice group', [pilih('a', { grupId: 'lvl' }), pilih('b', { grupId: 'lvl' })], 'Mie: Level Pedas hanya boleh satu pilihan.'],
    ['three in a group of two', [pilih('a', { grupId: 'lvl' }), pilih('k', { grupId: 'top', qty: 2 }), pilih('t', { grupId: 'top' })], 'Mie: Topping maksimal 2 pilihan.'],
    ['a valid choice', [pilih('a', { grupId: 'lvl' }), pilih('k', { grupId: 'top', qty: 2 })], null],
  ])('periksaPilihan: %s', (_n, p, want) => expect(periksaPilihan('Mie', grup, p)).toBe(want));

  it('susunCatatanPilihan names unlinked groups and marks linked choices', () => {
    expect(
      susunCatatanPilihan([
        pilih('p', { nama: 'Pedas' }),
        pilih('k', { grupId: 'top', grupNama: 'Topping', nama: 'Keju', kodeBarang: 'KJ', harga: 5000, qty: 2 }),
        pilih('s', { grupId: 'sus', grupNama: 'Saus', nama: 'Tomat' }),
        pilih('m', { grupId: 'sus', grupNama: 'Saus', nama: 'Mayo' }),
        pilih('t', { grupId: 'top', grupNama: 'Topping', nama: 'Sosis' }),
      ]),
    ).toBe('Level: Pedas · +Keju ×2, Sosis · Saus: Tomat, Mayo');
  });
});

describe('uraikanKeranjang', () => {
  const pedas = pilih('p', { nama: 'Pedas' });
  const sedang = pilih('s', { nama: 'Sedang' });

  it('leaves lines without options as they are', () => {
    const lines = [baris({ kode: 'A', catatan: '  tetap  ' })];
    expect(uraikanKeranjang(lines)).toEqual({ ok: true, baris: lines });
  });

  it('folds one product chosen two ways into one line with a counted note', () => {
    const r = uraikanKeranjang([
      baris({ kode: 'M', qty: 1, opsi: [pedas], opsiKey: 'p' }),
      baris({ kode: 'M', qty: 2, opsi: [sedang], opsiKey: 's' }),
      baris({ kode: 'M', qty: 1, catatan: ' tanpa sayur ' }),
    ]);
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    expect(r.baris).toHaveLength(1);
    expect(r.baris[0]).toMatchObject({ kode: 'M', qty: 4, opsiKey: 'p' });
    expect(r.baris[0]!.catatan).toBe('1× Level: Pedas | 2× Level: Sedang | 1× tanpa sayur');
    expect('opsi' in r.baris[0]!).toBe(false);
  });

  it('counts fractions with a decimal comma and never counts a note twice', () => {
    const r = uraikanKeranjang([
      baris({ kode: 'K', skala: 1000, qty: 1500, opsi: [pedas], opsiKey: 'p' }),
      baris({ kode: 'K', skala: 1000, qty: 500 }),
      baris({ kode: 'K', skala: 1000, qty: 250, opsi: [sedang], opsiKey: 's' }),
    ]);
    expect(r.ok && r.baris[0]!.catatan).toBe('1,5× Level: Pedas | 0,5× polos | 0,25× Level: Sedang');
    expect(r.ok && r.baris[0]!.qty).toBe(2250);
  });

  it('refuses to fold lines of one product at different prices or discounts', () => {
    for (const beda of [{ harga: 14000 }, { diskonPersen: 5 }, { diskonNominal: 100 }])
      expect(
        uraikanKeranjang([baris({ kode: 'M', opsi: [pedas], opsiKey: 'p' }), baris({ kode: 'M', opsi: [sedang], opsiKey: 's', ...beda })]),
      ).toEqual({ ok: false, pesan: 'Mie Ayam: baris dengan pilihan berbeda harus berdiskon & berharga sama agar bisa digabung di nota.' });
  });

  it('cuts a long note to 120 characters with an ellipsis', () => {
    const r = uraikanKeranjang([baris({ kode: 'M', opsi: [pedas], opsiKey: 'p', catatan: 'x'.repeat(200) })]);
    const c = r.ok ? r.baris[0]!.catatan : '';
    expect(c).toHaveLength(120);
    expect(c.endsWith('x…')).toBe(true);
    expect(c.startsWith('Level: Pedas · xxx')).toBe(true);
  });

  const keju = pilih('k', { grupId: 'top', grupNama: 'Topping', nama: 'Keju', kodeBarang: 'KJ', namaBarang: 'Keju Slice', harga: 5000, hargabeli: 2000 });

  it('a linked choice becomes a line of its own product at its price', () => {
    const r = uraikanKeranjang([baris({ kode: 'M', qty: 2, opsi: [keju], opsiKey: 'k' })]);
    expect(r.ok && r.baris[1]).toMatchObject({ kode: 'KJ', nama: 'Keju Slice', harga: 5000, hargaAsli: 5000, hargabeli: 2000, qty: 2, skala: 1, unitName: null, satuan: 'pcs' });
  });

  it('a linked choice raises a line of that product when the money stays the same', () => {
    const r = uraikanKeranjang([baris({ kode: 'M', qty: 2, opsi: [keju], opsiKey: 'k' }), baris({ kode: 'KJ', nama: 'Keju Slice', harga: 5000 })]);
    expect(r.ok && r.baris.map((l) => [l.kode, l.qty])).toEqual([['M', 2], ['KJ', 3]]);
  });

  it('but not a line sold at another price or with a discount', () => {
    for (const lain of [{ harga: 6000 }, { harga: 5000, diskonNominal: 500 }]) {
      const r = uraikanKeranjang([baris({ kode: 'M', qty: 2, opsi: [keju], opsiKey: 'k' }), baris({ kode: 'KJ', nama: 'Keju Slice', ...lain })]);
      expect(r.ok && r.baris.map((l) => [l.kode, l.qty, l.harga])).toEqual([['M', 2, 15000], ['KJ', 1, lain.harga], ['KJ', 2, 5000]]);
    }
  });

  it('two choices linking one product at different prices stay apart', () => {
    const besar = { ...keju, itemId: 'kb', nama: 'Keju besar', harga: 8000 };
    const r = uraikanKeranjang([baris({ kode: 'M', opsi: [keju], opsiKey: 'k' }), baris({ kode: 'M', opsi: [besar], opsiKey: 'kb' })]);
    expect(r.ok && r.baris.slice(1).map((l) => [l.kode, l.qty, l.harga])).toEqual([['KJ', 1, 5000], ['KJ', 1, 8000]]);
  });

  // The sale sent must add up to what the cart charged.
  const gross = (lines: CartItem[]) => lines.reduce((a, l) => a + Number(kaliHarga(l.harga, parseQty(toWire(l.qty, l.skala), 1000), 1000)), 0);

  it.each<[string, CartItem[]]>([
    ['1.5 kg with a linked 5,000 choice (7,500, never 2 × 5,000)', [baris({ kode: 'G', harga: 16000, skala: 1000, qty: 1500, opsi: [keju], opsiKey: 'k' })]],
    ['0.25 kg and 1.5 kg with the same linked choice', [
      baris({ kode: 'G', harga: 16000, skala: 1000, qty: 250, opsi: [keju], opsiKey: 'k' }),
      baris({ kode: 'H', harga: 9000, skala: 1000, qty: 1500, opsi: [keju], opsiKey: 'k' }),
    ]],
    ['a weighed extra beside a whole line of the linked product', [
      baris({ kode: 'G', harga: 16000, skala: 1000, qty: 1500, opsi: [keju], opsiKey: 'k' }),
      baris({ kode: 'KJ', nama: 'Keju Slice', harga: 5000, qty: 1 }),
    ]],
    ['whole lines, a choice taken twice', [baris({ kode: 'M', qty: 3, opsi: [{ ...keju, qty: 2 }], opsiKey: 'kx2' })]],
  ])('folded lines charge what the cart charged: %s', (_n, lines) => {
    const r = uraikanKeranjang(lines);
    if (!r.ok) throw new Error(r.pesan);
    expect(gross(r.baris)).toBe(hitungKeranjang({ items: lines, globalDiskonPersen: 0, globalDiskonNominal: 0, pajakPersen: 0, paymentAmount: 0, resep: null }).subtotal);
  });

  it('the extra of 1.5 kg travels as 1.5 of the linked product', () => {
    const r = uraikanKeranjang([baris({ kode: 'G', harga: 16000, skala: 1000, qty: 1500, opsi: [keju], opsiKey: 'k' })]);
    const extra = r.ok ? r.baris[1]! : null;
    expect(extra && [extra.kode, toWire(extra.qty, extra.skala)]).toEqual(['KJ', '1.5']);
  });
});
