// Receipt and kitchen-ticket layouts and their print jobs, pinned byte for byte in golden files.
process.env.TZ = 'Asia/Jakarta';

import { describe, expect, it } from 'vitest';
import { cocokEmas, tampilBytes } from './emas';
import { jobLaci, jobStruk, jobTeks, keAsciiCetak } from './escpos';
import type { KitchenTicket, KitchenTicketItem, PrinterStore, ReceiptItem, ReceiptTransaction } from './jenis';
import { buildKotText, buildReceiptText } from './struk';
import { bungkus, bungkusDapur, duaKolom, teksPembulatan, tengah } from './tata';

const TOKO: PrinterStore = {
  name: 'Warung Sari & Putra',
  tagline: 'Segar setiap hari',
  address: 'Jl. Melati No. 7, Bandung',
  phone: '0812-3456-7890',
  penutup: ['Terima kasih sudah berbelanja', 'Kritik & saran: wa 0812-3456-7890 (jam kerja saja, ya)'],
};

// Every optional row: line discounts (percent and per unit), a decimal quantity, a line note, bill
// discount, service charge, tax label, rounding, method, debt with due date, note, customer, order summary.
const TRX_LENGKAP: ReceiptTransaction = {
  nota: 'T261200042',
  kasir: 'SITI',
  createdAt: '2026-12-16T03:04:05.000Z',
  subtotal: 78_000,
  discount: 5_000,
  biaya: 4_000,
  biayaNama: 'Service 5%',
  tax: 8_250,
  labelPajak: 'PBJT',
  pembulatan: -250,
  total: 85_000,
  paymentAmount: 50_000,
  kembalian: 0,
  metode: 'TRANSFER',
  sisaHutang: 35_000,
  jatuhTempo: '2027-01-15',
  catatan: 'Antar ke meja belakang dekat jendela, pesanan untuk rapat kantor jam 11',
  pelanggan: 'Budi Santoso',
  jenisOrder: 'DINE_IN',
  mejaLabel: 'Meja 12 — teras',
};
const BARIS_LENGKAP: ReceiptItem[] = [
  { nama: 'Kopi Susu Gula Aren', qty: 2, harga: 18_000, catatan: 'Kurangi gula, es dipisah, tambah sedotan kertas' },
  { nama: 'Beras Pandan Wangi (kg)', qty: '1.5', harga: 16_000, diskon: 2_400 },
  { nama: 'Roti Bakar', qty: 1, harga: 22_000, diskon: 1_600 },
];

const TRX_TUNAI: ReceiptTransaction = {
  nota: 'K3261200007',
  kasir: 'ANDI',
  createdAt: '2026-12-31T16:59:59.000Z',
  subtotal: 45_700,
  discount: 0,
  tax: 0,
  total: 46_000,
  pembulatan: 300,
  paymentAmount: 50_000,
  kembalian: 4_000,
};
const BARIS_TUNAI: ReceiptItem[] = [
  { nama: 'Gula Pasir 1 kg', qty: 2, harga: 15_000 },
  { nama: 'Teh Celup isi 25', qty: 1, harga: 15_700 },
];

const TIKET: KitchenTicket = {
  nota: 'T261200042',
  kasir: 'SITI',
  createdAt: '2026-12-16T03:04:05.000Z',
  jenisOrder: 'TAKEAWAY',
  mejaLabel: 'Pak Rudi (ojek daring) — ambil jam 12',
  catatan: 'Semua dibungkus terpisah, sambal di plastik kecil',
};
const BARIS_TIKET: KitchenTicketItem[] = [
  { nama: 'Nasi Goreng Kampung Spesial Telur Ceplok Setengah Matang', qty: 2, satuan: 'porsi', catatan: 'Pedas level 3, tanpa kerupuk' },
  { nama: 'A'.repeat(60), qty: 1 },
  { nama: 'Daging Sapi Giling', qty: 0.1, satuan: 'kg' },
  { nama: 'Daging Ayam Giling', qty: 0.2, satuan: 'kg', catatan: 'Dipisah' },
];

