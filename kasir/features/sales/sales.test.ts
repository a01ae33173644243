import { beforeEach, describe, expect, it } from 'vitest';
import {
  PESAN_JATUH_TEMPO,
  PESAN_TANPA_HARGA_SALES,
  bangunTransaksi,
  bolehDikirimSesi,
  bolehRetur,
  kolomAngka,
  cekLanjut,
  cekPembayaran,
  cekRetur,
  dataStruk,
  formatReportValue,
  formatTanggal,
  jatuhTempoBawaan,
  jatuhTempoSah,
  labelize,
  menungguPengguna,
  notaUsulan,
  pesanSetelahSimpan,
  ringkas,
  stokTersisa,
  susunLaporan,
  type BarisSales,
  type IsianBayar,
} from './logika';
import { useSalesCartStore } from './useSalesCartStore';
import { useAuthStore } from '@/lib/auth/useAuthStore';
import { jalankanLangkahTerdaftar } from '@/lib/auth/reset';

const NBSP = '\u00a0';
const rp = (s: string) => `Rp${NBSP}${s}`;
const baris = (x: Partial<BarisSales>): BarisSales => ({
  kode: 'A1',
  nama: 'Apel',
  harga: 5000,
  setorPrice: 4000,
  qty: 1,
  maxQty: 3,
  satuan: 'pcs',
  avatar: null,
  ...x,
});
const isian = (x: Partial<IsianBayar>): IsianBayar => ({
  items: [baris({ qty: 2 })],
  pelanggan: '',
  metode: 'TUNAI',
  bayarAwal: 0,
  metodeBayarAwal: 'TUNAI',
  jatuhTempo: '2026-12-31',
  bank: '',
  keterangan: '',
  ...x,
});
const HARI_INI = new Date(2026, 11, 19, 10, 0, 0);

describe('the field-sales cart', () => {
  beforeEach(() => useSalesCartStore.getState().clear());

  it.each([
    ['no deposit price', { setorPrice: 0 }, PESAN_TANPA_HARGA_SALES],
    ['a missing deposit price', { setorPrice: null }, PESAN_TANPA_HARGA_SALES],
    // The card says "Belum ada harga SALES": a deposit figure does not make it sellable.
    ['not sellable but with a deposit price', { sellable: false, setorPrice: 4000 }, PESAN_TANPA_HARGA_SALES],
    ['no stock', { maxQty: 0 }, 'Stok habis.'],
  ])('%s is refused with its reason', (_n, ubah, alasan) => {
    const r = useSalesCartStore.getState().addItem({ kode: 'A1', nama: 'Apel', setorPrice: 4000, maxQty: 3, ...ubah });
    expect(r).toEqual({ ok: false, reason: alasan });
    expect(useSalesCartStore.getState().items).toEqual([]);
  });

  it('adds at the deposit price, gains one a tap up to the stock, then says it is short', () => {
    const s = useSalesCartStore.getState();
    const p = { kode: 'A1', nama: 'Apel', setorPrice: 4000, maxQty: 2, satuan: null };
    expect(s.addItem(p)).toEqual({ ok: true });
    expect(useSalesCartStore.getState().items[0]).toMatchObject({ harga: 4000, qty: 1, satuan: 'pcs' });
    expect(s.addItem(p)).toEqual({ ok: true });
    expect(s.addItem(p)).toEqual({ ok: false, reason: 'Stok tidak mencukupi.' });
    expect(useSalesCartStore.getState().items[0].qty).toBe(2);
  });

  it.each([
    ['within the stock', 2, 2],
    ['above the stock is clamped', 9, 3],
    ['to 0 removes the line', 0, null],
    ['below 0 removes the line', -4, null],
  ])('a quantity %s', (_n, qty, hasil) => {
    useSalesCartStore.getState().addItem({ kode: 'A1', nama: 'Apel', setorPrice: 4000, maxQty: 3 });
    useSalesCartStore.getState().updateQty('A1', qty);
    const items = useSalesCartStore.getState().items;
    expect(items.length ? items[0].qty : null).toBe(hasil);
  });

  it('a price is never below 0, a first payment neither; clear brings a fresh due date', () => {
    const s = useSalesCartStore.getState();
    s.addItem({ kode: 'A1', nama: 'Apel', setorPrice: 4000, maxQty: 3 });
    s.setHarga('A1', -10);
    s.setBayarAwal(-5);
    expect(useSalesCartStore.getState().items[0].harga).toBe(0);
    expect(useSalesCartStore.getState().bayarAwal).toBe(0);
    s.setJatuhTempo('2000-01-01');
    s.clear();
    expect(useSalesCartStore.getState()).toMatchObject({ items: [], metode: 'TUNAI', jatuhTempo: jatuhTempoBawaan() });
  });

  it('is emptied on sign-out and by a store switch, not by a sign-in', async () => {
    const isi = () => useSalesCartStore.getState().addItem({ kode: 'A1', nama: 'Apel', setorPrice: 4000, maxQty: 3 });
    useAuthStore.setState({ user: null });
    isi();
    useAuthStore.setState({ user: { id: 'u-1', name: 'Budi', email: '' } });
    expect(useSalesCartStore.getState().items).toHaveLength(1);
    useAuthStore.setState({ user: null });
    expect(useSalesCartStore.getState().items).toEqual([]);
    isi();
    await jalankanLangkahTerdaftar('kosongkanKeranjang');
    expect(useSalesCartStore.getState().items).toEqual([]);
  });

  it('totals: sold, deposit due, commission, quantity and the debt left', () => {
    const items = [baris({ qty: 2, harga: 5500 }), baris({ kode: 'B1', nama: 'Beras', harga: 12000, setorPrice: 12000, qty: 1 })];
    expect(ringkas(items, 10000)).toEqual({ totalJual: 23000, wajibSetor: 20000, komisi: 3000, totalQty: 3, sisaHutang: 13000 });
    expect(ringkas(items, 50000).sisaHutang).toBe(0);
  });

  it.each([
    ['an empty cart', [], 'Keranjang masih kosong'],
    ['a line below its deposit price names it', [baris({}), baris({ kode: 'B1', nama: 'Beras Super', harga: 11999, setorPrice: 12000 })], 'Harga jual "Beras Super" di bawah harga setor'],
    ['at the deposit price goes on', [baris({ harga: 4000 })], null],
  ])('going on to payment: %s', (_n, items, pesan) => {
    expect(cekLanjut(items)).toBe(pesan);
  });
});

