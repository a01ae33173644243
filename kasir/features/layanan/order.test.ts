import { describe, expect, it } from 'vitest';
import { bacaItemOrder, bacaJadwal, barisRiwayatOrder, cekDurasi, formatKoordinat, parseKoordinat, peringatanJadwalTagih, presetItemOrder, validasiOrderJadwal } from './order';
import { presetDari } from './jenis';

describe('coordinates', () => {
  it.each([
    ['https://www.google.com/maps/place/X/@-7.1,107.1,17z/data=!3m1!4b1!4m6!3m5!8m2!3d-7.0212!4d107.8601', -7.0212, 107.8601],
    ['https://maps.google.com/?q=-7.02,107.86', -7.02, 107.86],
    ['https://maps.google.com/?q=-7.02%2C107.86', -7.02, 107.86],
    ['https://www.google.com/maps/dir/?api=1&destination=-6.2,106.8', -6.2, 106.8],
    ['https://www.google.com/maps/@-6.175,106.827,15z', -6.175, 106.827],
    [' -7.02, 107.86 ', -7.02, 107.86],
    ['-7.02 107.86', -7.02, 107.86],
  ])('%s', (t, lat, lng) => expect(parseKoordinat(t)).toEqual({ latitude: lat, longitude: lng }));
  it.each(['91, 10', '10, 181', 'Jl. Merdeka 1', '', '1234.5, 10'])('refuses %j', (t) => expect(parseKoordinat(t)).toBeNull());
  it('writes six decimals', () => expect(formatKoordinat(-7.0212, 107.8601)).toBe('-7.021200, 107.860100'));
});

describe('schedule checks', () => {
  it.each([
    ['2026-12-20', '9:30', null],
    ['2026-12-20', '09:00', null],
    ['2026-12-20', '930', 'Jam harus berformat HH:MM.'],
    ['20-12-2026', '09:00', 'Tanggal harus berformat YYYY-MM-DD.'],
    ['2026-12-20', '24:00', 'Jadwal tidak valid.'],
    ['2026-12-20', '09:60', 'Jadwal tidak valid.'],
    ['2026-02-30', '09:00', 'Jadwal tidak valid.'],
  ])('%s %s', (tgl, jam, galat) => {
    const r = bacaJadwal(tgl, jam);
    expect('galat' in r ? r.galat : null).toBe(galat);
  });
  it('a time of 9:30 is that local time', () => {
    const r = bacaJadwal('2026-12-20', '9:30') as { jadwal: Date };
    expect([r.jadwal.getHours(), r.jadwal.getMinutes(), r.jadwal.getDate()]).toEqual([9, 30, 20]);
  });
  it.each([['', null], ['90', null], ['0', 'Durasi harus berupa menit lebih dari 0.'], ['1,5', 'Durasi harus berupa menit lebih dari 0.']])('duration %j', (t, g) =>
    expect(cekDurasi(t)).toBe(g),
  );
  it('needs a time and a talent', () => {
    expect(validasiOrderJadwal({ jadwal: '', talentId: 'u' })).toBe('Jadwal order wajib diisi.');
    expect(validasiOrderJadwal({ jadwal: '2026-12-20T02:00:00.000Z', talentId: null })).toBe('Talent wajib dipilih untuk order berjadwal.');
    expect(validasiOrderJadwal({ jadwal: '2026-12-20T02:00:00.000Z', talentId: 'u' })).toBeNull();
  });
});

describe('charging an order of another day', () => {
  const sekarang = new Date(2026, 11, 19, 8, 0);
  const hari = () => 'Jumat, 18 Desember';
  it('yesterday late in the evening is one day ago', () =>
    expect(peringatanJadwalTagih(new Date(2026, 11, 18, 23, 30), sekarang, hari)).toBe(
      'Order ini dijadwalkan Jumat, 18 Desember (1 hari lalu). Pastikan ini order yang benar — order lain dengan layanan yang sama bisa ada di daftar.',
    ));
  it('today shows none', () => expect(peringatanJadwalTagih(new Date(2026, 11, 19, 23, 59), sekarang, hari)).toBeNull());
  it('the day after tomorrow is two days ahead', () =>
    expect(peringatanJadwalTagih(new Date(2026, 11, 21, 0, 1), sekarang, hari)).toBe('Order ini dijadwalkan Jumat, 18 Desember (2 hari lagi). Pastikan ini order yang benar.'));
});

