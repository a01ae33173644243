import { describe, expect, it } from 'vitest';
import { ApiError, NetworkError } from '@/lib/api';
import {
  AWAL,
  adalahTerminalMati,
  arahSetelahGalat,
  bolehKembaliSaatDiam,
  durasiTeks,
  fotoDalam,
  judulGalat,
  kurangiKiosk,
  petakanGalat,
  selisihJamServer,
  type AksiKiosk,
  type KaryawanKiosk,
  type KeadaanKiosk,
} from './kiosk';

const budi: KaryawanKiosk = { userId: 'budi', nama: 'Budi', pinAktif: true, next: 'IN' };
const tanpaPin: KaryawanKiosk = { ...budi, pinAktif: false };
const hasil = { nama: 'Budi', arah: 'IN' as const, waktu: '2026-12-19T01:00:00.000Z' };

const siaga: KeadaanKiosk = AWAL;
const kode: KeadaanKiosk = { tahap: 'kode', kode: 'budi', memuat: false, galat: 'x' };
const kodeMemuat: KeadaanKiosk = { tahap: 'kode', kode: 'budi', memuat: true, galat: null };
const pin = (p: string, fotoUri: string | null = null, k = budi): KeadaanKiosk => ({ tahap: 'pin', karyawan: k, pin: p, galat: null, fotoUri });
const foto: KeadaanKiosk = { tahap: 'foto', karyawan: budi, pin: '120845' };
const kirim = (fotoUri: string | null = 'blob:1'): KeadaanKiosk => ({ tahap: 'kirim', karyawan: budi, pin: '120845', fotoUri });
const hasilS: KeadaanKiosk = { tahap: 'hasil', hasil };
const galat: KeadaanKiosk = { tahap: 'galat', judul: 'Absen gagal', pesan: 'x' };
const semua = [siaga, kode, kodeMemuat, pin('12'), foto, kirim(), hasilS, galat];