describe('payment checks', () => {
  it.each([
    ['an empty cart', { items: [] }, 'Keranjang kosong'],
    ['partly paid with nothing paid', { metode: 'SEBAGIAN' as const, bayarAwal: 0 }, 'Bayar awal harus lebih dari 0'],
    ['partly paid above the total', { metode: 'SEBAGIAN' as const, bayarAwal: 10001 }, 'Bayar awal melebihi total'],
    ['partly paid equal to the total', { metode: 'SEBAGIAN' as const, bayarAwal: 10000 }, null],
    ['due date in the day-month-year form', { metode: 'TEMPO' as const, jatuhTempo: '31-12-2026' }, PESAN_JATUH_TEMPO],
    ['due date that is no calendar day', { metode: 'TEMPO' as const, jatuhTempo: '2026-02-30' }, PESAN_JATUH_TEMPO],
    ['due date before today', { metode: 'SEBAGIAN' as const, bayarAwal: 1, jatuhTempo: '2026-12-18' }, PESAN_JATUH_TEMPO],
    ['due date today', { metode: 'TEMPO' as const, jatuhTempo: '2026-12-19' }, null],
    ['cash ignores the due date field', { metode: 'TUNAI' as const, jatuhTempo: 'besok' }, null],
  ])('%s', (_n, ubah, pesan) => {
    expect(cekPembayaran(isian(ubah), HARI_INI)).toBe(pesan);
  });

  it('the default due date is a valid one, 14 days on', () => {
    expect(jatuhTempoBawaan(HARI_INI)).toBe('2027-01-02');
    expect(jatuhTempoSah(jatuhTempoBawaan(HARI_INI), HARI_INI)).toBe(true);
  });

  it.each([
    ['cash: no due date, bank or first payment', isian({ keterangan: '  ' }), { metode: 'TUNAI', pelanggan: 'Pelanggan Umum' }, ['jatuhTempo', 'bank', 'keterangan', 'bayarAwal', 'metodeBayarAwal']],
    ['transfer carries the bank', isian({ metode: 'TRANSFER', bank: ' BCA ' }), { bank: 'BCA' }, ['jatuhTempo', 'bayarAwal']],
    ['due later carries the date only', isian({ metode: 'TEMPO', pelanggan: ' Bu Sri ' }), { jatuhTempo: '2026-12-31', pelanggan: 'Bu Sri' }, ['bayarAwal', 'bank']],
    ['partly paid carries its first payment', isian({ metode: 'SEBAGIAN', bayarAwal: 3000, metodeBayarAwal: 'TRANSFER', keterangan: 'sisa minggu depan' }), { bayarAwal: 3000, metodeBayarAwal: 'TRANSFER', keterangan: 'sisa minggu depan' }, ['bank']],
  ])('the queued sale: %s', (_n, s, ada, tanpa) => {
    const t = bangunTransaksi(s, 'S261200001');
    expect(t).toMatchObject({ nota: 'S261200001', items: [{ kode: 'A1', nama: 'Apel', harga: 5000, jumlah: 2 }], ...ada });
    for (const k of tanpa) expect(t).not.toHaveProperty(k);
  });

  it.each([
    ['due later: debt is the whole total', 'TEMPO', 0, 0, 10000],
    ['partly paid equal to the total: debt 0', 'SEBAGIAN', 10000, 10000, 0],
    ['partly paid', 'SEBAGIAN', 4000, 4000, 6000],
    ['cash: paid whole, no debt row', 'TUNAI', 0, 10000, null],
  ] as const)('the receipt, %s', (_n, metode, bayarAwal, dibayar, hutang) => {
    const t = bangunTransaksi(isian({ metode, bayarAwal }), '');
    const d = dataStruk(t, { namaToko: '', namaUser: 'budi', sekarang: HARI_INI });
    expect(d.store.name).toBe('Toko Retail');
    expect(d.transaction).toMatchObject({ nota: 'Belum bernomor', kasir: 'BUDI', total: 10000, paymentAmount: dibayar, kembalian: 0, sisaHutang: hutang });
    expect(d.transaction.jatuhTempo).toBe(hutang === null ? null : '2026-12-31');
  });
});

