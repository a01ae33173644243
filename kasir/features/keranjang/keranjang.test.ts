import { beforeEach, describe, expect, it } from 'vitest';
import { tanggalLokal } from '@/lib/format';
import { totalBaris } from '@/lib/qty';
import {
  biayaRacikKeranjang,
  cartUsesDiscount,
  clearCartDiscounts,
  hitungKeranjang,
  klaimDiskonLoyalitas,
  pajakPresets,
  tipeHargaKetikan,
  type KeadaanTotal,
} from './hitung';
import type { CartItem, Resep } from './jenis';
import { useCartStore, type TawaranBarang } from './useCartStore';

function baris(p: Partial<CartItem> & { kode: string }): CartItem {
  return {
    nama: p.kode,
    harga: 0,
    hargabeli: 0,
    skala: 1,
    qty: 1,
    maxQty: 1_000_000,
    satuan: 'pcs',
    unitName: null,
    unitQtyDasar: 1,
    priceType: 'UMUM',
    diskonPersen: 0,
    diskonNominal: 0,
    hargaAsli: p.harga ?? 0,
    avatar: '',
    catatan: '',
    ...p,
  };
}

function keadaan(items: CartItem[], o: Partial<KeadaanTotal> = {}): KeadaanTotal {
  return { items, globalDiskonPersen: 0, globalDiskonNominal: 0, pajakPersen: 0, paymentAmount: 0, resep: null, ...o };
}