describe('kurangiKiosk', () => {
  it('BATAL returns to idle from every stage', () => {
    for (const s of semua) expect(kurangiKiosk(s, { type: 'BATAL' })).toEqual(AWAL);
  });

  // [name, state, action, expected] ; "same" means the very state object comes back.
  const kasus: [string, KeadaanKiosk, AksiKiosk, KeadaanKiosk | 'same'][] = [
    ['MULAI from idle', siaga, { type: 'MULAI' }, { tahap: 'kode', kode: '', memuat: false, galat: null }],
    ['MULAI ignored in code', kode, { type: 'MULAI' }, 'same'],
    ['KODE sets text, clears error', kode, { type: 'KODE', kode: 'ani' }, { tahap: 'kode', kode: 'ani', memuat: false, galat: null }],
    ['KODE cut at 100', kode, { type: 'KODE', kode: 'a'.repeat(150) }, { tahap: 'kode', kode: 'a'.repeat(100), memuat: false, galat: null }],
    ['KODE ignored while loading', kodeMemuat, { type: 'KODE', kode: 'x' }, 'same'],
    ['KODE ignored in pin', pin(''), { type: 'KODE', kode: 'x' }, 'same'],
    ['IDENTIFIKASI loads', kode, { type: 'IDENTIFIKASI' }, { tahap: 'kode', kode: 'budi', memuat: true, galat: null }],
    ['IDENTIFIKASI ignored for blank code', { tahap: 'kode', kode: '   ', memuat: false, galat: null }, { type: 'IDENTIFIKASI' }, 'same'],
    ['IDENTIFIKASI ignored while loading', kodeMemuat, { type: 'IDENTIFIKASI' }, 'same'],
    ['IDENTIFIKASI_OK to pin', kodeMemuat, { type: 'IDENTIFIKASI_OK', karyawan: budi }, pin('')],
    ['IDENTIFIKASI_OK ignored when not loading', kode, { type: 'IDENTIFIKASI_OK', karyawan: budi }, 'same'],
    ['IDENTIFIKASI_GAGAL shows message', kodeMemuat, { type: 'IDENTIFIKASI_GAGAL', pesan: 'Tidak dikenal' }, { tahap: 'kode', kode: 'budi', memuat: false, galat: 'Tidak dikenal' }],
    ['IDENTIFIKASI_GAGAL ignored in idle', siaga, { type: 'IDENTIFIKASI_GAGAL', pesan: 'x' }, 'same'],
    ['PIN_DIGIT appends', pin('12'), { type: 'PIN_DIGIT', digit: '3' }, pin('123')],
    ['PIN_DIGIT seventh digit ignored', pin('123456'), { type: 'PIN_DIGIT', digit: '7' }, 'same'],
    ['PIN_DIGIT letter ignored', pin('12'), { type: 'PIN_DIGIT', digit: 'a' }, 'same'],
    ['PIN_DIGIT two characters ignored', pin('12'), { type: 'PIN_DIGIT', digit: '34' }, 'same'],
    ['PIN_DIGIT ignored without a PIN set', pin('', null, tanpaPin), { type: 'PIN_DIGIT', digit: '1' }, 'same'],
    ['PIN_DIGIT ignored in photo', foto, { type: 'PIN_DIGIT', digit: '1' }, 'same'],
    ['PIN_HAPUS removes last', pin('123'), { type: 'PIN_HAPUS' }, pin('12')],
    ['PIN_HAPUS on empty stays empty', pin(''), { type: 'PIN_HAPUS' }, pin('')],
    ['PIN_HAPUS ignored in kirim', kirim(), { type: 'PIN_HAPUS' }, 'same'],
    ['PIN_SELESAI photo needed, none held', pin('120845'), { type: 'PIN_SELESAI', perluFoto: true }, foto],
    ['PIN_SELESAI photo needed, held', pin('120845', 'blob:9'), { type: 'PIN_SELESAI', perluFoto: true }, kirim('blob:9')],
    ['PIN_SELESAI photo not needed', pin('120845'), { type: 'PIN_SELESAI', perluFoto: false }, kirim(null)],
    ['PIN_SELESAI at five digits ignored', pin('12084'), { type: 'PIN_SELESAI', perluFoto: false }, 'same'],
    ['FOTO_OK to kirim', foto, { type: 'FOTO_OK', uri: 'blob:2' }, kirim('blob:2')],
    ['FOTO_OK ignored in pin', pin('1'), { type: 'FOTO_OK', uri: 'blob:2' }, 'same'],
    ['FOTO_GAGAL to failure', foto, { type: 'FOTO_GAGAL', pesan: 'Kamera gagal' }, { tahap: 'galat', judul: 'Kamera tidak bisa dipakai', pesan: 'Kamera gagal' }],
    ['KIRIM_OK to result', kirim(), { type: 'KIRIM_OK', hasil }, hasilS],
    ['KIRIM_OK ignored in idle', siaga, { type: 'KIRIM_OK', hasil }, 'same'],
    ['KIRIM_GAGAL PIN_WRONG keeps the photo', kirim('blob:1'), { type: 'KIRIM_GAGAL', kode: 'PIN_WRONG', pesan: 'PIN salah' }, { tahap: 'pin', karyawan: budi, pin: '', galat: 'PIN salah', fotoUri: 'blob:1' }],
    ['KIRIM_GAGAL PHOTO_INVALID retakes', kirim('blob:1'), { type: 'KIRIM_GAGAL', kode: 'PHOTO_INVALID', pesan: 'x' }, foto],
    ['KIRIM_GAGAL OUTSIDE_GEOFENCE ends', kirim(), { type: 'KIRIM_GAGAL', kode: 'OUTSIDE_GEOFENCE', pesan: 'Jauh' }, { tahap: 'galat', judul: 'Di luar lokasi toko', pesan: 'Jauh' }],
    ['KIRIM_GAGAL ignored in hasil', hasilS, { type: 'KIRIM_GAGAL', kode: 'PIN_WRONG', pesan: 'x' }, 'same'],
  ];
  it.each(kasus)('%s', (_n, s, a, want) => {
    const got = kurangiKiosk(s, a);
    if (want === 'same') expect(got).toBe(s);
    else expect(got).toEqual(want);
  });
});