describe('offline faults of the road', () => {
  it.each([
    ['a fresh proposal is used', 'S261200005', null, 'S261200005'],
    ['the same proposal a second time is not', 'S261200005', 'S261200005', ''],
    ['a fresh catalogue answer brings a new one', 'S261200006', 'S261200005', 'S261200006'],
    ['no proposal', '', null, ''],
  ])('receipt number: %s', (_n, next, dipakai, hasil) => {
    expect(notaUsulan(next, dipakai)).toBe(hasil);
  });

  const row = (status: string, jumlah: number, synced_at: string | null = null, kode = 'A1') => ({
    id: 'sales-' + Math.random(),
    status,
    synced_at,
    data: JSON.stringify({ nota: '', items: [{ kode, nama: 'x', harga: 5000, jumlah }] }),
  });
  const diambil = Date.parse('2026-12-19T03:00:00Z');
  it.each([
    ['no unsent sales', [], 3],
    ['an unsent sale lowers it', [row('PENDING', 1)], 2],
    ['a failed one still holds its goods', [row('FAILED', 2)], 1],
    ['a sale sent after the catalogue was fetched', [row('SYNCED', 1, '2026-12-19T04:00:00Z')], 2],
    ['a sale sent before it is already in the catalogue', [row('SYNCED', 1, '2026-12-19T02:00:00Z')], 3],
    ['a dead one gave its goods back', [row('DEAD', 1)], 3],
    ['another product does not count', [row('PENDING', 1, null, 'B1')], 3],
    ['never below 0', [row('PENDING', 2), row('PENDING', 2)], 0],
  ])('stock left: %s', (_n, rows, sisa) => {
    expect(stokTersisa(3, 'A1', rows, diambil)).toBe(sisa);
  });

  it.each([
    ['an old row without a user goes with anyone', { user_id: null, user_nama: null }, 'u-2', true, null],
    ['his own row', { user_id: 'u-1', user_nama: 'Budi' }, 'u-1', true, null],
    ["another salesman's row waits", { user_id: 'u-1', user_nama: 'Budi' }, 'u-2', false, 'Menunggu Budi masuk'],
    ['signed out: waits too', { user_id: 'u-1', user_nama: 'Budi' }, null, false, 'Menunggu Budi masuk'],
  ])('whose session sends a row: %s', (_n, r, pengguna, boleh, pesan) => {
    expect(bolehDikirimSesi(r, pengguna)).toBe(boleh);
    expect(menungguPengguna(r, pengguna)).toBe(pesan);
  });

  it.each([
    ['offline', false, 'PENDING', 'info', 'Transaksi tersimpan (offline — akan disinkronkan nanti)'],
    ['this sale went through (an older row failed again)', true, 'SYNCED', 'sukses', 'Transaksi tersimpan'],
    ['this sale failed', true, 'FAILED', 'galat', 'Transaksi tersimpan tapi gagal disinkronkan — cek Riwayat'],
    ['this sale was refused for good', true, 'DEAD', 'galat', 'Transaksi tersimpan tapi gagal disinkronkan — cek Riwayat'],
  ])('the toast after saving: %s', (_n, online, status, jenis, pesan) => {
    expect(pesanSetelahSimpan(online, status)).toEqual({ jenis, pesan });
  });

  it.each([
    [0, 3, 0, 'Jumlah retur harus lebih dari 0'],
    [-1, 3, 0, 'Jumlah retur harus lebih dari 0'],
    [5, 3, 0, 'Maksimal 3 bisa diretur'],
    [2, 3, 2, 'Maksimal 1 bisa diretur'],
    [1, 3, 3, 'Maksimal 0 bisa diretur'],
    [1, 3, 2, null],
    [3, 3, 0, null],
  ])('return of %s of %s sold, %s back already', (qty, jumlah, sudah, pesan) => {
    expect(cekRetur(qty, jumlah, sudah)).toBe(pesan);
  });
});