describe('an extra item of a running order', () => {
  const freon = presetDari({ id: 'freon', jenis: 'JASA', nama: 'Isi Freon', hargajual: 50000 });
  const kabel = presetDari({ id: 'kabel', jenis: 'JASA', nama: 'Kabel per meter', hargajual: 8000, skalaQty: 10 });
  const tarik = presetDari({ id: 'tarik', jenis: 'TARIK', nama: 'Tarik Tunai', fee: 5000, feeMode: 'DEDUCTED' });
  it.each([
    ['no service chosen', null, '2', 0, { galat: 'Pilih layanan dari katalog.' }],
    ['a whole quantity', freon, '2', 0, { item: { produkId: 'freon', qty: 2, catatan: null } }],
    ['below one', kabel, '0,5', 0, { galat: 'Jumlah minimal 1.' }],
    ['zero', freon, '0', 0, { galat: 'Jumlah minimal 1.' }],
    ['empty', freon, ' ', 0, { galat: 'Jumlah tidak valid.' }],
    ['a fraction at a finer scale', kabel, '2,5', 0, { item: { produkId: 'kabel', qty: 2.5, catatan: null } }],
    ['a fraction at scale 1', freon, '1,5', 0, { galat: 'Jumlah tidak valid.' }],
    ['not a number', freon, 'dua', 0, { galat: 'Jumlah tidak valid.' }],
    ['a withdrawal takes its principal, not a quantity', tarik, 'x', 200000, { item: { produkId: 'tarik', harga: 200000, catatan: null } }],
    ['a withdrawal without principal', tarik, '1', 0, { galat: 'Nominal pokok harus > 0.' }],
  ] as const)('%s', (_, p, qty, pokok, hasil) => expect(bacaItemOrder(p, qty, pokok, '  ')).toEqual(hasil));

  it('keeps the reason and offers only unscheduled active services', () => {
    expect(bacaItemOrder(freon, '1', 0, ' pipa bocor ')).toEqual({ item: { produkId: 'freon', qty: 1, catatan: 'pipa bocor' } });
    const ac = presetDari({ id: 'ac', jenis: 'JASA', nama: 'Servis AC', hargajual: 150000, perluJadwal: true });
    const mati = presetDari({ id: 'mati', jenis: 'JASA', nama: 'Lama', hargajual: 1, aktif: false });
    expect(presetItemOrder([ac, freon, mati, tarik]).map((p) => p.id)).toEqual(['freon', 'tarik']);
  });
});

describe('talent history rows', () => {
  const fmt = { jam: (t: string) => t.slice(11, 16), tanggal: (t: string) => t.slice(0, 10), uang: (n: number) => n.toLocaleString('id-ID') };
  const sesi = [
    { orderId: 'o1', checkIn: '2026-03-02T09:00:00Z', checkOut: '2026-03-02T10:25:00Z', durasiMenit: 85 },
    { orderId: 'o2', checkIn: '2026-03-02T11:00:00Z', checkOut: null, durasiMenit: null },
    { orderId: 'o9', checkIn: '2026-03-02T08:00:00Z', checkOut: '2026-03-02T08:30:00Z', durasiMenit: 30 },
  ];
  it.each([
    [
      'paid: the sale detail',
      { id: 'o1', status: 'SELESAI', sudahDitagih: true, transaksiId: '41', dibayar: { metode: 'TUNAI', total: 250000 }, jadwal: '2026-03-02T09:00:00Z' },
      { status: 'Selesai', bayar: { teks: 'Dibayar TUNAI · 250.000 · ketuk untuk detail struk', ke: { detail: '41' } }, sesi: '09:00 – 10:25 · 85 menit' },
    ],
    [
      'finished, not charged: charging it',
      { id: 'o2', status: 'SELESAI', sudahDitagih: false, jadwal: '2026-03-01T09:00:00Z' },
      { status: 'Selesai', bayar: { teks: 'Belum ditagih — terima pembayaran (2026-03-01)', ke: { tagih: 'o2' } }, sesi: 'Tidak ada sesi kerja tercatat' },
    ],
    ['cancelled: nothing to pay', { id: 'o3', status: 'BATAL', sudahDitagih: false }, { status: 'Batal', bayar: null, sesi: 'Tidak ada sesi kerja tercatat' }],
  ])('%s', (_n, o, harap) => expect(barisRiwayatOrder(o, sesi, fmt)).toEqual(harap));
});