describe('rules', () => {
  it.each([
    ['PIN_WRONG', 'pin'],
    ['PHOTO_REQUIRED', 'foto'],
    ['PHOTO_INVALID', 'foto'],
    ['PHOTO_TOO_LARGE', 'foto'],
    ['PIN_LOCKED', 'akhir'],
    [undefined, 'akhir'],
  ])('arahSetelahGalat(%s) = %s', (k, want) => expect(arahSetelahGalat(k as any)).toBe(want));

  it.each([
    ['PIN_LOCKED', 'PIN terkunci'],
    ['TERMINAL_PAUSED', 'Terminal dijeda'],
    ['OUTSIDE_GEOFENCE', 'Di luar lokasi toko'],
    ['LOCATION_REQUIRED', 'Lokasi tidak terbaca'],
    ['DOUBLE_PUNCH', 'Absen sudah tercatat'],
    ['STATE_CHANGED', 'Status absen berubah'],
    ['STORE_LOCKED', 'Toko sedang terkunci'],
    ['NETWORK', 'Tidak ada koneksi'],
    ['KAMERA', 'Kamera tidak bisa dipakai'],
    ['toString', 'Absen gagal'],
    [undefined, 'Absen gagal'],
  ])('judulGalat(%s) = %s', (k, want) => expect(judulGalat(k as any)).toBe(want));

  it('bolehKembaliSaatDiam holds everywhere but idle and sending', () => {
    expect(semua.map((s) => [s.tahap, bolehKembaliSaatDiam(s)])).toEqual([
      ['siaga', false], ['kode', true], ['kode', true], ['pin', true], ['foto', true], ['kirim', false], ['hasil', true], ['galat', true],
    ]);
  });

  it('fotoDalam only in pin and kirim', () => {
    expect(fotoDalam(pin('1', 'blob:a'))).toBe('blob:a');
    expect(fotoDalam(kirim('blob:b'))).toBe('blob:b');
    expect(fotoDalam(foto)).toBeNull();
    expect(fotoDalam(siaga)).toBeNull();
  });

  it('selisihJamServer takes the midpoint; unreadable gives 0', () => {
    const sebelum = Date.parse('2026-12-19T01:00:00.000Z');
    expect(selisihJamServer('2026-12-19T01:05:00.100Z', sebelum, sebelum + 200)).toBe(300_000);
    expect(selisihJamServer('kemarin', sebelum, sebelum + 200)).toBe(0);
    expect(selisihJamServer(null, sebelum, sebelum)).toBe(0);
  });

  it.each([
    ['2026-12-19T01:00:00Z', '2026-12-19T09:05:59Z', '8j 5m'],
    ['2026-12-19T01:00:00Z', '2026-12-19T01:00:00Z', '0j 0m'],
    ['2026-12-19T10:00:00Z', '2026-12-19T09:00:00Z', null],
    [null, '2026-12-19T09:00:00Z', null],
    ['rusak', '2026-12-19T09:00:00Z', null],
  ])('durasiTeks(%s, %s) = %s', (a, b, want) => expect(durasiTeks(a, b as string)).toBe(want));

  it('adalahTerminalMati only for a revoked or unknown terminal', () => {
    expect(adalahTerminalMati(new ApiError('x', 403, 'TERMINAL_REVOKED'))).toBe(true);
    expect(adalahTerminalMati(new ApiError('x', 401, 'TERMINAL_UNKNOWN'))).toBe(true);
    expect(adalahTerminalMati(new ApiError('x', 401, 'PIN_WRONG'))).toBe(false);
    expect(adalahTerminalMati(new NetworkError())).toBe(false);
    expect(adalahTerminalMati(new Error('TERMINAL_REVOKED'))).toBe(false);
  });

  it('petakanGalat maps network, server and other failures', () => {
    expect(petakanGalat(new NetworkError())).toEqual({ kode: 'NETWORK', pesan: 'Terminal tidak tersambung ke server. Periksa Wi-Fi/kuota lalu coba lagi.' });
    expect(petakanGalat(new ApiError('PIN salah', 401, 'PIN_WRONG'))).toEqual({ kode: 'PIN_WRONG', pesan: 'PIN salah' });
    expect(petakanGalat(new Error(''))).toEqual({ pesan: 'Terjadi kesalahan.' });
    expect(petakanGalat('x')).toEqual({ pesan: 'Terjadi kesalahan.' });
  });
});
