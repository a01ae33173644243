import { describe, expect, it } from 'vitest';
import type { BarisLayanan, BarisTransaksi } from '@/lib/db';
import { countDead, gabungServer, gabungServerLayanan, mergeRiwayat, toEntryFromServer, toEntryFromServerLayanan } from './gabung';

const tx = (p: Partial<BarisTransaksi> & { id: string; nota: string; created_at: string }): BarisTransaksi => ({
  data: JSON.stringify({ items: [{ harga: 10000, jumlah: 2 }, { harga: 500, jumlah: '1.5', diskon_persen: 10 }], biayaRacik: 1000, paymentAmount: 50000 }),
  status: 'PENDING',
  synced_at: null,
  error: null,
  retry_count: 0,
  next_attempt_at: null,
  server_nota: null,
  ...p,
});

const ly = (p: Partial<BarisLayanan> & { id: string; created_at: string }): BarisLayanan => ({
  data: JSON.stringify({ items: [{ jenis: 'PULSA', nama: 'Pulsa 10rb', qty: 1, hargajual: 12000 }] }),
  status: 'PENDING',
  synced_at: null,
  error: null,
  retry_count: 0,
  next_attempt_at: null,
  server_nota: null,
  ...p,
});

describe('history entries', () => {
  it('merges goods and services newest first, or oldest first', () => {
    const sales = [
      tx({ id: 'a', nota: 'T261200001', created_at: '2026-12-01T02:00:00.000Z' }),
      tx({ id: 'b', nota: 'T261200002', created_at: '2026-12-01T04:00:00.000Z', server_nota: 'T261200002-1', status: 'SYNCED' }),
    ];
    const services = [
      ly({ id: 'layanan-1', created_at: '2026-12-01T03:00:00.000Z' }),
      ly({
        id: 'layanan-2',
        created_at: '2026-12-01T01:00:00.000Z',
        server_nota: 'LY000007',
        status: 'DEAD',
        error: 'Ditolak',
        data: JSON.stringify({ items: [{ jenis: 'TRANSFER', nominalPokok: 100000, fee: 5000 }, { jenis: 'TARIK', fee: 3000, feeMode: 'DEDUCTED' }] }),
      }),
    ];
    const e = mergeRiwayat(sales, services);
    expect(e.map((x) => [x.id, x.title, x.subtitle, x.total, x.itemCount])).toEqual([
      // 20,000 + 675 (750 less 75) + the compounding fee 1,000
      ['b', 'T261200002-1', 'struk: T261200002', 21675, 2],
      ['layanan-1', 'Pulsa 10rb', null, 12000, 1],
      ['a', 'T261200001', null, 21675, 2],
      ['layanan-2', 'LY000007', '2 layanan', 105000, 2],
    ]);
    expect(mergeRiwayat(sales, services, 'oldest').map((x) => x.id)).toEqual(['layanan-2', 'a', 'layanan-1', 'b']);
    expect(countDead(e)).toEqual({ total: 1, transaksi: 0, layanan: 1 });
  });

  it('a queued sale whose server number is known is listed once', () => {
    const local = mergeRiwayat([tx({ id: 'a', nota: 'T261200001', server_nota: 'T261200001-1', status: 'SYNCED', created_at: '2026-12-01T02:00:00.000Z' })], []);
    const merged = gabungServer(
      local,
      [
        { nota: 'T261200001-1', tanggal: '2026-12-01T02:00:01.000Z', kasir: 'Ani', metode: 'TUNAI', total: 21675, jumlahBaris: 2 },
        { nota: 'T261200009', tanggal: '2026-12-02', kasir: 'Budi', metode: 'QRIS', total: 5000 },
      ],
      new Set(['T261200001', 'T261200001-1']),
    );
    expect(merged.map((x) => [x.id, x.title, x.subtitle, x.jamDiketahui, x.itemCount, x.status])).toEqual([
      ['srv:T261200009', 'T261200009', 'Budi · QRIS', false, null, 'SYNCED'],
      ['a', 'T261200001-1', 'struk: T261200001', true, 2, 'SYNCED'],
    ]);
  });

  it('a sale whose answer was lost is known by its queue id until its number arrives', () => {
    const local = mergeRiwayat([tx({ id: 'T261200001-17', nota: 'T261200001', status: 'FAILED', created_at: '2026-12-01T02:00:00.000Z' })], []);
    const merged = gabungServer(
      local,
      [{ nota: 'T261200001-1', transactionId: 'T261200001-17', tanggal: '2026-12-01T02:00:00.000Z', total: 1 }],
      new Set(['T261200001', 'T261200001-17']),
    );
    expect(merged.map((x) => x.id)).toEqual(['T261200001-17']);
  });

  it('a queued service sale the server lists by its client id takes the server number', () => {
    const local = mergeRiwayat([], [ly({ id: 'layanan-1', created_at: '2026-12-01T03:00:00.000Z', status: 'SYNCED' })]);
    const merged = gabungServerLayanan(
      local,
      [
        { id: '55', nota: 'LY000055', clientId: 'layanan-1', nama: 'Pulsa 10rb', kasir: 'Ani', total: 12000, tanggal: '2026-12-01T03:00:02Z' },
        { id: '56', nota: 'LY000056', clientId: null, jenis: 'TOKEN', kasir: 'Ani', total: 20000, tanggal: '2026-12-01T05:00:00Z' },
        { id: '57', nota: null, nama: 'Fotokopi', kasir: 'Budi', total: 3000, tanggal: '2026-12-01' },
      ],
      new Set(['layanan-1']),
    );
    expect(merged.map((x) => [x.id, x.title, x.subtitle])).toEqual([
      ['srvl:56', 'LY000056', 'Token Listrik · Ani'],
      ['layanan-1', 'LY000055', 'Pulsa 10rb'],
      ['srvl:57', 'Fotokopi', 'Budi'],
    ]);
  });

  it('server rows without a time of day, and broken local rows', () => {
    expect(toEntryFromServer({ nota: 'N1', tanggal: '2026-12-05', total: 100, jumlahBaris: 3 })).toMatchObject({ jamDiketahui: false, itemCount: 3, subtitle: null });
    expect(toEntryFromServerLayanan({ id: '9', tanggal: '2026-12-05T01:00:00Z', jumlahBaris: 0 })).toMatchObject({ title: 'Jasa', itemCount: 1 });
    const rusak = mergeRiwayat([tx({ id: 'r', nota: 'T1', created_at: '2026-12-01T00:00:00Z', data: 'rusak', status: 'DEAD' })], []);
    expect(rusak[0]).toMatchObject({ total: 0, itemCount: 0, status: 'DEAD' });
  });
});