describe('report values', () => {
  it.each([
    [150000, 'omzet', {}, rp('150.000')],
    [150000, 'totalTransaksi', {}, '150000'],
    ['-2500', 'labaBersih', {}, `-${rp('2.500')}`],
    [12, 'jumlah', {}, rp('12')],
    [12, 'jumlah', { jumlahSebagaiQty: true }, '12'],
    ['12', 'jumlahTransaksi', {}, '12'],
    [7, 'stockCount', {}, '7'],
    ['2025-01-31', 'tanggal', {}, '31/01/2025'],
    ['2025-01-31', 'jatuhTempo', {}, '31/01/2025'],
    ['besok', 'tglKirim', {}, 'besok'],
    ['Bensin', 'kategori', {}, 'Bensin'],
    [null, 'omzet', {}, '-'],
    ['', 'kategori', {}, '-'],
    [true, 'lunas', {}, 'Ya'],
    [false, 'lunas', {}, 'Tidak'],
    [{ a: 1 }, 'rincian', {}, null],
    [[1], 'items', {}, null],
  ])('%j for %s', (v, f, o, hasil) => {
    expect(formatReportValue(v, f, o)).toBe(hasil);
  });

  it('a date-only text is the calendar date it names in any time zone; a time is its local date', () => {
    const tz = process.env.TZ;
    try {
      // West of UTC a date-only text read as a UTC midnight would fall on the day before.
      process.env.TZ = 'America/New_York';
      expect(new Date('2025-01-31').getDate()).toBe(30);
      expect(formatTanggal('2025-01-31')).toBe('31/01/2025');
      expect(formatTanggal('2025-01-01')).toBe('01/01/2025');
      expect(formatReportValue('2025-01-31', 'tanggal')).toBe('31/01/2025');
      expect(formatTanggal('2025-01-31T02:00:00.000Z')).toBe('30/01/2025');
    } finally {
      if (tz === undefined) delete process.env.TZ;
      else process.env.TZ = tz;
    }
  });

  it.each([
    ['grossProfit', 'Gross Profit'],
    ['total_item', 'Total item'],
    ['stock-assets', 'Stock assets'],
    ['omzet', 'Omzet'],
    ['cashDiTangan', 'Cash Di Tangan'],
  ])('label of %s', (k, l) => {
    expect(labelize(k)).toBe(l);
  });

  it.each([
    ['numbers and numeric text', [{ v: 1 }, { v: '2500' }, { v: '-3' }], true],
    ['missing values count as numeric', [{ v: null }, {}, { v: '' }, { v: 4 }], true],
    ['one text makes it left-aligned', [{ v: 1 }, { v: 'Bensin' }], false],
    ['a date text is not a number', [{ v: '2025-01-31' }], false],
  ])('a table column right-aligned: %s', (_n, rows, kanan) => {
    expect(kolomAngka(rows as Record<string, unknown>[], 'v')).toBe(kanan);
  });

  it.each([
    ['S261200001', true],
    ['SN261200001', false],
    ['', false],
  ])('a return offered for %j: %s', (nota, boleh) => {
    expect(bolehRetur(nota)).toBe(boleh);
  });

  it('splits an answer into values, cards and tables of at most 50 rows', () => {
    const b = susunLaporan({
      omzet: 25000,
      totalTransaksi: 2,
      kosong: {},
      rincian: { komisi: 5000, catatan: { x: 1 } },
      harian: Array.from({ length: 60 }, (_, i) => ({ tanggal: '2026-12-01', omzet: i, extra: { a: 1 } })),
      tanpaBaris: [],
    });
    expect(b.nilai).toEqual([
      { label: 'Omzet', teks: rp('25.000') },
      { label: 'Total Transaksi', teks: '2' },
    ]);
    expect(b.kartu).toEqual([{ judul: 'Rincian', nilai: [{ label: 'Komisi', teks: rp('5.000') }] }]);
    expect(b.tabel).toHaveLength(1);
    expect(b.tabel[0]).toMatchObject({ judul: 'Harian (60)', kolom: ['tanggal', 'omzet'] });
    expect(b.tabel[0].baris).toHaveLength(50);
  });
});
