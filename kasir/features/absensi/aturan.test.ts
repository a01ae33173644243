import { describe, expect, it } from 'vitest';

// The store's clock: times are shown in the device's zone, which for these cases is Jakarta's.
process.env.TZ = 'Asia/Jakarta';
import { bolehSimpanPin, isianPin, kartuTerminal, lamaBekerja, petunjukAbsensi, radiusDariIsian, terminalTerlihat, waktuSingkat } from './aturan';

describe('settings rules', () => {
  it.each([
    ['', 100],
    ['  ', 100],
    ['250', 250],
    ['10', 10],
    ['1a5', 15],
  ])('radius %j → %d', (t, want) => expect(radiusDariIsian(t)).toBe(want));

  it.each([
    ['12ab34', '1234', false],
    ['12345', '12345', false],
    ['1234567', '123456', true],
    ['12 34-56', '123456', true],
  ])('PIN field %j keeps %j (save %s)', (t, want, boleh) => {
    expect(isianPin(t)).toBe(want);
    expect(bolehSimpanPin(isianPin(t))).toBe(boleh);
  });

  const kini = Date.parse('2026-12-19T03:00:00Z');
  it.each([
    [{ status: 'ACTIVE', deviceLabel: 'Tab A', lastSeenAt: '2026-12-19T02:30:00Z' }, 'Aktif', /^Tab A · terlihat 19 Des 09:30$/, 'Pindahkan'],
    [{ status: 'ACTIVE', deviceLabel: '', lastSeenAt: null }, 'Aktif', /^Perangkat · terlihat —$/, 'Pindahkan'],
    [{ status: 'PENDING', pairCodeExpiresAt: '2026-12-19T03:05:00Z' }, 'Belum dipasang', /^Kode berlaku s\.d\. 19 Des 10:05$/, 'Kode baru'],
    [{ status: 'PENDING', pairCodeExpiresAt: '2026-12-19T02:55:00Z' }, 'Belum dipasang', /^Kode kedaluwarsa$/, 'Kode baru'],
    [{ status: 'PENDING', pairCodeExpiresAt: null }, 'Belum dipasang', /^Kode kedaluwarsa$/, 'Kode baru'],
  ])('terminal card %#', (t, status, baris, tombol) => {
    const k = kartuTerminal({ id: '1', label: 'T', locationMode: 'OFF', ...t } as any, kini);
    expect(k.status).toBe(status);
    expect(k.baris).toMatch(baris);
    expect(k.tombol).toBe(tombol);
  });

  it('revoked terminals are not listed', () => {
    const l = [{ status: 'ACTIVE' }, { status: 'REVOKED' }, { status: 'PENDING' }] as any[];
    expect(terminalTerlihat(l).map((t) => t.status)).toEqual(['ACTIVE', 'PENDING']);
  });

  it.each([
    ['2026-12-19T01:00:00Z', Date.parse('2026-12-19T09:05:00Z'), '8j 5m'],
    // A device clock behind the server: the check-in lies ahead of it.
    ['2026-12-19T10:05:00Z', Date.parse('2026-12-19T09:00:00Z'), '0j 0m'],
    ['rusak', 0, '0j 0m'],
  ])('lamaBekerja(%s)', (a, b, want) => expect(lamaBekerja(a, b)).toBe(want));

  it('waktuSingkat without a time', () => expect(waktuSingkat(null)).toBe('—'));

  it('switch hints', () => {
    expect(petunjukAbsensi({ aktif: true, eksplisit: null })).toMatch(/^Otomatis aktif/);
    expect(petunjukAbsensi({ aktif: false, eksplisit: null })).toMatch(/^Otomatis nonaktif/);
    expect(petunjukAbsensi({ aktif: true, eksplisit: true })).toBe('Diaktifkan pengelola toko.');
    expect(petunjukAbsensi({ aktif: false, eksplisit: false })).toMatch(/^Dinonaktifkan/);
  });
});