describe('layout primitives', () => {
  it.each([
    ['abc', 32, '              abc'],
    ['x'.repeat(40), 32, 'x'.repeat(40)],
    ['', 5, '  '],
    ['Kopi \u2026', 10, ' Kopi \u2026'],
  ])('tengah(%j, %i)', (t, w, want) => expect(tengah(t, w)).toBe(want));

  it('two columns keep at least one space and are never cut', () => {
    expect(duaKolom('a', 'b', 5)).toBe('a   b');
    expect(duaKolom('x'.repeat(30), 'y'.repeat(5), 32)).toBe('x'.repeat(30) + ' ' + 'y'.repeat(5));
  });

  it('receipt wrap leaves a long word whole; kitchen wrap cuts it', () => {
    expect(bungkus('  satu dua   tiga empat ', 9)).toEqual(['satu dua', 'tiga', 'empat']);
    expect(bungkus('ab ' + 'x'.repeat(12) + ' cd', 5)).toEqual(['ab', 'x'.repeat(12), 'cd']);
    expect(bungkusDapur('ab ' + 'x'.repeat(12) + ' cd', 5)).toEqual(['ab', 'xxxxx', 'xxxxx', 'xx cd']);
    expect(bungkus('', 10)).toEqual([]);
  });

  it.each([
    [-200, '-200'],
    [300, '+300'],
    [-1_234_567, '-1.234.567'],
  ])('teksPembulatan(%i)', (n, want) => expect(teksPembulatan(n)).toBe(want));
});

describe('folding to printable ASCII', () => {
  it.each([
    ['Kopi \u2014 susu \u2013 es', 'Kopi - susu - es'],
    ['\u2018a\u2019 \u201cb\u201d', `'a' "b"`],
    ['tunggu\u2026', 'tunggu...'],
    ['A\u00b7B\u00a0C', 'A-B C'],
    ['2 \u00d7 3', '2 x 3'],
    ['Caf\u00e9 \u{1F600}!', 'Caf? ?!'],
    ['baris\nkedua', 'baris\nkedua'],
    ['es\x1bp\x00\x19\xfa teh\x1dV', 'es?p??? teh?V'],
    ['tab\there\r\n\x7f', 'tab?here?\n?'],
  ])('%j', (t, want) => expect(keAsciiCetak(t)).toBe(want));

  it('a product named with ESC p never reaches the printer as a drawer pulse', () => {
    const job = jobStruk(
      buildReceiptText({ name: 'Toko\x1b@' }, { ...TRX_TUNAI }, [{ nama: 'Permen \x1bp\x00\x19\xfa', qty: 1, harga: 1000 }], '58mm'),
    );
    const teks = tampilBytes(job);
    expect(teks).not.toContain('<1B>p');
    // Only the job's own commands carry ESC or GS.
    const perintah = (teks.match(/<1B>.|<1D>./g) ?? []).join(' ');
    expect(perintah).toBe('<1B>@ <1B>t <1B>a <1B>E <1B>E <1B>a <1D>V');
  });
});

