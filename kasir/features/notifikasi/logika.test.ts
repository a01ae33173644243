import { describe, expect, it } from 'vitest';
import { belumDibacaUntuk, kelompokkanHari, labelHari, setelahDibaca, teksLencanaBel, waktuRelatif, warnaTingkat, type FeedNotifikasi } from './logika';

// Local times (the test runs in the machine's zone, as the page does).
const kini = new Date(2026, 11, 19, 10, 0, 0);
const lalu = (ms: number) => new Date(kini.getTime() - ms).toISOString();

describe('times', () => {
  it.each<[string, string, string]>([
    ['59 s ago', lalu(59_000), 'baru saja'],
    ['60 s ago', lalu(60_000), '1 mnt lalu'],
    ['59 min ago', lalu(59 * 60_000), '59 mnt lalu'],
    ['61 min ago', lalu(61 * 60_000), '1 jam lalu'],
    ['23 h ago', lalu(23 * 3_600_000), '23 jam lalu'],
    ['in the future', new Date(kini.getTime() + 3_600_000).toISOString(), 'baru saja'],
  ])('%s', (_n, iso, want) => {
    expect(waktuRelatif(iso, kini)).toBe(want);
  });
  it('over a day: the local hour and minute', () => {
    expect(waktuRelatif(new Date(2026, 11, 17, 8, 5).toISOString(), kini)).toMatch(/^08[.:]05$/);
  });
  it.each<[string, Date, string]>([
    ['earlier today', new Date(2026, 11, 19, 0, 1), 'Hari ini'],
    ['yesterday 23:59', new Date(2026, 11, 18, 23, 59), 'Kemarin'],
    ['yesterday 00:00', new Date(2026, 11, 18, 0, 0), 'Kemarin'],
    ['the future', new Date(2026, 11, 20, 9, 0), 'Hari ini'],
  ])('day label %s', (_n, d, want) => {
    expect(labelHari(d.toISOString(), kini)).toBe(want);
  });
  it('two days back: the local date', () => {
    expect(labelHari(new Date(2026, 11, 17, 12).toISOString(), kini)).toBe('17 Des 2026');
  });
  it('consecutive items of a day share a caption', () => {
    const it = (id: string, d: Date) => ({ id, category: 'STOK', severity: 'INFO', title: id, createdAt: d.toISOString(), readAt: null });
    const g = kelompokkanHari([it('a', new Date(2026, 11, 19, 9)), it('b', new Date(2026, 11, 19, 1)), it('c', new Date(2026, 11, 18, 23, 59)), it('d', new Date(2026, 11, 19, 8))], kini);
    expect(g.map((x) => [x.label, x.items.map((i) => i.id)])).toEqual([
      ['Hari ini', ['a', 'b']],
      ['Kemarin', ['c']],
      ['Hari ini', ['d']],
    ]);
  });
});

describe('badge and counts', () => {
  it.each<[number, string | null]>([
    [0, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [-1, null],
  ])('%i unread', (n, want) => {
    expect(teksLencanaBel(n)).toBe(want);
  });
  it('severity colours, unknown as info', () => {
    expect(warnaTingkat('DANGER')).toBe('bg-error-500');
    expect(warnaTingkat('ANEH')).toBe('bg-info-500');
    expect(warnaTingkat(undefined)).toBe('bg-info-500');
  });
  const feed: FeedNotifikasi = {
    items: [
      { id: '1', category: 'STOK', severity: 'INFO', title: 'a', createdAt: lalu(10), readAt: null },
      { id: '2', category: 'LAPORAN', severity: 'INFO', title: 'b', createdAt: lalu(20), readAt: '2026-12-01T00:00:00.000Z' },
      { id: '3', category: 'LAPORAN', severity: 'INFO', title: 'c', createdAt: lalu(30), readAt: null },
    ],
    unread: 2,
    unreadByCategory: { STOK: 1, LAPORAN: 1 },
  };
  it('a read takes the answer counts and keeps earlier read times', () => {
    const satu = setelahDibaca(feed, { unread: 1, unreadByCategory: { STOK: 0, LAPORAN: 1 } }, '1', kini);
    expect(satu.items.map((i) => i.readAt)).toEqual([kini.toISOString(), '2026-12-01T00:00:00.000Z', null]);
    expect(satu.unread).toBe(1);
    const semua = setelahDibaca(feed, { unread: 0, unreadByCategory: {} }, null, kini);
    expect(semua.items.map((i) => i.readAt)).toEqual([kini.toISOString(), '2026-12-01T00:00:00.000Z', kini.toISOString()]);
  });
  it('the mark-all count: the chosen category, else the total', () => {
    const f = { ...feed, unreadByCategory: { STOK: 0, LAPORAN: 2 } };
    expect(belumDibacaUntuk(f, 'STOK')).toBe(0);
    expect(belumDibacaUntuk(f, null)).toBe(2);
    expect(belumDibacaUntuk(undefined, null)).toBe(0);
  });
});