describe('cart totals', () => {
  it.each<[string, CartItem[], Partial<KeadaanTotal>, { subtotal: number; totalDiskon: number; totalPajak: number; grandTotal: number }]>([
    ['10 % of 12,345 rounds its half upwards', [baris({ kode: 'A', harga: 12345, diskonPersen: 10 })], {},
      { subtotal: 11110, totalDiskon: 0, totalPajak: 0, grandTotal: 11110 }],
    ['11 % tax of 150 is 17, not 16', [baris({ kode: 'A', harga: 150 })], { pajakPersen: 11 },
      { subtotal: 150, totalDiskon: 0, totalPajak: 17, grandTotal: 167 }],
    [
      'scale 1000: 1.5 kg at 16,000 less 500 a kilo, and 1.5 kg at 1,001 (1,501.5 away from zero)',
      [
        baris({ kode: 'G', harga: 16000, skala: 1000, qty: 1500, diskonNominal: 500 }),
        baris({ kode: 'H', harga: 1001, skala: 1000, qty: 1500 }),
      ],
      {},
      { subtotal: 24000 - 750 + 1502, totalDiskon: 0, totalPajak: 0, grandTotal: 24752 },
    ],
    [
      'scale 1000 with a percent: 0.125 kg at 9,999 (1,249.875 → 1,250) less 12.5 % (156.25 → 156)',
      [baris({ kode: 'G', harga: 9999, skala: 1000, qty: 125, diskonPersen: 12.5 })],
      {},
      { subtotal: 1094, totalDiskon: 0, totalPajak: 0, grandTotal: 1094 },
    ],
    ['a bill percent of 12.5 on 10,001 is 1,250', [baris({ kode: 'A', harga: 10001 })], { globalDiskonPersen: 12.5 },
      { subtotal: 10001, totalDiskon: 1250, totalPajak: 0, grandTotal: 8751 }],
    ['a bill percent with two decimals, 12.35 % of 10,001 (1,235.12)', [baris({ kode: 'A', harga: 10001 })], { globalDiskonPersen: 12.35 },
      { subtotal: 10001, totalDiskon: 1235, totalPajak: 0, grandTotal: 8766 }],
    ['a bill percent whose half goes up: 0.05 % of 10,000 is 5', [baris({ kode: 'A', harga: 10000 })], { globalDiskonPersen: 0.05 },
      { subtotal: 10000, totalDiskon: 5, totalPajak: 0, grandTotal: 9995 }],
    ['a rupiah bill discount above the subtotal stops at it', [baris({ kode: 'A', harga: 10000 })], { globalDiskonNominal: 15000 },
      { subtotal: 10000, totalDiskon: 10000, totalPajak: 0, grandTotal: 0 }],
    ['a negative rupiah bill discount counts as none', [baris({ kode: 'A', harga: 10000 })], { globalDiskonNominal: -5 },
      { subtotal: 10000, totalDiskon: 0, totalPajak: 0, grandTotal: 10000 }],
    ['a rupiah bill discount that is no number counts as none', [baris({ kode: 'A', harga: 10000 })], { globalDiskonNominal: Number.NaN },
      { subtotal: 10000, totalDiskon: 0, totalPajak: 0, grandTotal: 10000 }],
    ['the percent wins over the rupiah amount', [baris({ kode: 'A', harga: 10000 })], { globalDiskonPersen: 10, globalDiskonNominal: 3000 },
      { subtotal: 10000, totalDiskon: 1000, totalPajak: 0, grandTotal: 9000 }],
    ['tax 11 % after a 10 % discount', [baris({ kode: 'A', harga: 100000 })], { globalDiskonPersen: 10, pajakPersen: 11 },
      { subtotal: 100000, totalDiskon: 10000, totalPajak: 9900, grandTotal: 99900 }],
    [
      'tax on a subtotal after a rounded discount: 12,345 less 10 % (1,235) with 11 % of 11,110 (1,222.1)',
      [baris({ kode: 'A', harga: 12345 })],
      { globalDiskonPersen: 10, pajakPersen: 11 },
      { subtotal: 12345, totalDiskon: 1235, totalPajak: 1222, grandTotal: 12332 },
    ],
    [
      'a linked option adds its price per unit, at the line quantity',
      [
        baris({
          kode: 'K',
          harga: 18000,
          qty: 2,
          opsi: [
            { itemId: 'x', grupId: 'g', grupNama: 'Topping', nama: 'Keju', qty: 1, kodeBarang: 'KJ', namaBarang: 'Keju', harga: 5000, hargabeli: 2000 },
            { itemId: 'y', grupId: 'h', grupNama: 'Gula', nama: 'Sedikit', qty: 1, kodeBarang: null, namaBarang: null, harga: 0, hargabeli: 0 },
          ],
          opsiKey: 'x,y',
        }),
      ],
      {},
      { subtotal: 46000, totalDiskon: 0, totalPajak: 0, grandTotal: 46000 },
    ],
  ])('%s', (_nama, items, o, want) => {
    const t = hitungKeranjang(keadaan(items, o));
    expect({ subtotal: t.subtotal, totalDiskon: t.totalDiskon, totalPajak: t.totalPajak, grandTotal: t.grandTotal }).toEqual(want);
  });

  it('change, line count and quantity in thousandths', () => {
    const t = hitungKeranjang(
      keadaan(
        [
          baris({ kode: 'A', harga: 1000, skala: 1000, qty: 100 }),
          baris({ kode: 'B', harga: 1000, skala: 1000, qty: 200 }),
          baris({ kode: 'C', harga: 1000, qty: 2 }),
        ],
        { paymentAmount: 5000 },
      ),
    );
    expect(t).toMatchObject({ subtotal: 2300, kembalian: 2700, totalItems: 3, totalQty: 2.3 });
    expect(hitungKeranjang(keadaan([baris({ kode: 'A', harga: 9000 })], { paymentAmount: 5000 })).kembalian).toBe(0);
  });
});

