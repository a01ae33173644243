import { describe, expect, it } from 'vitest';
import { ApiError } from '@/lib/api/errors';
import {
  bagiRata,
  galatPerluMuatUlang,
  itemIdsBagian,
  lamaDuduk,
  papanBaru,
  langkahPilihQty,
  persenKoma,
  potongSusunan,
  ringkasBagiRata,
  rupiah,
  statusUbin,
  subtotalItem,
  susunBill,
  terapkanPecah,
} from './logika';
import { baris, bill, ronde } from './contoh';

describe('lamaDuduk', () => {
  const buka = '2026-12-19T10:00:00.000Z';
  const t0 = new Date(buka).getTime();
  it.each([
    [0, '0 mnt'], [59, '59 mnt'], [60, '1 j'], [135, '2 j 15 mnt'], [120, '2 j'], [-5, '0 mnt'],
  ])('%i minutes reads %s', (m, teks) => expect(lamaDuduk(buka, t0 + m * 60_000 + 30_000)).toBe(teks));
  it('an unreadable time is empty', () => expect(lamaDuduk('kemarin', t0)).toBe(''));
});

describe('statusUbin', () => {
  it.each([
    [null, 'KOSONG'],
    [{ status: 'DITAGIH', jumlahDraft: 2 }, 'DITAGIH'],
    [{ status: 'BUKA', jumlahDraft: 1 }, 'BELUM_DIKIRIM'],
    [{ status: 'BUKA', jumlahDraft: 0 }, 'TERISI'],
  ])('%j is %s', (p, s) => expect(statusUbin(p as never)).toBe(s));
});

describe('money', () => {
  it('reads numbers and integer texts, everything else 0', () => {
    expect([rupiah(1500.9), rupiah('2500'), rupiah('12a'), rupiah(null), rupiah(Number.NaN), rupiah(' -3 ')]).toEqual([1500, 2500, 0, 0, 0, -3]);
  });
  it('subtotal leaves cancelled lines out', () => {
    expect(subtotalItem([baris('a', { qty: 3, harga: '25000' }), baris('b', { status: 'BATAL' }), baris('c', { qty: 2, harga: 4000 })])).toBe(83000);
  });
  it('percents carry a decimal comma', () => expect([persenKoma(5), persenKoma(11.5), persenKoma(0)]).toEqual(['5', '11,5', '0']));
});

describe('susunBill', () => {
  it('drafts, cancelled, and the send rounds in order with their lines, empty rounds left out', () => {
    const b = bill(
      [baris('d', { status: 'DRAFT', kirimId: null }), baris('x', { kirimId: 'r2' }), baris('y'), baris('z', { status: 'BATAL' }), baris('s', { status: 'SIAP', kirimId: 'r2' })],
      [ronde('r2', 2), ronde('r1', 1), ronde('v', 3, { jenis: 'VOID' }), ronde('r4', 4)],
    );
    const s = susunBill(b);
    expect(s.draft.map((i) => i.id)).toEqual(['d']);
    expect(s.batal.map((i) => i.id)).toEqual(['z']);
    expect(s.ronde.map((r) => [r.ronde.nomor, r.items.map((i) => i.id)])).toEqual([[1, ['y']], [2, ['x', 's']]]);
  });
});

describe('potongSusunan', () => {
  const b = bill(
    [
      baris('d1', { status: 'DRAFT', kirimId: null }),
      baris('d2', { status: 'DRAFT', kirimId: null }),
      baris('a1'),
      baris('a2'),
      baris('b1', { kirimId: 'r2' }),
      baris('b2', { kirimId: 'r2' }),
      baris('z1', { status: 'BATAL' }),
    ],
    [ronde('r1', 1), ronde('r2', 2)],
  );
  const s = susunBill(b);
  const ids = (x: ReturnType<typeof susunBill>) => [x.draft.map((i) => i.id), x.ronde.map((r) => [r.ronde.nomor, r.items.map((i) => i.id)]), x.batal.map((i) => i.id)];
  it.each([
    [0, [[], [[1, []], [2, []]], []]],
    [1, [['d1'], [[1, []], [2, []]], []]],
    [3, [['d1', 'd2'], [[1, ['a1']], [2, []]], []]],
    [5, [['d1', 'd2'], [[1, ['a1', 'a2']], [2, ['b1']]], []]],
    [6, [['d1', 'd2'], [[1, ['a1', 'a2']], [2, ['b1', 'b2']]], []]],
  ])('the first %i lines in screen order, every round keeping its card', (n, hasil) => {
    const p = potongSusunan(s, n);
    expect(ids(p)).toEqual(hasil);
    // The figures stay those of the whole bill.
    expect(p.lain).toBe(s.lain);
  });
  it('a bill within the limit is the same arrangement, so nothing below it draws again', () => {
    expect(potongSusunan(s, 7)).toBe(s);
    expect(potongSusunan(s, 40)).toBe(s);
    // An unchanged part keeps its identity as the limit grows.
    const p = potongSusunan(s, 5);
    expect(p.draft).toBe(s.draft);
    expect(p.ronde[0]).toBe(s.ronde[0]);
  });
});