describe('sales receipt', () => {
  it.each(['58mm', '80mm'])('every optional row at %s', (lebar) => {
    const teks = buildReceiptText(TOKO, TRX_LENGKAP, BARIS_LENGKAP, lebar, { reprint: true });
    cocokEmas(`struk-lengkap-${lebar}.bin`, jobStruk(teks));
  });

  it.each(['58mm', '80mm'])('a cash sale with rounding up at %s pulses the drawer after the cut', (lebar) => {
    const job = jobStruk(buildReceiptText({ name: 'Toko Makmur' }, TRX_TUNAI, BARIS_TUNAI, lebar), { bukaLaci: true });
    cocokEmas(`struk-tunai-${lebar}.bin`, job);
    expect([...job.slice(-9)]).toEqual([0x1d, 0x56, 0x42, 0x00, 0x1b, 0x70, 0x00, 0x19, 0xfa]);
    expect([...jobStruk('x', { bukaLaci: false }).slice(-4)]).toEqual([0x1d, 0x56, 0x42, 0x00]);
  });

  it('58 mm rules are 32 wide, 80 mm 48; a long store name is printed whole', () => {
    const nama = 'Toko Serba Ada Sejahtera Abadi Jaya Makmur'.slice(0, 40);
    const b58 = buildReceiptText({ name: nama }, TRX_TUNAI, BARIS_TUNAI, '58mm').split('\n');
    expect(b58[0]).toBe(nama.toUpperCase());
    expect(b58[1]).toBe('='.repeat(32));
    expect(buildReceiptText({ name: 'T' }, TRX_TUNAI, BARIS_TUNAI, '80mm').split('\n')[1]).toBe('='.repeat(48));
    expect(buildReceiptText({ name: 'T' }, TRX_TUNAI, BARIS_TUNAI, 'lain').split('\n')[1]).toBe('='.repeat(48));
  });

  it('a line of 2 at 15.000 on 58 mm is exactly 32 columns; 1.5 reads 1,5 and 22.500', () => {
    const b = buildReceiptText({ name: 'T' }, TRX_TUNAI, [{ nama: 'Gula', qty: 2, harga: 15_000 }, { nama: 'Beras', qty: '1.5', harga: 15_000 }], '58mm').split('\n');
    const i = b.indexOf('Gula');
    expect(b[i + 1]).toBe('2 x 15.000' + ' '.repeat(16) + '30.000');
    expect(b[i + 1]).toHaveLength(32);
    expect(b[i + 3]).toBe('1,5 x 15.000' + ' '.repeat(14) + '22.500');
  });

  it('line discounts are printed under their lines, so the lines add up to the subtotal', () => {
    const b = buildReceiptText(TOKO, TRX_LENGKAP, BARIS_LENGKAP, '58mm').split('\n');
    const nilai = (s: string) => Number(s.trim().split(/\s+/).pop()!.replace(/\./g, ''));
    const awal = b.indexOf('-'.repeat(32)) + 1;
    const akhir = b.indexOf('-'.repeat(32), awal);
    const jumlah = b.slice(awal, akhir).filter((s) => /^(\d|  Diskon)/.test(s)).reduce((s, x) => s + nilai(x), 0);
    expect(jumlah).toBe(TRX_LENGKAP.subtotal);
    expect(b).toContain('  Diskon' + ' '.repeat(18) + '-2.400');
    expect(b).toContain('  Diskon' + ' '.repeat(18) + '-1.600');
  });

  it.each([
    ['no method: the amount paid is cash', {}, ['Tunai', 'Kembali'], ['Metode', 'Bayar']],
    ['QRIS: a method row and "Bayar"', { metode: 'QRIS' }, ['Metode', 'Bayar', 'Kembali'], ['Tunai']],
    ['credit with no debt left: "Sisa Hutang" 0, no change row', { metode: 'KREDIT', sisaHutang: 0 }, ['Sisa Hutang'], ['Kembali', 'Jatuh Tempo']],
    ['rounding 0 prints no row', { pembulatan: 0 }, [], ['Pembulatan']],
    ['a blank method counts as none', { metode: '  ' }, ['Tunai'], ['Metode']],
  ])('%s', (_n, ubah, ada, tiada) => {
    const b = buildReceiptText({ name: 'T' }, { ...TRX_TUNAI, ...ubah }, BARIS_TUNAI, '58mm').split('\n');
    const label = (s: string) => b.some((x) => x.startsWith(s + ' '));
    for (const s of ada) expect(label(s), s).toBe(true);
    for (const s of tiada) expect(label(s), s).toBe(false);
    if ((ubah as any).metode === 'QRIS') expect(b).toContain('Metode' + ' '.repeat(22) + 'QRIS');
    if ((ubah as any).sisaHutang === 0) expect(b).toContain('Sisa Hutang' + ' '.repeat(20) + '0');
  });

  it('rounding -200 and +300 are signed', () => {
    const b = (n: number) => buildReceiptText({ name: 'T' }, { ...TRX_TUNAI, pembulatan: n }, BARIS_TUNAI, '58mm');
    expect(b(-200)).toContain('Pembulatan' + ' '.repeat(18) + '-200\n');
    expect(b(300)).toContain('Pembulatan' + ' '.repeat(18) + '+300\n');
  });

  it('the customer row: hidden by the header, never for the walk-in customer', () => {
    const b = (toko: PrinterStore, pelanggan: string) => buildReceiptText(toko, { ...TRX_TUNAI, pelanggan }, BARIS_TUNAI, '58mm');
    expect(b({ name: 'T' }, ' Budi ')).toContain('Pelanggan' + ' '.repeat(19) + 'Budi\n');
    expect(b({ name: 'T', tampilkanPelanggan: false }, 'Budi')).not.toContain('Pelanggan');
    expect(b({ name: 'T' }, 'umum')).not.toContain('Pelanggan');
  });

  it('default closing lines, and a time that cannot be read prints the current time', () => {
    const t = buildReceiptText({ name: 'T', penutup: ['  '] }, { ...TRX_TUNAI, createdAt: 'kemarin' }, BARIS_TUNAI, '80mm');
    expect(t).toContain('Terima Kasih\n');
    expect(t).toContain('Barang yang sudah dibeli tidak dapat\n');
    const d = new Date();
    expect(t).toContain(`${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`);
    expect(t.endsWith('\n\n\n\n')).toBe(true);
  });

  it('"Total Item" adds decimal quantities exactly', () => {
    const t = buildReceiptText({ name: 'T' }, TRX_TUNAI, [{ nama: 'a', qty: '0.1', harga: 1 }, { nama: 'b', qty: 0.2, harga: 1 }], '58mm');
    expect(t).toContain('Total Item' + ' '.repeat(19) + '0,3\n');
  });
});

