import { describe, expect, it } from 'vitest';
import { cocokEmas } from '@/features/cetak/emas';
import { jobStruk, jobTeks } from '@/features/cetak/escpos';
import { buildKotText, buildReceiptText } from '@/features/cetak/struk';
import {
  asciiCetak,
  buildPreBillText,
  buildTiketDapurText,
  itemRondeCetakManual,
  lebarKertas,
  namaTiketLog,
  parsePilihanStasiun,
  rondeTiketMacet,
  serializePilihanStasiun,
  stasiunKlaim,
  tiketCetakManual,
  togglePilihan,
  type StationTicket,
} from './cetak';
import { lipatTiketPelayan } from './kirim';
import { baris, bill, ronde } from './contoh';
import type { PreBill } from './logika';

const tiket = (extra: Partial<StationTicket> = {}): StationTicket => ({
  id: 't1', stasiunNama: 'Dapur Utama', jenis: 'KIRIM', ulang: false, pesananKode: 'B261219-0001', jenisPesanan: 'DINE_IN',
  mejaKode: 'A1', label: 'Rombongan kantor', pax: 4, nomor: 2, dikirimOleh: 'Ani', dikirimPada: '2026-12-19T10:05:00',
  items: [
    { nama: 'Nasi Goreng Spesial', qty: 2, satuan: 'porsi', catatan: 'Tidak pedas, telur ×2', alasan: null },
    { nama: 'ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN', qty: 2, satuan: null, catatan: null, alasan: null },
  ],
  ...extra,
});

describe('asciiCetak', () => {
  it.each([
    ['café', 'cafe'], ['Crème brûlée', 'Creme brulee'], ['telur ×2', 'telur x2'], ['a – b — c', 'a - b - c'],
    ['“kata” ‘x’', '"kata" \'x\''], ['mie\tpedas', 'mie?pedas'], ['🍜 ramen', '? ramen'], ['ESC\u001bp', 'ESC?p'],
  ])('%j prints as %j', (masuk, keluar) => expect(asciiCetak(masuk)).toBe(keluar));
  it('paper width', () => expect([lebarKertas('58mm'), lebarKertas('80mm'), lebarKertas(null)]).toEqual([32, 48, 48]));
});

describe('station ticket', () => {
  it('58 mm: a 40-character word is cut after 28 and continues under the prefix', () => {
    const t = buildTiketDapurText(tiket(), '58mm');
    const ls = t.split('\n');
    const i = ls.indexOf('2 x ABCDEFGHIJKLMNOPQRSTUVWXYZAB');
    expect(i).toBeGreaterThan(0);
    expect(ls[i + 1]).toBe('    CDEFGHIJKLMN');
    expect(t).toContain('    * Tidak pedas, telur x2');
    cocokEmas('meja-tiket-58mm.bin', jobTeks(t));
  });
  it('80 mm with the station name folded', () => {
    const t = buildTiketDapurText(tiket({ stasiunNama: 'Bär Café' }), '80mm');
    expect(t.split('\n')[0]!.trim()).toBe('BAR CAFE');
    expect(t).toContain('a.n. Rombongan kantor');
    cocokEmas('meja-tiket-80mm.bin', jobTeks(t));
  });
  it('a void repeated: marks, reasons and the void total', () => {
    const t = buildTiketDapurText(
      tiket({ jenis: 'VOID', ulang: true, label: null, items: [{ nama: 'Es Teh', qty: 1, satuan: null, catatan: null, alasan: 'Tamu membatalkan' }] }),
      '58mm',
    );
    expect(t).toContain('** ULANG **');
    expect(t).toContain('*** VOID ***');
    expect(t).toContain('    Alasan: Tamu membatalkan');
    expect(t).toMatch(/Total batal {2,}1\n/);
    expect(t).not.toContain('a.n.');
    cocokEmas('meja-tiket-void-ulang-58mm.bin', jobTeks(t));
  });
  it('without a station name the title is TIKET DAPUR; a long order code is cut for the round', () => {
    const t = buildTiketDapurText(tiket({ stasiunNama: null, pesananKode: 'X'.repeat(40) }), '58mm');
    expect(t.split('\n')[0]!.trim()).toBe('TIKET DAPUR');
    expect(t).toContain('X'.repeat(24) + ' Ronde 2\n');
  });
  it('the log name', () => {
    expect(namaTiketLog(tiket({ jenis: 'VOID', ulang: true }))).toBe('Dapur Utama · A1 · ronde 2 (VOID) (ulang)');
    expect(namaTiketLog(tiket({ mejaKode: null, label: null }))).toBe('Dapur Utama · B261219-0001 · ronde 2');
  });
});

describe('one spelling in one kitchen', () => {
  it("the waiter's own ticket and the hub's station ticket print a note alike", () => {
    const t = tiket({ items: [{ nama: 'Kopi café', qty: 1, satuan: null, catatan: 'café latte', alasan: null }] });
    const lipat = lipatTiketPelayan({ nota: 'B1', kasir: 'ANI', createdAt: '2026-12-19T10:05:00', jenisOrder: 'DINE_IN', mejaLabel: 'A1' }, t.items);
    const pelayan = buildKotText(lipat.tiket, lipat.baris, '58mm');
    expect(pelayan).toContain('* cafe latte');
    expect(pelayan).not.toContain('caf?');
    expect(buildTiketDapurText(t, '58mm')).toContain('* cafe latte');
  });
});