describe('galatPerluMuatUlang', () => {
  it.each([['KONFLIK_VERSI', true], ['STATUS', true], ['TIDAK_DITEMUKAN', true], ['IZIN', false], [undefined, false]])('%s', (code, ya) =>
    expect(galatPerluMuatUlang(new ApiError('x', 409, code))).toBe(ya));
  it('a network error is not one', () => expect(galatPerluMuatUlang(new Error('x'))).toBe(false));
});

describe('bagiRata', () => {
  it('100,000 over 3 is 33,334 then twice 33,333', () => {
    const b = bagiRata(100000, 3);
    expect(b).toEqual([33334, 33333, 33333]);
    expect(ringkasBagiRata(b)).toEqual([{ nominal: 33334, orang: 1 }, { nominal: 33333, orang: 2 }]);
  });
  it.each([1, 51, 2.5, -1])('%s people are refused', (n) => expect(() => bagiRata(100000, n)).toThrow('Bagi rata untuk 2 sampai 50 orang.'));
  it('a negative total is refused', () => expect(() => bagiRata(-1, 2)).toThrow('Total tidak boleh negatif.'));
  it('an even split has one group', () => expect(ringkasBagiRata(bagiRata(90000, 50))).toEqual([{ nominal: 1800, orang: 50 }]));
});

describe('langkahPilihQty', () => {
  it.each([
    [3, 3, { jenis: 'penuh' }], [3, 1, { jenis: 'pecah', qty: 1 }], [3, 2, { jenis: 'pecah', qty: 2 }],
    [3, 0, null], [3, 4, null], [3, 1.5, null], [1, 1, { jenis: 'penuh' }],
  ])('of %i take %s', (qty, n, hasil) => expect(langkahPilihQty({ qty }, n)).toEqual(hasil));
});

describe('terapkanPecah', () => {
  it('keeps the rest on the old line, puts the new one after it and its child lines, takes the version', () => {
    const b = bill([baris('a', { qty: 3 }), baris('a1', { indukItemId: 'a', qty: 3 }), baris('b')]);
    const h = terapkanPecah(b, 'a', { versi: 9, itemBaru: baris('n', { qty: 1 }) });
    expect(h.items.map((i) => [i.id, i.qty])).toEqual([['a', 2], ['a1', 3], ['n', 1], ['b', 1]]);
    expect(h.pesanan.versi).toBe(9);
    expect(b.items[0]!.qty).toBe(3);
  });
});

describe('itemIdsBagian', () => {
  const items = [
    baris('a'), baris('a1', { indukItemId: 'a' }), baris('a2', { indukItemId: 'a', nota: 'M261200001' }),
    baris('d', { status: 'DRAFT', kirimId: null }), baris('p', { nota: 'M261200001' }), baris('x', { status: 'BATAL' }), baris('b'),
  ];
  it('a chosen parent brings its open child lines; a child, draft, paid or cancelled line alone is dropped', () => {
    expect(itemIdsBagian(items, ['b', 'a', 'a1', 'd', 'p', 'x'])).toEqual(['a', 'a1', 'b']);
    expect(itemIdsBagian(items, new Set(['a1']))).toEqual([]);
  });
});

describe('the charge id after a failure', () => {
  it.each([
    ['no answer', new Error('Tidak ada koneksi ke server'), 'kept'],
    ['a server error', new ApiError('Kesalahan server.', 500, 'INTERNAL'), 'kept'],
    ['a version conflict', new ApiError('x', 409, 'KONFLIK_VERSI'), 'baru'],
    ['a refusal', new ApiError('x', 400, 'VALIDATION'), 'baru'],
  ])('%s: %s', async (_n, e, hasil) => {
    const { idSetelahGagal } = await import('./tagih');
    expect(idSetelahGagal('kept', e, () => 'baru')).toBe(hasil);
  });
  it('the printed tax label', async () => {
    const { labelPajakTagih } = await import('./tagih');
    expect([labelPajakTagih({ pajakPersen: 11.5 }, { pajakPersen: 10 }), labelPajakTagih({ pajakPersen: null }, { pajakPersen: 10 }), labelPajakTagih(null, null)]).toEqual(['PBJT 11,5%', 'PBJT 10%', 'PBJT']);
  });
});

describe('papanBaru', () => {
  const held = { berubah: true, versi: 3, area: [], meja: [{ id: 'm', kode: 'A1', areaId: null, pesanan: null }], tanpaMeja: [] };
  it('an unchanged answer keeps the very object held', () => {
    expect(papanBaru(held, { berubah: false, versi: 3, area: [], meja: [], tanpaMeja: [] })).toBe(held);
  });
  it('a changed answer replaces it; the first answer is taken as it is', () => {
    const baru = { ...held, versi: 4, meja: [] };
    expect(papanBaru(held, baru)).toBe(baru);
    expect(papanBaru(undefined, baru)).toBe(baru);
  });
});