describe('kitchen ticket', () => {
  it.each(['58mm', '80mm'])('long names, units, notes and the order summary at %s', (lebar) => {
    cocokEmas(`tiket-dapur-${lebar}.bin`, jobTeks(buildKotText(TIKET, BARIS_TIKET, lebar, { reprint: true })));
  });

  it('a 60-character name of quantity 2 on 58 mm is cut into 28-column pieces under a 4-space indent', () => {
    const b = buildKotText(TIKET, [{ nama: 'B'.repeat(60), qty: 2 }], '58mm').split('\n');
    const i = b.findIndex((s) => s.startsWith('2 x '));
    expect(b.slice(i, i + 3)).toEqual(['2 x ' + 'B'.repeat(28), '    ' + 'B'.repeat(28), '    ' + 'B'.repeat(4)]);
  });

  it('"Total item" of 0.1 + 0.2 kg reads 0.3, free of float noise', () => {
    const t = buildKotText({ ...TIKET, catatan: null }, [{ nama: 'a', qty: 0.1 }, { nama: 'b', qty: 0.2 }], '58mm');
    expect(t).toContain('Total item' + ' '.repeat(19) + '0.3\n');
    expect(t).toContain('0.1 x a\n');
  });
});

describe('jobs', () => {
  it('text job', () => {
    cocokEmas('teks.bin', jobTeks('PRE-BILL Meja 4 \u00d7 2\nKopi \u2014 Rp 18.000\nCatatan: \u201cjangan pedas\u201d\x1b\n'));
  });

  it('the drawer job is the pulse alone', () => {
    expect([...jobLaci()]).toEqual([0x1b, 0x70, 0x00, 0x19, 0xfa]);
    cocokEmas('laci.bin', jobLaci());
  });

  it('a logo raster comes first, centred, followed by a line feed', () => {
    const logo = Uint8Array.from([0x1d, 0x76, 0x30, 0x00, 1, 0, 1, 0, 0x80]);
    const job = jobStruk('NAMA\nisi\n', { logo });
    expect(tampilBytes(job)).toBe('<1B>@<1B>t<00><1B>a<01><1D>v0<00><01><00><01><00><80>\u21b5\n<1B>E<01>NAMA\u21b5\n<1B>E<00><1B>a<00>isi\u21b5\n\u21b5\n\u21b5\n\u21b5\n\u21b5\n<1D>VB<00>');
    expect(tampilBytes(jobStruk('NAMA\n', { logo: new Uint8Array() }))).not.toContain('<1D>v');
  });
});
