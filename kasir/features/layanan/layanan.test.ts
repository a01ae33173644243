import { beforeEach, describe, expect, it } from 'vitest';
import { notaLayananDariCheckout } from '@/lib/sync/notaLayanan';
import { estimasiDiskonLayanan, estimateServiceItemCashImpact, estimateServiceItemTotal, marginLayanan, serviceCartOpensDrawer } from './estimasi';
import { kuantisasiQtyLayanan, langkahQtyLayanan, parseQtyLayanan } from './kuantitas';
import { barisBerjadwalTanpaOrder, bolehGabungBaris, presetBerjadwal, sedangMenagihOrder, tujuanKlikPreset } from './rute';
import { buildServiceNote } from './struk';
import { presetDari, type PresetLayanan } from './jenis';
import { PESAN_ORDER_SUDAH_DI_KERANJANG, useServiceCartStore } from './useServiceCartStore';
import { cekRekamLayanan, kunciLayananBerikut, susunPayloadLayanan } from './rekam';

const preset = (x: Partial<PresetLayanan>): PresetLayanan => presetDari({ id: 'p1', jenis: 'JASA', nama: 'Cuci', hargajual: 10000, ...x });
const tarik = { jenis: 'TARIK', nama: 'Tarik Tunai', qty: 1, nominalPokok: 500000, fee: 5000, feeMode: 'DEDUCTED' };
const pulsa = { jenis: 'PULSA', nama: 'Pulsa 10.000', qty: 1, hargajual: 12000, modal: 10500, nominalPokok: 10000 };
const transfer = { jenis: 'TRANSFER', nama: 'Transfer', qty: 1, nominalPokok: 100000, fee: 5000, feeMode: 'SEPARATE' };

describe('service estimates', () => {
  it.each([
    ['credit', pulsa, 12000, 12000],
    ['fraction of a service', { jenis: 'JASA', qty: '2.5', hargajual: 500 }, 1250, 1250],
    ['line discount', { jenis: 'JASA', qty: 1, hargajual: 500, diskon: 100 }, 400, 500],
    ['transfer', transfer, 105000, 105000],
    ['deducted withdrawal', tarik, 0, -495000],
    ['separate withdrawal', { ...tarik, feeMode: 'SEPARATE' }, 5000, -495000],
    ['no kind is a margin kind', { qty: 2, hargajual: 700 }, 1400, 1400],
  ])('%s: pays and moves the drawer', (_n, l, bayar, kas) => {
    expect(estimateServiceItemTotal(l)).toBe(bayar);
    expect(estimateServiceItemCashImpact(l)).toBe(kas);
  });

  it('a 500.000 withdrawal with a deducted 5.000 fee: the note ends with what the customer receives', () => {
    expect(buildServiceNote([tarik])).toBe('Tarik Tunai — nominal 500.000, fee admin 5.000, diterima 495.000.');
  });

  it.each([
    ['credit paid in cash', [pulsa], 'TUNAI', true],
    ['credit paid by QRIS', [pulsa], 'QRIS', false],
    ['credit with no method', [pulsa], ' cash ', true],
    ['withdrawal paid by QRIS still pays out', [tarik], 'QRIS', true],
    ['a free line moves nothing', [{ jenis: 'JASA', qty: 1, hargajual: 0 }], 'TUNAI', false],
  ])('drawer: %s', (_n, lines, metode, buka) => expect(serviceCartOpensDrawer(lines, metode)).toBe(buka));

  it('margin and discount count only margin lines', () => {
    expect(marginLayanan([pulsa, transfer, tarik])).toBe(1500);
    expect(estimasiDiskonLayanan([pulsa, transfer], 10)).toBe(1200);
    expect(estimasiDiskonLayanan([pulsa, transfer], 2.5)).toBe(300);
    expect(estimasiDiskonLayanan([pulsa], 10, 700.6)).toBe(701);
    expect(estimasiDiskonLayanan([pulsa], 0)).toBe(0);
  });
});

describe('service quantities', () => {
  it.each([
    [2.5, 1, 3],
    [0.4, 1, 1],
    [Number.NaN, 1, 1],
    [Number.NaN, 100, 0.01],
    [2.555, 100, 2.56],
    [0, 100, 0.01],
  ])('quantises %s at scale %s to %s', (n, s, hasil) => expect(kuantisasiQtyLayanan(n, s)).toBe(hasil));

  it('the stepper moves by a half above scale 1: 2,5 "+" is 3', () => {
    expect(langkahQtyLayanan(100)).toBe(0.5);
    expect(langkahQtyLayanan(1)).toBe(1);
    const q = parseQtyLayanan('2,5', 100)!;
    expect(kuantisasiQtyLayanan(q + langkahQtyLayanan(100), 100)).toBe(3);
  });

  it.each([
    ['2,5', 100, 2.5],
    [' 2,50 ', 100, 2.5],
    ['2,555', 100, null],
    ['2,5', 1, null],
    ['2,0', 1, 2],
    ['.', 100, null],
    ['', 100, null],
    ['0', 1, null],
    ['1.2.3', 100, null],
    ['-1', 1, null],
    ['0,75', 100, 0.75],
  ])('parses %j at scale %s', (t, s, hasil) => expect(parseQtyLayanan(t, s)).toBe(hasil));
});

