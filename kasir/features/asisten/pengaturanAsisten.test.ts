import { describe, expect, it } from 'vitest';
import { BIDANG_SIMPAN, formKonfigAwal, isianKonfig, isianSimpan, ketikAngka, ketikBuffer, petunjukOptimasi, petunjukStaf, ringkasKonfig, tampilHarga, type DrafAi } from './pengaturanAsisten';

describe('assistant settings draft', () => {
  it('sends exactly the twelve fields in their order', () => {
    const lengkap = {
      reportEnabled: true, reportTime: '21:00', reportRecipients: 'kasir1', reportOnZeroSales: false, lowStockAlert: true, debtReminder: true,
      weeklyAnalysis: false, onboardingWa: true, expiryAlert: false, expiryAlertDays: 30, stockOptimizeEnabled: false, stockOptimizeIntervalDays: 7,
      expiryAlertDayOptions: [7, 30], staff: [], can: { edit: true }, stockOptConfigs: [], stockOptimizeLastRunDate: null,
    };
    const kirim = isianSimpan(lengkap as DrafAi);
    expect(Object.keys(kirim)).toEqual([...BIDANG_SIMPAN]);
    expect(Object.keys(kirim)).toHaveLength(12);
  });
  it('names at most six staff and the last run', () => {
    expect(petunjukStaf([{ username: 'a' }, { username: 'b' }])).toBe('Staf: a, b');
    expect(petunjukStaf('abcdefg'.split('').map((username) => ({ username })))).toBe('Staf: a, b, c, d, e, f, …');
    expect(petunjukOptimasi(null)).toBe('Belum pernah berjalan');
    expect(petunjukOptimasi('2026-12-01')).toBe('Terakhir jalan 2026-12-01');
  });
});

describe('configuration form', () => {
  it.each([
    ['1.2.3', '1.23'],
    ['1,5', '15'],
    ['..5', '.5'],
    ['2a.b5', '2.5'],
    ['', ''],
  ])('buffer typed %s keeps %s', (t, v) => expect(ketikBuffer(t)).toBe(v));
  it('prices and priority keep only digits and show grouping', () => {
    expect(ketikAngka('Rp 12.500abc')).toBe('12500');
    expect(tampilHarga('1250000')).toBe('1.250.000');
    expect(tampilHarga('')).toBe('');
  });
  it('starts a new configuration with its defaults and sends the empty fields as their fallbacks', () => {
    const f = formKonfigAwal();
    expect(f).toEqual({ name: '', min: '0', max: '', buffer: '1.5', priority: '0' });
    expect(isianKonfig({ name: '  Murah ', min: '', max: '', buffer: '', priority: '' })).toEqual({ name: 'Murah', minPrice: 0, maxPrice: null, safetyBuffer: 1, priority: 0 });
    expect(isianKonfig({ name: 'X', min: '1000', max: '20000', buffer: '1.2.3', priority: '2' }, 7)).toEqual({ id: 7, name: 'X', minPrice: 1000, maxPrice: 20000, safetyBuffer: 1.23, priority: 2 });
    // A buffer of a lone point is no number: it falls back rather than going out as null.
    expect(isianKonfig({ name: 'X', min: '0', max: '', buffer: '.', priority: '0' }).safetyBuffer).toBe(1);
  });
  it('edits an existing configuration with max empty for none, and describes it', () => {
    const c = { id: 3, name: 'Grosir', minPrice: 50000, maxPrice: null, safetyBuffer: 1.5, priority: 1 };
    expect(formKonfigAwal(c)).toEqual({ name: 'Grosir', min: '50000', max: '', buffer: '1.5', priority: '1' });
    expect(ringkasKonfig(c)).toBe('Harga 50.000 – ∞ · buffer ×1.5 · prioritas 1');
    expect(ringkasKonfig({ ...c, maxPrice: 1250000 })).toBe('Harga 50.000 – 1.250.000 · buffer ×1.5 · prioritas 1');
  });
});