describe('compounding fee', () => {
  const racikan = [
    { nama: 'Puyer batuk', biaya: 5000, komponen: [{ kode: 'A', qty: 10 }, { kode: 'B', qty: 5 }] },
    { nama: 'Salep', biaya: 3000, komponen: [{ kode: 'C', qty: 1 }] },
    { nama: 'Kosong', biaya: 9999, komponen: [] },
  ];
  it.each<[string, { kode: string; qty: number; unitQtyDasar: number }[], number]>([
    ['both components in exactly the prescribed quantities', [{ kode: 'A', qty: 10, unitQtyDasar: 1 }, { kode: 'B', qty: 5, unitQtyDasar: 1 }], 5000],
    ['one unit more of one of them drops the fee', [{ kode: 'A', qty: 10, unitQtyDasar: 1 }, { kode: 'B', qty: 6, unitQtyDasar: 1 }], 0],
    ['one component missing', [{ kode: 'A', qty: 10, unitQtyDasar: 1 }], 0],
    ['a strip of ten counts as ten, and two lines of one product add up', [
      { kode: 'A', qty: 1, unitQtyDasar: 10 },
      { kode: 'B', qty: 2, unitQtyDasar: 1 },
      { kode: 'B', qty: 3, unitQtyDasar: 1 },
      { kode: 'C', qty: 1, unitQtyDasar: 1 },
    ], 8000],
  ])('%s', (_n, lines, want) => {
    expect(biayaRacikKeranjang(racikan, lines)).toBe(want);
  });

  it('joins the grand total only with a prescription', () => {
    const resep: Resep = { noResep: 'R1', tipe: 'DOKTER', pasienNama: 'Ani', dokterNama: null, tglResep: null, status: 'BARU', items: [], racikan };
    const items = [baris({ kode: 'C', harga: 20000 })];
    expect(hitungKeranjang(keadaan(items, { resep })).grandTotal).toBe(23000);
    expect(hitungKeranjang(keadaan(items)).grandTotal).toBe(20000);
  });
});

describe('discount rules', () => {
  it.each<[string, Parameters<typeof cartUsesDiscount>[0], boolean]>([
    ['nothing', { items: [{ diskonPersen: 0, diskonNominal: 0 }], globalDiskonPersen: 0, globalDiskonNominal: 0 }, false],
    ['a line percent', { items: [{ diskonPersen: 5, diskonNominal: 0 }], globalDiskonPersen: 0, globalDiskonNominal: 0 }, true],
    ['a line rupiah amount', { items: [{ diskonPersen: 0, diskonNominal: 1 }], globalDiskonPersen: 0, globalDiskonNominal: 0 }, true],
    ['a bill rupiah amount', { items: [], globalDiskonPersen: 0, globalDiskonNominal: 500 }, true],
    ['junk counts as none', { items: [{ diskonPersen: Number.NaN, diskonNominal: -3 }], globalDiskonPersen: Infinity, globalDiskonNominal: 0 }, false],
  ])('cartUsesDiscount: %s', (_n, s, want) => expect(cartUsesDiscount(s)).toBe(want));

  it('clearCartDiscounts zeroes bill and line discounts and keeps untouched lines as they were', () => {
    const a = baris({ kode: 'A', diskonPersen: 10 });
    const b = baris({ kode: 'B' });
    const s = clearCartDiscounts({ items: [a, b], globalDiskonPersen: 5, globalDiskonNominal: 100, note: 'x' });
    expect(s.items[0]).toMatchObject({ diskonPersen: 0, diskonNominal: 0 });
    expect(s.items[1]).toBe(b);
    expect(s).toMatchObject({ globalDiskonPersen: 0, globalDiskonNominal: 0, note: 'x' });
    expect(cartUsesDiscount(s)).toBe(false);
  });

  it.each<[number | null | undefined, number[]]>([
    [null, [0, 10, 11, 12]],
    [undefined, [0, 10, 11, 12]],
    [0, []],
    [-1, []],
    [Number.NaN, []],
    [11, [0, 11]],
    [2.5, [0, 2.5]],
  ])('pajakPresets(%s)', (p, want) => expect(pajakPresets(p)).toEqual(want));

  it.each<[number | null, number, 'LOYALITAS' | null]>([
    [10, 10, 'LOYALITAS'],
    [10, 12, null],
    [null, 10, null],
    [0, 0, null],
  ])('klaimDiskonLoyalitas(%s, %s)', (a, b, want) => expect(klaimDiskonLoyalitas(a, b)).toBe(want));
});