describe('preset routing', () => {
  const jadwal = preset({ perluJadwal: true });
  it.each([
    [preset({}), 'kartu', false, 'keranjang'],
    [jadwal, 'kartu', false, 'jadwal'],
    [jadwal, 'kartu', true, 'keranjang'],
    [jadwal, 'jadwal', true, 'jadwal'],
    [jadwal, 'keranjang', false, 'keranjang'],
    [preset({ jenis: 'PULSA', perluJadwal: true }), 'kartu', false, 'keranjang'],
  ] as const)('%#: %s from %s while charging %s goes to %s', (p, sumber, menagih, ke) => expect(tujuanKlikPreset(p, sumber, menagih)).toBe(ke));
  it('only a scheduled general service needs a schedule', () => {
    expect(presetBerjadwal(jadwal)).toBe(true);
    expect(presetBerjadwal(preset({ jenis: 'TOKEN', perluJadwal: true }))).toBe(false);
  });
});

describe('service cart store', () => {
  beforeEach(() => useServiceCartStore.getState().clearCart());
  const s = () => useServiceCartStore.getState();

  it('the same margin preset twice is one line of 2; a transfer twice two lines', () => {
    s().addPreset(preset({}));
    s().addPreset(preset({}));
    expect(s().items.map((l) => [l.key, l.qty])).toEqual([['p1', 2]]);
    const t = preset({ id: 't1', jenis: 'TRANSFER', hargajual: 0, nominalPokok: 100000, fee: 5000, feeMode: 'SEPARATE' });
    s().addPreset(t);
    s().addPreset(t);
    expect(s().items.filter((l) => l.jenis === 'TRANSFER')).toHaveLength(2);
    expect(s().grandTotal()).toBe(20000 + 210000);
    expect(s().totalItems()).toBe(3);
  });

  it('a scheduled line is never merged and is reported without an order', () => {
    const p = preset({ perluJadwal: true });
    s().addPreset(p);
    s().addScheduled(p, { jadwal: '2026-12-20T09:00:00.000Z', talentId: 'u2' });
    expect(s().items).toHaveLength(2);
    expect(bolehGabungBaris(s().items[1]!, p)).toBe(false);
    expect(barisBerjadwalTanpaOrder(s().items).map((l) => l.key)).toEqual(['p1']);
  });

  it('charging an order adds its line and extra items, whole at scale 1, and refuses it twice', () => {
    const o = {
      id: 'o1',
      namaLayanan: 'Servis AC',
      produkId: 'p1',
      jadwal: '2026-12-19T02:00:00.000Z',
      items: [
        { id: 'i1', nama: 'Freon', qty: 2.5, harga: 50000, jenis: 'JASA' },
        { id: 'i2', nama: 'Transfer', qty: 3, harga: 200000, jenis: 'TRANSFER', fee: 5000 },
      ],
    };
    s().addTagihan(o, [preset({ hargajual: 150000, perluJadwal: true })]);
    expect(s().items.map((l) => [l.key, l.qty, l.hargajual, l.nominalPokok, l.feeMode])).toEqual([
      ['tagih-o1', 1, 150000, 0, null],
      ['tagih-item-i1', 3, 50000, 0, null],
      ['tagih-item-i2', 1, 0, 200000, 'SEPARATE'],
    ]);
    // Extra items name their order, so the server books them into that order's own sale.
    expect(s().items.map((l) => l.tagihOrderId ?? null)).toEqual([null, 'o1', 'o1']);
    expect(sedangMenagihOrder(s().items)).toBe(true);
    s().updateQty('tagih-item-i1', s().items[1]!.qty + 1);
    expect(s().items[1]!.qty).toBe(4);
    expect(() => s().addTagihan(o)).toThrow(PESAN_ORDER_SUDAH_DI_KERANJANG);
    s().updateOrderMeta('tagih-o1', { jadwal: '2026-12-19T03:00:00.000Z' });
    expect(s().items[0]!.order?.existingOrderId).toBe('o1');
  });

  it('discounts: percent clamps and clears rupiah; loyalty stays only for the same customer', () => {
    s().setDiskonNominal(1500.6);
    expect([s().diskonPersen, s().diskonNominal]).toEqual([0, 1501]);
    s().setDiskonPersen(140);
    expect([s().diskonPersen, s().diskonNominal]).toEqual([100, 0]);
    s().setDiskonPersen(Number.NaN);
    expect(s().diskonPersen).toBe(0);
    s().setPelanggan('P1', 'Bu Ani');
    s().terapkanDiskonLoyalitas(5);
    s().setPelanggan('P1', 'Bu Ani');
    expect([s().diskonPersen, s().diskonLoyalitas]).toEqual([5, 5]);
    s().setPelanggan('P2', 'Pak Budi');
    expect([s().diskonPersen, s().diskonLoyalitas]).toEqual([0, null]);
  });
});

