import { beforeEach, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import {
  deriveTransactionTotals,
  periksaBatasUang,
  pesanBarisTerlaluBesar,
  PESAN_BAYAR_TERLALU_BESAR,
  PESAN_TOTAL_TERLALU_BESAR,
  totalDariWire,
  UANG_MAKS,
} from '@/lib/qty';
import { uraikanKeranjang } from '@/features/keranjang/lipat';
import { useCartStore } from '@/features/keranjang/useCartStore';
import type { Resep } from '@/features/keranjang/jenis';
import {
  barisStrukDari,
  parseStoreQris,
  quickAmounts,
  susunCheckoutPayload,
  tiketDapurDari,
  transaksiStrukDari,
  waktuTransaksi,
} from './logika';
import { awalanNota, generateNota } from './nota';

const DES_2026 = new Date(2026, 11, 15, 10, 0, 0);

describe('sale numbers', () => {
  it.each<[string, Date, number | null | undefined, string]>([
    ['seat 1', DES_2026, 1, 'T2612'],
    ['no seat', DES_2026, null, 'T2612'],
    ['seat 3', DES_2026, 3, 'K32612'],
    ['seat 12 in January', new Date(2027, 0, 1), 12, 'K122701'],
  ])('prefix of %s', (_n, d, seat, want) => expect(awalanNota(d, seat)).toBe(want));

  it.each<[string, Parameters<typeof generateNota>[0], number | null, string]>([
    ['one above the server and the local queue', ['T261200041', 'T261200042'], 1, 'T261200043'],
    ['the server ahead of the queue', ['T261200077', 'T261200042'], null, 'T261200078'],
    ['a single known number', 'T261200009', null, 'T261200010'],
    ['null entries are ignored', [null, undefined, 'T261200005'], null, 'T261200006'],
    ['another seat prefix does not count', ['T261200041'], 3, 'K3261200001'],
    ['the previous month does not count', ['T261100088'], null, 'T261200001'],
    ['junk and a server duplicate mark are ignored', ['T2612000x1', 'T261200042-1', 'T2612', 'abc', 'T261200003'], null, 'T261200004'],
    ['nothing known', [], null, 'T261200001'],
    ['past 99,999 the number grows instead of repeating', ['T261299999'], null, 'T2612100000'],
    ['and goes on from the longer number', ['T2612100000', 'T261299999'], null, 'T2612100001'],
    ['for a seat too', ['K2261299999'], 2, 'K22612100000'],
  ])('%s', (_n, known, seat, want) => expect(generateNota(known, DES_2026, seat)).toBe(want));
});

describe('quick amounts', () => {
  it.each<[number, number | undefined, [number, boolean][]]>([
    [47500, undefined, [[47500, true], [48000, false], [50000, false], [100000, false]]],
    [50000, undefined, [[50000, true], [100000, false], [200000, false], [500000, false]]],
    [1234, undefined, [[1234, true], [2000, false], [5000, false], [10000, false]]],
    [499999, undefined, [[499999, true], [500000, false]]],
    [600000, undefined, [[600000, true]]],
    [47500, 2, [[47500, true], [48000, false]]],
    [0, undefined, []],
    [-1, undefined, []],
    [Number.NaN, undefined, []],
  ])('%s (limit %s)', (total, batas, want) => {
    expect(quickAmounts(total, batas).map((q) => [q.nilai, q.pas])).toEqual(want);
  });
});

describe('store QRIS record', () => {
  it.each<[string | null, unknown]>([
    ['{"url":"/q.png","label":"QRIS Kasir"}', { url: '/q.png', label: 'QRIS Kasir' }],
    ['{"url":"/q.png","label":5}', { url: '/q.png' }],
    ['{"url":""}', null],
    ['{"label":"x"}', null],
    ['', null],
    [null, null],
    ['rusak', null],
  ])('%s', (t, want) => expect(parseStoreQris(t)).toEqual(want));
});

describe('checkout payload', () => {
  const s = () => useCartStore.getState();
  beforeEach(() => s().clearCart());

  function bayar(kini = new Date(2026, 11, 15, 14, 30, 5, 123)) {
    const lipat = uraikanKeranjang(s().items);
    if (!lipat.ok) throw new Error(lipat.pesan);
    return susunCheckoutPayload({
      keranjang: s(),
      total: s().totals(),
      baris: lipat.baris,
      nota: 'T261200043',
      transactionId: 'T261200043-1765888000000',
      sesiId: null,
      kini,
    });
  }

  it('a cash sale: fields in order, quantities by scale, notes and labels tidied', () => {
    s().addItem({ kode: 'G', nama: 'Gula', harga: 16000, hargabeli: 14000, sisa: 25500, skalaQty: 1000, satuan: 'kg' });
    s().updateQty({ kode: 'G' }, 1500);
    s().addItem({ kode: 'K', nama: 'Kopi', harga: 18000, hargabeli: 9000, sisa: 10, skalaQty: 1 });
    s().addItem({ kode: 'K', nama: 'Kopi', harga: 200000, hargabeli: 108000, sisa: 1, skalaQty: 1, unitName: 'dus', unitQtyDasar: 12, satuan: 'dus' });
    s().setItemCatatan({ kode: 'K' }, '   ');
    s().setItemCatatan({ kode: 'G' }, '  giling   halus ');
    s().setItemPrice({ kode: 'K' }, 17000, 'MANUAL');
    s().setJenisOrder('TAKEAWAY');
    useCartStore.setState({ mejaLabel: '  Bu   Ani  ' + 'x'.repeat(40) });
    s().setPaymentAmount(300000);
    s().setNote('titip');
    s().setTransactionDate('2026-12-14');
    const p = bayar();
    expect(Object.keys(p)).toEqual([
      'nota', 'transactionId', 'items', 'jenisOrder', 'mejaLabel', 'paymentMethod', 'paymentAmount', 'discountPercent',
      'taxPercent', 'discountNominal', 'taxNominal', 'note', 'pelangganKode', 'diskonSumber', 'createdAt', 'sesiId',
    ]);
    expect(p.items).toEqual([
      { kode: 'G', nama: 'Gula', harga: 16000, hargabeli: 14000, jumlah: '1.5', diskon_persen: 0, diskon_harga: 0, harga_asli: 16000, catatan: 'giling halus' },
      { kode: 'K', nama: 'Kopi', harga: 17000, hargabeli: 9000, jumlah: 1, diskon_persen: 0, diskon_harga: 0, harga_asli: 18000 },
      { kode: 'K', nama: 'Kopi', harga: 200000, hargabeli: 108000, jumlah: 1, diskon_persen: 0, diskon_harga: 0, harga_asli: 200000, unit_name: 'dus', unit_qty_dasar: 12 },
    ]);
    expect(p.mejaLabel).toBe(('Bu Ani ' + 'x'.repeat(40)).slice(0, 40));
    expect(p).toMatchObject({ jenisOrder: 'TAKEAWAY', paymentMethod: 'TUNAI', paymentAmount: 300000, note: 'titip', pelangganKode: null, diskonSumber: null });
    expect(p.createdAt).toBe(new Date(2026, 11, 14, 14, 30, 5, 123).toISOString());
  });

  it('a sale without order type or label carries neither', () => {
    s().addItem({ kode: 'K', nama: 'Kopi', harga: 18000, hargabeli: 9000, sisa: 10, skalaQty: 1 });
    s().setMejaLabel('   ');
    const p = bayar();
    expect('jenisOrder' in p || 'mejaLabel' in p || 'noResep' in p || 'biayaRacik' in p).toBe(false);
  });

  it('a non-cash sale pays exactly the total; percents go to the server whole', () => {
    s().addItem({ kode: 'K', nama: 'Kopi', harga: 18000, hargabeli: 9000, sisa: 10, skalaQty: 1 });
    s().setPaymentMethod('QRIS');
    s().setPaymentAmount(5);
    s().setCustomer('P1', 'Ani');
    s().terapkanDiskonLoyalitas(12.75);
    s().setPajak(11);
    const p = bayar();
    // 18,000 less 12.75 % (2,295) is 15,705; 11 % of it is 1,727.55
    expect(p).toMatchObject({ paymentAmount: 15705 + 1728, discountPercent: 12, discountNominal: 2295, taxPercent: 11, taxNominal: 1728, pelangganKode: 'P1', diskonSumber: 'LOYALITAS' });
  });

  const resep: Resep = {
    noResep: 'R-7', tipe: 'DOKTER', pasienNama: 'Ani', dokterNama: 'dr. B', tglResep: '2026-12-01', status: 'BARU', items: [],
    racikan: [{ nama: 'Puyer', biaya: 5000, komponen: [{ kode: 'A', qty: 10 }] }],
  };
  const keju = { itemId: 'k', grupId: 't', grupNama: 'Topping', nama: 'Keju', qty: 1, kodeBarang: 'KJ', namaBarang: 'Keju', harga: 5000, hargabeli: 2000 };

  it('what the history derives from the stored sale is what the payment screen charged, fee and all', () => {
    s().addItem({ kode: 'A', nama: 'Parasetamol', harga: 500, hargabeli: 200, sisa: 100, skalaQty: 1 });
    s().updateQty({ kode: 'A' }, 10);
    s().addItem({ kode: 'G', nama: 'Kopi bubuk', harga: 120000, hargabeli: 80000, sisa: 5000, skalaQty: 1000, opsi: [keju] });
    s().updateQty({ kode: 'G', opsiKey: 'k' }, 1500);
    s().setItemDiscount({ kode: 'G', opsiKey: 'k' }, 10, 0);
    s().setResep(resep);
    s().setGlobalDiskon(0, 1000);
    s().setPajak(11);
    s().setPaymentAmount(250000);
    const t = s().totals();
    const p = bayar();
    expect(p).toMatchObject({ noResep: 'R-7', biayaRacik: 5000 });
    expect(p.items.map((i) => [i.kode, i.jumlah])).toEqual([['A', 10], ['G', '1.5'], ['KJ', '1.5']]);
    const d = deriveTransactionTotals(p);
    expect([d.subtotal, d.total, d.kembalian]).toEqual([t.subtotal, t.grandTotal, t.kembalian]);

    const struk = transaksiStrukDari(p, { nota: p.nota, kasir: 'KASIR', createdAt: p.createdAt });
    expect(struk).toMatchObject({ total: t.grandTotal, biaya: 5000, biayaNama: 'Biaya racik', discount: 1000, tax: t.totalPajak });
    expect(struk.subtotal - struk.discount + struk.biaya! + struk.tax).toBe(struk.total);
    // Each printed line's amount less its own discount adds up to the subtotal.
    const lines = barisStrukDari(p);
    expect(lines.reduce((a, l) => a + totalDariWire(l.harga, l.qty) - (l.diskon ?? 0), 0)).toBe(struk.subtotal);
    expect(lines[1]).toMatchObject({ nama: 'Kopi bubuk', qty: '1.5', diskon: 18000 });
  });

  it('one tax label for a sale, first print or reprint', () => {
    s().addItem({ kode: 'K', nama: 'Kopi', harga: 18000, hargabeli: 9000, sisa: 10, skalaQty: 1 });
    s().setPajak(10);
    s().setJenisOrder('DINE_IN');
    const p = bayar();
    const pertama = transaksiStrukDari(p, { nota: p.nota, kasir: 'A', createdAt: p.createdAt });
    const ulang = transaksiStrukDari(JSON.parse(JSON.stringify(p)), { nota: 'T261200043', kasir: 'A', createdAt: p.createdAt });
    expect([pertama.labelPajak, ulang.labelPajak]).toEqual(['PBJT', 'PBJT']);
    s().setJenisOrder(null);
    expect(transaksiStrukDari(bayar(), { nota: 'x', kasir: 'A', createdAt: '' }).labelPajak).toBeUndefined();
  });

  it('a non-cash sale names its method on the receipt, a cash sale does not', () => {
    const o = { nota: 'N', kasir: 'A', createdAt: '' };
    expect(transaksiStrukDari({ items: [], paymentMethod: 'QRIS' }, o).metode).toBe('QRIS');
    expect(transaksiStrukDari({ items: [], paymentMethod: ' tunai ' }, o).metode).toBeUndefined();
    expect(transaksiStrukDari({ items: [], paymentMethod: 'CASH' }, o).metode).toBeUndefined();
  });

  it('a server sale keeps its own service charge name', () => {
    const s2 = transaksiStrukDari({ items: [{ harga: 10000, jumlah: 1 }], biaya: 500, biayaNama: 'Service 5%' }, { nota: 'N', kasir: 'B', createdAt: '' });
    expect(s2).toMatchObject({ biaya: 500, biayaNama: 'Service 5%', total: 10500 });
    expect(transaksiStrukDari({ items: [{ harga: 10000, jumlah: 1 }], biaya: 500 }, { nota: 'N', kasir: 'B', createdAt: '' }).biayaNama).toBeUndefined();
  });

  it('the kitchen ticket takes the folded lines with their option notes', () => {
    s().addItem({ kode: 'M', nama: 'Mie', harga: 15000, hargabeli: 7000, sisa: 10, skalaQty: 1, opsi: [{ ...keju, kodeBarang: null, harga: 0 }] });
    s().setNote('cepat');
    const t = tiketDapurDari(bayar(), 'ANI');
    expect(t.header).toMatchObject({ nota: 'T261200043', kasir: 'ANI', catatan: 'cepat', jenisOrder: null });
    expect(t.lines).toEqual([{ nama: 'Mie', qty: 1, satuan: '', catatan: 'Topping: Keju' }]);
  });

  it('an unreadable transaction date falls back to now', () => {
    const kini = new Date(2026, 11, 15, 9);
    expect(waktuTransaksi('kemarin', kini)).toBe(kini.toISOString());
  });
});

describe('money bounds of a sale (the server refuses beyond them for good)', () => {
  const s = () => useCartStore.getState();
  beforeEach(() => s().clearCart());
  const T = 1_000_000_000_000;
  const barang = (kode: string, harga: number, o: Record<string, unknown> = {}) =>
    s().addItem({ kode, nama: `Barang ${kode}`, harga, hargabeli: 0, sisa: 1_000_000, skalaQty: 1, ...o } as any);

  function periksa(): string | null {
    const lipat = uraikanKeranjang(s().items);
    if (!lipat.ok) throw new Error(lipat.pesan);
    const t = s().totals();
    if (s().paymentAmount === 0) s().setPaymentAmount(t.grandTotal);
    return periksaBatasUang(susunCheckoutPayload({ keranjang: s(), total: s().totals(), baris: lipat.baris, nota: 'N', transactionId: 'N-1', sesiId: null }));
  }

  it.each<[string, () => void, string | null]>([
    ['two lines of Rp 1 triliun each: the total', () => (barang('A', T), barang('B', T)), PESAN_TOTAL_TERLALU_BESAR],
    ['one line of 2 × Rp 1 triliun: the line', () => (barang('A', T), s().updateQty({ kode: 'A' }, 2)), pesanBarisTerlaluBesar('Barang A')],
    ['a price above the bound: the line', () => barang('A', T + 1), pesanBarisTerlaluBesar('Barang A')],
    ['a weighed half of a price above the bound: still the line (the price itself is refused)', () => (barang('G', 2 * T, { skalaQty: 1000 }), s().updateQty({ kode: 'G' }, 500)), pesanBarisTerlaluBesar('Barang G')],
    ['exactly Rp 1 triliun, paid exactly: kept', () => barang('A', T), null],
    ['tax that takes the total past the bound', () => (barang('A', T), s().setPajak(11)), PESAN_TOTAL_TERLALU_BESAR],
    ['a bill discount that brings the lines back under the bound: still refused (the server adds the lines first)', () => (barang('A', T), barang('B', 10), s().setGlobalDiskon(0, 10)), PESAN_TOTAL_TERLALU_BESAR],
    ['2 × Rp 1 triliun at half price: the line (the server bounds a line before its discount)', () => (barang('A', T), s().updateQty({ kode: 'A' }, 2), s().setItemDiscount({ kode: 'A' }, 50, 0)), pesanBarisTerlaluBesar('Barang A')],
    ['Rp 1 triliun at half price, two lines: kept', () => (barang('A', T), barang('B', T), s().setItemDiscount({ kode: 'A' }, 50, 0), s().setItemDiscount({ kode: 'B' }, 50, 0)), null],
    ['an amount paid above the bound', () => (barang('A', 5000), s().setPaymentAmount(T + 1)), PESAN_BAYAR_TERLALU_BESAR],
    ['an ordinary sale', () => (barang('A', 18_000), s().setPaymentAmount(50_000)), null],
  ])('%s', (_n, isi, pesan) => {
    isi();
    expect(periksa()).toBe(pesan);
  });

  it('the messages name the bound in rupiah', () => {
    expect(PESAN_TOTAL_TERLALU_BESAR).toBe('Total transaksi melebihi batas Rp 1.000.000.000.000. Bagi menjadi beberapa transaksi.');
  });

  it("is the stand-in server's own bound", () => {
    const h = readFileSync(resolve(__dirname, '../../../standin/server/fields.h'), 'utf8');
    const m = /kMaxMoney\s*=\s*([\d']+)/.exec(h);
    expect(Number(m![1]!.replace(/'/g, ''))).toBe(UANG_MAKS);
  });
});
