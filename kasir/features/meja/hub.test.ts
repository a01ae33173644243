import { beforeEach, describe, expect, it, vi } from 'vitest';

const simpan = new Map<string, string>();
vi.mock('@/lib/kv', () => ({
  ambilAman: async (k: string) => simpan.get(k) ?? null,
  simpanAman: async (k: string, v: string) => void simpan.set(k, v),
  hapusAman: async (k: string) => void simpan.delete(k),
}));

import { ApiError } from '@/lib/api/errors';
import { jalankanPassHub, type AlatHub } from './hub';
import type { StationTicket } from './cetak';

const t = (id: string, nomor = 1): StationTicket => ({
  id, stasiunNama: 'Dapur', jenis: 'KIRIM', ulang: false, pesananKode: 'B1', jenisPesanan: 'DINE_IN', mejaKode: 'A1', label: null,
  pax: 2, nomor, dikirimOleh: 'Ani', dikirimPada: '2026-12-19T10:00:00Z', items: [],
});

function alat(o: Partial<AlatHub> & { tiket?: StationTicket[] } = {}) {
  const log: [string, boolean][] = [];
  const dicetak: string[] = [];
  const ditandai: string[][] = [];
  const a: AlatHub = {
    klaim: o.klaim ?? (async () => o.tiket ?? []),
    tandai: o.tandai ?? (async (ids) => void ditandai.push(ids)),
    cetak: o.cetak ?? (async (x) => (dicetak.push(x.id), { ok: true })),
    log: (teks, galat = false) => void log.push([teks, galat]),
  };
  return { a, log, dicetak, ditandai };
}

beforeEach(() => simpan.clear());

describe('a hub pass', () => {
  it('prints and marks each ticket in order', async () => {
    const x = alat({ tiket: [t('1'), t('2', 2)] });
    expect(await jalankanPassHub(x.a, null)).toEqual({ tercetak: 2, galat: null, matikan: false });
    expect(x.ditandai).toEqual([['1'], ['2']]);
    expect(x.log.map((l) => l[0])).toEqual(['Tercetak Dapur · A1 · ronde 1', 'Tercetak Dapur · A1 · ronde 2']);
  });
  it('a failing second ticket stops there: the first is marked, the second not', async () => {
    let n = 0;
    const x = alat({ tiket: [t('1'), t('2', 2), t('3', 3)], cetak: async () => (++n === 2 ? { ok: false, message: 'Kertas habis' } : { ok: true }) });
    expect(await jalankanPassHub(x.a, ['d'])).toEqual({ tercetak: 1, galat: 'Cetak gagal: Kertas habis', matikan: false });
    expect(x.ditandai).toEqual([['1']]);
    expect(x.log.at(-1)).toEqual(['Gagal cetak Dapur · A1 · ronde 2 — Kertas habis', true]);
  });
  it('a printed ticket whose mark failed is marked first next time and never printed again', async () => {
    const x = alat({ tiket: [t('1')], tandai: async () => { throw new Error('Tidak ada koneksi ke server'); } });
    expect((await jalankanPassHub(x.a, null)).galat).toBe('Tidak ada koneksi ke server');
    expect(x.dicetak).toEqual(['1']);
    // The screen closes and opens again; the lease hands the same ticket back.
    const y = alat({ tiket: [t('1')] });
    expect(await jalankanPassHub(y.a, null)).toEqual({ tercetak: 0, galat: null, matikan: false });
    expect(y.ditandai).toEqual([['1']]);
    expect(y.dicetak).toEqual([]);
  });
  it('a refused right switches the hub off', async () => {
    const x = alat({ klaim: async () => { throw new ApiError('Anda tidak punya izin memakai hub cetak.', 403, 'IZIN'); } });
    expect(await jalankanPassHub(x.a, null)).toMatchObject({ matikan: true, galat: 'Anda tidak punya izin memakai hub cetak.' });
  });
});