describe('recording a service sale', () => {
  it.each([
    ['a margin line without price', [{ ...pulsa, hargajual: 0 }], '"Pulsa 10.000": harga jual harus > 0 dan modal tidak boleh melebihinya'],
    ['a cost above the price', [{ ...pulsa, modal: 13000 }], '"Pulsa 10.000": harga jual harus > 0 dan modal tidak boleh melebihinya'],
    ['a transfer without principal', [{ ...transfer, nominalPokok: 0 }], '"Transfer": nominal pokok harus > 0'],
    ['a deducted fee above the principal', [{ ...tarik, nominalPokok: 3000 }], '"Tarik Tunai": fee melebihi nominal pokok'],
    ['a negative fee', [{ ...transfer, fee: -1 }], '"Transfer": fee melebihi nominal pokok'],
    ['fine', [pulsa, tarik], null],
  ])('%s', (_n, lines, pesan) => expect(cekRekamLayanan(lines as never, 0)).toBe(pesan));

  it('a discount above the margin is refused', () => {
    expect(cekRekamLayanan([pulsa] as never, 1501)).toBe('Diskon melebihi margin keranjang — kurangi diskonnya.');
    expect(cekRekamLayanan([pulsa] as never, 1500)).toBeNull();
  });

  it.each([
    [1000, null, 'layanan-1000'],
    [1000, 1000, 'layanan-1001'],
    [900, 1000, 'layanan-1001'],
    [2000, 1000, 'layanan-2000'],
  ])('at %s after %s the key is %s', (sekarang, terakhir, kunci) => expect(kunciLayananBerikut(sekarang, terakhir)).toBe(kunci));

  it('the payload carries the lines and no discount without the right', () => {
    const base = {
      key: 'layanan-5',
      items: [{ key: 'x', jenis: 'PULSA', produkId: 'p9', nama: 'Pulsa', qty: 1, skalaQty: 1, nominalPokok: 10000, modal: 10500, hargajual: 12000, fee: 0, feeMode: null, perluJadwal: false, order: null, tujuan: '0812', provider: 'XL' }],
      pelangganKode: null,
      pelangganNama: null,
      diskonPersen: 10,
      diskonNominal: 0,
      diskonLoyalitas: 10,
      metode: 'TUNAI',
      sesiId: null,
    };
    const tanpa = susunPayloadLayanan({ ...base, bolehDiskon: false });
    expect(Object.keys(tanpa)).toEqual(['items', 'idempotencyKey', 'pelangganKode', 'diskonPersen', 'diskonNominal', 'diskonSumber', 'metode', 'sesiId']);
    expect([tanpa.diskonPersen, tanpa.diskonNominal, tanpa.diskonSumber]).toEqual([0, 0, null]);
    expect(Object.keys(tanpa.items[0]!)).toEqual(['jenis', 'produkId', 'nama', 'qty', 'modal', 'hargajual', 'nominalPokok', 'fee', 'feeMode', 'order', 'tujuan', 'provider']);
    const dengan = susunPayloadLayanan({ ...base, bolehDiskon: true, pelangganKode: 'P1', pelangganNama: 'Bu Ani' });
    expect([dengan.diskonPersen, dengan.diskonSumber, dengan.pelanggan]).toEqual([10, 'LOYALITAS', 'Bu Ani']);
    const tagih = susunPayloadLayanan({ ...base, bolehDiskon: false, items: [{ ...base.items[0]!, jenis: 'JASA', tagihOrderId: 'o1' }] });
    expect((tagih.items[0] as any).tagihOrderId).toBe('o1');
  });
});

describe('service sale number', () => {
  it.each([
    [{ transaksi: [{ no: 17, nota: 'LY000017' }, { no: 12, nota: 'LY000012' }] }, 'LY000012'],
    [{ transaksi: [{ no: 123 }] }, 'LY000123'],
    [{ transaksi: [{ no: 0 }, { no: -3 }] }, null],
    [{ transaksi: { no: 5 } }, 'LY000005'],
    [null, null],
  ])('%j → %s', (a, nota) => expect(notaLayananDariCheckout(a)).toBe(nota));
});

describe('the sale just recorded, handed to its detail', () => {
  it('is taken once, and only for its own id', async () => {
    const { ambilTercatat, serahkanTercatat } = await import('./tercatat');
    const row = { id: 'layanan-5', data: '{}', status: 'PENDING' as const, created_at: '2026-01-01T00:00:00.000Z', synced_at: null, error: null, retry_count: 0, next_attempt_at: null, server_nota: null };
    serahkanTercatat(row);
    expect(ambilTercatat('layanan-4')).toBeNull();
    expect(ambilTercatat('layanan-5')).toBe(row);
    // A second opening reads the database.
    expect(ambilTercatat('layanan-5')).toBeNull();
  });
});
