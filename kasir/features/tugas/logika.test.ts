import { afterEach, describe, expect, it } from 'vitest';
import { hariJatuhTempo, jumlahTerbuka, labelSumber, lencanaTugas, lewatTempo } from './logika';

const zonaAsli = process.env.TZ;
afterEach(() => {
  process.env.TZ = zonaAsli;
});

describe('due day', () => {
  it('a zoned time gives its local date in Jakarta, not the UTC day', () => {
    process.env.TZ = 'Asia/Jakarta';
    expect(hariJatuhTempo('2026-12-19T18:00:00Z')).toBe('2026-12-20');
    expect(hariJatuhTempo('2026-12-19T18:00:00.000+00:00')).toBe('2026-12-20');
    expect(hariJatuhTempo('2026-12-19T10:00:00+07:00')).toBe('2026-12-19');
  });
  it.each<[string | null | undefined, string | null]>([
    ['2026-12-19', '2026-12-19'],
    ['2026-12-19T18:00:00', '2026-12-19'],
    ['', null],
    [null, null],
    ['besok', null],
  ])('%s', (v, want) => {
    expect(hariJatuhTempo(v)).toBe(want);
  });
  it('a task due at 01:00 Jakarta today (18:00 UTC yesterday) is not overdue', () => {
    process.env.TZ = 'Asia/Jakarta';
    const kini = new Date('2026-12-20T03:00:00Z'); // 10:00 in Jakarta, 20 December
    const t = { id: '1', title: 'x', dueDate: '2026-12-19T18:00:00Z', isCompleted: false };
    expect(lewatTempo(t, kini)).toBe(false);
    expect(lencanaTugas(t, kini)).toEqual({ label: '2026-12-20', tone: 'warning' });
  });
});

describe('badge', () => {
  const kini = new Date(2026, 11, 19, 12);
  it.each<[string, { dueDate?: string | null; isCompleted: boolean }, { label: string; tone: string } | null]>([
    ['due yesterday, open: overdue', { dueDate: '2026-12-18', isCompleted: false }, { label: 'Lewat · 2026-12-18', tone: 'error' }],
    ['due yesterday, completed: neutral with the day', { dueDate: '2026-12-18', isCompleted: true }, { label: '2026-12-18', tone: 'neutral' }],
    ['due today: warning', { dueDate: '2026-12-19', isCompleted: false }, { label: '2026-12-19', tone: 'warning' }],
    ['no due day', { dueDate: null, isCompleted: false }, null],
  ])('%s', (_n, t, want) => {
    expect(lencanaTugas({ id: '1', title: 't', ...t }, kini)).toEqual(want);
  });
  it('sources and the open count', () => {
    expect(labelSumber('AI_WA')).toBe('WhatsApp');
    expect(labelSumber('LAIN')).toBe('LAIN');
    expect(jumlahTerbuka([{ id: '1', title: 'a', isCompleted: true }, { id: '2', title: 'b', isCompleted: false }])).toBe(1);
  });
});