const pre: PreBill = {
  subtotal: 48000, serviceChargePersen: 5, biaya: 2400, pajakPersen: 11.5, pajak: 5796, pembulatan: -96, total: 56100,
  adaDraft: true, sebagian: false, itemIds: ['a', 'b'],
  baris: [
    { kode: 'N', nama: 'Nasi Goreng', satuan: 'porsi', qty: 1, harga: 25000, jumlah: 25000, catatan: 'tanpa acar' },
    { kode: 'K', nama: 'Kopi Susu', satuan: null, qty: 1, harga: 23000, jumlah: 23000, catatan: null },
  ],
};
const info = { namaToko: 'Demo Resto', kode: 'B261219-0001', pelayan: 'ANI', waktu: new Date(2026, 11, 19, 10, 5), jenis: 'DINE_IN', mejaKode: 'A1', label: null, pax: 2 };

describe('pre-bill', () => {
  it.each(['58mm', '80mm'] as const)('%s', (w) => {
    const t = buildPreBillText(info, pre, w);
    expect(t).toContain('PRE-BILL');
    expect(t).toContain('BELUM LUNAS - BUKAN STRUK');
    expect(t).toMatch(/PBJT 11,5% +\+5\.796\n/);
    expect(t).toMatch(/Pembulatan +-96\n/);
    expect(t).toContain('Catatan: masih ada');
    cocokEmas(`meja-prebill-${w}.bin`, jobTeks(t));
  });
  it('no service, no tax, no rounding: their rows are left out', () => {
    const t = buildPreBillText(info, { ...pre, biaya: 0, pajak: 0, pembulatan: 0, adaDraft: false }, '58mm');
    expect(t).not.toMatch(/Service|PBJT|Pembulatan|Catatan/);
  });
});

describe('stuck rounds and manual reprints', () => {
  const r = ronde('r1', 1, { dikirimPada: '2026-12-19T10:00:00.000Z' });
  const t0 = new Date(r.dikirimPada).getTime();
  it.each([
    [60_000, {}, false], [60_001, {}, true], [600_000, { dicetakPada: '2026-12-19T10:00:05.000Z' }, false], [600_000, { antreCetak: false }, false],
  ])('+%i ms %j: %s', (d, extra, macet) => expect(rondeTiketMacet({ ...r, ...extra }, t0 + d)).toBe(macet));

  it('a send round prints its sent lines, not drafts or cancelled ones', () => {
    const b = bill([baris('a'), baris('b', { status: 'BATAL' }), baris('c', { kirimId: 'r2' }), baris('s', { status: 'SIAP' })], [ronde('r1', 1), ronde('r2', 2)]);
    expect(itemRondeCetakManual(b, 'r1').map((i) => i.id)).toEqual(['a', 's']);
    expect(itemRondeCetakManual(b, 'nope')).toEqual([]);
  });
  it('void rounds: by their own record, else all voided lines only when there is exactly one void round', () => {
    const v = (id: string, extra = {}) => baris(id, { status: 'BATAL', batalSetelahKirim: true, batalAlasan: 'Stok habis', ...extra });
    const satu = bill([v('a'), v('b'), baris('c', { status: 'BATAL' })], [ronde('r1', 1), ronde('v1', 2, { jenis: 'VOID' })]);
    expect(itemRondeCetakManual(satu, 'v1').map((i) => i.id)).toEqual(['a', 'b']);
    const dua = bill([v('a'), v('b')], [ronde('r1', 1), ronde('v1', 2, { jenis: 'VOID' }), ronde('v2', 3, { jenis: 'VOID' })]);
    expect(itemRondeCetakManual(dua, 'v1')).toEqual([]);
    const tercatat = bill([v('a', { batalKirimId: 'v1' }), v('b', { batalKirimId: 'v2' })], dua.ronde);
    expect(itemRondeCetakManual(tercatat, 'v2').map((i) => i.id)).toEqual(['b']);
    const t = tiketCetakManual(tercatat, dua.ronde[2]!, itemRondeCetakManual(tercatat, 'v2'));
    expect(t).toMatchObject({ stasiunNama: null, ulang: false, jenis: 'VOID', nomor: 3, pesananKode: 'B261219-0001', mejaKode: 'A1' });
    expect(t.items[0]!.alasan).toBe('Stok habis');
  });
});