describe('useCartStore', () => {
  const s = () => useCartStore.getState();
  const tawar = (o: Partial<TawaranBarang> = {}): TawaranBarang => ({
    kode: 'B1', nama: 'Kopi', harga: 18000, hargabeli: 9000, sisa: 3, skalaQty: 1, satuan: 'gelas', avatar: null, ...o,
  });
  beforeEach(() => s().clearCart());

  it('adds one step, raises an existing line, and stops at the limit', () => {
    expect(s().addItem(tawar())).toBe(true);
    expect(s().addItem(tawar())).toBe(true);
    expect(s().items).toHaveLength(1);
    expect(s().items[0]).toMatchObject({ qty: 2, maxQty: 3, satuan: 'gelas', priceType: 'UMUM', hargaAsli: 18000, unitName: null, unitQtyDasar: 1 });
    s().addItem(tawar());
    expect(s().addItem(tawar())).toBe(false);
    expect(s().items[0]!.qty).toBe(3);
    s().updateQty(s().items[0]!, 10);
    expect(s().items[0]!.qty).toBe(3);
    s().updateQty({ kode: 'B1' }, 0);
    expect(s().items).toEqual([]);
  });

  it('keeps a line per sales unit and per option choice', () => {
    const keju = { itemId: 'k', grupId: 'g', grupNama: 'Topping', nama: 'Keju', qty: 1, kodeBarang: null, namaBarang: null, harga: 0, hargabeli: 0 };
    s().addItem(tawar());
    s().addItem(tawar({ unitName: 'dus', unitQtyDasar: 12, harga: 200000, satuan: 'dus', sisa: 1 }));
    s().addItem(tawar({ opsi: [keju] }));
    s().addItem(tawar({ opsi: [{ ...keju }] }));
    expect(s().items.map((l) => [l.unitName, l.opsiKey ?? null, l.qty])).toEqual([
      [null, null, 1],
      ['dus', null, 1],
      [null, 'k', 2],
    ]);
    expect('opsiKey' in s().items[0]!).toBe(false);
  });

  it('a weighed line starts at one step, or at what is left when that is less', () => {
    s().addItem(tawar({ kode: 'G', skalaQty: 1000, sisa: 25500 }));
    s().addItem(tawar({ kode: 'H', skalaQty: 1000, sisa: 300 }));
    expect(s().items.map((l) => [l.skala, l.qty])).toEqual([[1000, 1000], [1000, 300]]);
    expect(s().totalQty()).toBe(1.3);
  });

  it.each([
    [18000, 'UMUM'],
    [17999, 'MANUAL'],
    [0, 'MANUAL'],
  ] as const)('a typed price of %i against the catalogue price of 18,000 is %s', (harga, tipe) => {
    expect(tipeHargaKetikan(harga, 18000)).toBe(tipe);
  });

  it('a price change keeps the general price, so "Umum" can be chosen again', () => {
    s().addItem(tawar());
    s().setItemPrice({ kode: 'B1' }, 15000, 'GROSIR');
    expect(s().items[0]).toMatchObject({ harga: 15000, priceType: 'GROSIR', hargaAsli: 18000 });
    s().setItemPrice({ kode: 'B1' }, 12500, 'MANUAL');
    expect(s().items[0]).toMatchObject({ harga: 12500, priceType: 'MANUAL', hargaAsli: 18000 });
    s().setItemPrice({ kode: 'B1' }, s().items[0]!.hargaAsli, 'UMUM');
    expect(s().items[0]).toMatchObject({ harga: 18000, priceType: 'UMUM' });
  });

  it('loyalty survives only the same customer, and clearDiscounts forgets it', () => {
    s().setCustomer('P1', 'Ani');
    s().terapkanDiskonLoyalitas(10);
    expect(s()).toMatchObject({ globalDiskonPersen: 10, globalDiskonNominal: 0, diskonLoyalitas: 10 });
    s().setCustomer('P1', 'Ani');
    expect(klaimDiskonLoyalitas(s().diskonLoyalitas, s().globalDiskonPersen)).toBe('LOYALITAS');
    s().setCustomer('P2', 'Budi');
    expect(s().diskonLoyalitas).toBeNull();
    expect(s().globalDiskonPersen).toBe(10);
    s().setCustomer('P1', 'Ani');
    s().terapkanDiskonLoyalitas(10);
    s().setGlobalDiskon(12, 0);
    expect(klaimDiskonLoyalitas(s().diskonLoyalitas, s().globalDiskonPersen)).toBeNull();
    s().clearDiscounts();
    expect(s()).toMatchObject({ globalDiskonPersen: 0, diskonLoyalitas: null });
  });

  it('notes and labels are cut, and clearCart starts over today in cash', () => {
    s().addItem(tawar());
    s().setItemCatatan({ kode: 'B1' }, 'x'.repeat(130));
    s().setMejaLabel('m'.repeat(50));
    s().setPaymentMethod('QRIS');
    expect(s().items[0]!.catatan).toHaveLength(120);
    expect(s().mejaLabel).toHaveLength(40);
    // The sale note stays within what the server takes (2,000 bytes), and a cut never leaves half an emoji.
    for (const [teks, panjang] of [
      ['é'.repeat(3000), 500],
      ['a'.repeat(499) + '😀' + 'b', 499],
      ['a'.repeat(498) + '😀', 500],
      ['catatan biasa', 13],
    ] as const) {
      s().setNote(teks);
      expect(s().note).toHaveLength(panjang);
      expect(new TextEncoder().encode(s().note).length).toBeLessThanOrEqual(2000);
      expect(s().note).not.toMatch(/[\uD800-\uDBFF]$/);
    }
    s().clearCart();
    expect(s()).toMatchObject({ items: [], paymentMethod: 'TUNAI', customerId: null, resep: null, jenisOrder: null, transactionDate: tanggalLokal() });
  });

  it('the totals read the lines as they are now', () => {
    s().addItem(tawar({ sisa: 10 }));
    s().addItem(tawar({ sisa: 10 }));
    s().setItemDiscount({ kode: 'B1' }, 0, 1000);
    s().setPajak(10);
    s().setPaymentAmount(50000);
    expect([s().subtotal(), s().totalPajak(), s().grandTotal(), s().kembalian(), s().totalItems()]).toEqual([34000, 3400, 37400, 12600, 1]);
    expect(s().subtotal()).toBe(totalBaris(18000, 2, 1) - 2000);
  });
});

describe('the cart and the session', () => {
  it('empties on a store switch and on sign-out', async () => {
    const { jalankanLangkahTerdaftar } = await import('@/lib/auth/reset');
    const { useAuthStore } = await import('@/lib/auth');
    const s = () => useCartStore.getState();
    s().addItem({ kode: 'A', nama: 'A', harga: 1, hargabeli: 0, sisa: 5, skalaQty: 1 });
    await jalankanLangkahTerdaftar('kosongkanKeranjang');
    expect(s().items).toEqual([]);
    useAuthStore.setState({ isAuthenticated: true });
    s().addItem({ kode: 'A', nama: 'A', harga: 1, hargabeli: 0, sisa: 5, skalaQty: 1 });
    useAuthStore.setState({ storeName: 'lain' });
    expect(s().items).toHaveLength(1);
    useAuthStore.setState({ isAuthenticated: false });
    expect(s().items).toEqual([]);
  });
});