describe('station choice', () => {
  const st = [{ id: 'd', nama: 'Dapur', bawaan: true }, { id: 'b', nama: 'Bar', bawaan: false }];
  it.each([
    [null, null], ['', null], ['["d"]', ['d']], ['{"d":1}', null], ['[1]', null], ['rusak', null],
  ])('%j reads %j', (t, v) => expect(parsePilihanStasiun(t)).toEqual(v));
  it('round trip', () => {
    expect(serializePilihanStasiun(null)).toBe('');
    expect(parsePilihanStasiun(serializePilihanStasiun(['b']))).toEqual(['b']);
  });
  it('claims all, the chosen that still exist, or says why not', () => {
    expect(stasiunKlaim(null, st)).toEqual({ ids: null });
    expect(stasiunKlaim(['b', 'gone'], st)).toEqual({ ids: ['b'] });
    expect(stasiunKlaim(['gone'], st)).toEqual({ alasan: 'Belum ada stasiun aktif yang dipilih untuk hub ini.' });
  });
  it('toggling starts from all and collapses back to all', () => {
    expect(togglePilihan(null, 'b', st)).toEqual(['d']);
    expect(togglePilihan(['d'], 'b', st)).toBeNull();
  });
});

// The demo restaurant's first round as the desktop shell prints it at its capture queue (the shell test
// compares those bytes with these same golden files, its clock fields set to this fixture's).
describe('the demo rounds the shell prints', () => {
  const waktu = '2026-12-19T10:05:00';
  it("a hub's Dapur ticket: a waiter's name cut to leave room for the time", () => {
    const t = buildTiketDapurText(
      tiket({
        stasiunNama: 'Dapur', label: null, pax: 2, nomor: 1, dikirimOleh: 'Pemilik Resto Demo', dikirimPada: waktu,
        items: [{ nama: 'Nasi Goreng Spesial', qty: 1, satuan: null, catatan: 'Tidak pedas', alasan: null }],
      }),
      '58mm',
    );
    expect(t).toContain('Pelayan: Pemilik Resto Dem 10:05\n');
    cocokEmas('meja-hub-dapur-58mm.bin', jobTeks(t));
  });
  it("a second hub's Bar ticket of the same round: its station, only its own line", () => {
    const t = buildTiketDapurText(
      tiket({
        stasiunNama: 'Bar', label: null, pax: 2, nomor: 1, dikirimOleh: 'Pemilik Resto Demo', dikirimPada: waktu,
        items: [{ nama: 'Es Teh Manis', qty: 2, satuan: null, catatan: null, alasan: null }],
      }),
      '58mm',
    );
    expect(t).toMatch(/^ +BAR\n/);
    expect(t).toContain('2 x ES TEH MANIS\n');
    expect(t).toContain('Total item                     2\n');
    cocokEmas('meja-hub-bar-58mm.bin', jobTeks(t));
  });
  it("the waiter's own ticket and the pre-bill of a store without stations", () => {
    const lipat = lipatTiketPelayan(
      { nota: 'B261219-0001', kasir: 'PEMILIK RESTO DEMO', createdAt: waktu, jenisOrder: 'DINE_IN', mejaLabel: '1' },
      [{ nama: 'Kopi Susu', qty: 2, satuan: null, catatan: 'café latte, gula ×2' }],
    );
    cocokEmas('meja-pelayan-58mm.bin', jobTeks(buildKotText(lipat.tiket, lipat.baris, '58mm')));
    const figur: PreBill = {
      subtotal: 36000, serviceChargePersen: 5, biaya: 1800, pajakPersen: 10, pajak: 3780, pembulatan: 20, total: 41600,
      adaDraft: false, sebagian: false, itemIds: ['k'],
      baris: [{ kode: 'MNM-KOPI', nama: 'Kopi Susu', satuan: null, qty: 2, harga: 18000, jumlah: 36000, catatan: 'café latte, gula ×2' }],
    };
    const t = buildPreBillText({ ...info, namaToko: 'Demo Warung Meja', pelayan: 'PEMILIK RESTO DEMO', mejaKode: '1' }, figur, '58mm');
    expect(t).toMatch(/Pembulatan +\+20\n/);
    cocokEmas('meja-prebill-warung-58mm.bin', jobTeks(t));
  });
  it('the cash charge of that bill: service, the tax label, rounding, the table and the drawer pulse', () => {
    const teks = buildReceiptText(
      { name: 'Demo Warung Meja' },
      {
        nota: 'M261200001', kasir: 'PEMILIK RESTO DEMO', createdAt: waktu, subtotal: 36000, discount: 0, tax: 3780, total: 41600,
        paymentAmount: 41600, kembalian: 0, biaya: 1800, biayaNama: 'Service', labelPajak: 'PBJT 10%', pembulatan: 20, metode: 'TUNAI',
        jenisOrder: 'DINE_IN', mejaLabel: '1',
      },
      [{ nama: 'Kopi Susu', qty: 2, harga: 18000, catatan: 'café latte, gula ×2' }],
      '58mm',
    );
    expect(teks).toContain('Makan di tempat - 1\n');
    expect(teks).toMatch(/PBJT 10% +\+3\.780\n/);
    const job = jobStruk(teks, { bukaLaci: true });
    expect([...job.slice(-5)]).toEqual([0x1b, 0x70, 0x00, 0x19, 0xfa]);
    cocokEmas('meja-struk-tunai-58mm.bin', job);
  });
});
