import { describe, expect, it } from 'vitest';
import { ApiError, NetworkError } from '../api/errors';
import { kirimAtauAntre, type JalurTulis } from './antreTulis';

type Baris = { id: string; jenis: string; body: unknown; status: 'PENDING' | 'SYNCING'; klaim: string | null };

/** A queue table in memory; the send and the claimed copy's insert answer when the test lets them. */
function jalur(online: boolean, kirim: () => Promise<string | null>, sisip: () => Promise<void> = async () => {}) {
  const baris = new Map<string, Baris>();
  const dikirim: string[] = [];
  const urutan: string[] = [];
  const j: JalurTulis = {
    isOnline: async () => online,
    kirim: async (_jenis, _body, id) => {
      dikirim.push(id);
      urutan.push('kirim');
      return kirim();
    },
    antre: async (id, jenis, body) => void baris.set(id, { id, jenis, body, status: 'PENDING', klaim: null }),
    simpanSaatKirim: (id, jenis, body) => {
      urutan.push('simpan');
      const tersimpan = sisip().then(() => void baris.set(id, { id, jenis, body, status: 'SYNCING', klaim: 'K1' }));
      return { klaim: 'K1', tersimpan };
    },
    lepas: async (id, klaim) => {
      const b = baris.get(id);
      if (b && b.status === 'SYNCING' && b.klaim === klaim) baris.set(id, { ...b, status: 'PENDING', klaim: null });
    },
    hapus: async (id, klaim) => {
      const b = baris.get(id);
      if (b && b.status === 'SYNCING' && b.klaim === klaim) baris.delete(id);
    },
    id: () => 'tulis-abc',
  };
  return { j, baris, dikirim, urutan };
}

function tunda<T = void>() {
  let ok!: (v: T) => void, gagal!: (e: unknown) => void;
  const p = new Promise<T>((a, b) => ((ok = a), (gagal = b)));
  return { p, ok, gagal };
}
const lepasMikro = () => new Promise((r) => setTimeout(r, 0));

const body = { supplier: null, cart: [{ kode: 'A', nama: 'Apel', jumlah: 1, batchNo: null, expired: null }] };

describe('kirimAtauAntre', () => {
  it('online and answered: sent under the row id; the copy stored meanwhile is gone', async () => {
    const { j, baris, dikirim } = jalur(true, async () => 'SM2612001');
    expect(await kirimAtauAntre('STOK_MASUK', body, j)).toEqual({ mode: 'terkirim', hasil: 'SM2612001' });
    await lepasMikro();
    expect([dikirim, [...baris.keys()]]).toEqual([['tulis-abc'], []]);
  });

  it('offline: queued at once under the same id, nothing sent or claimed', async () => {
    const { j, baris, dikirim, urutan } = jalur(false, async () => 'x');
    expect(await kirimAtauAntre('STOK_KELUAR', body, j)).toEqual({ mode: 'antre' });
    expect([dikirim, urutan]).toEqual([[], []]);
    expect([...baris.values()]).toEqual([{ id: 'tulis-abc', jenis: 'STOK_KELUAR', body, status: 'PENDING', klaim: null }]);
  });

  it.each([
    ['no answer', new NetworkError()],
    ['408', new ApiError('Timeout', 408)],
    ['429', new ApiError('Terlalu sering', 429)],
    ['500', new ApiError('Server error', 500)],
    ['503', new ApiError('Sibuk', 503)],
  ])('a failure that passes (%s) leaves a queue row under the id the send carried', async (_n, err) => {
    const { j, baris, dikirim } = jalur(true, async () => Promise.reject(err));
    expect(await kirimAtauAntre('STOK_MASUK', body, j)).toEqual({ mode: 'antre' });
    await lepasMikro();
    expect(dikirim).toEqual(['tulis-abc']);
    expect([...baris.values()]).toEqual([{ id: 'tulis-abc', jenis: 'STOK_MASUK', body, status: 'PENDING', klaim: null }]);
  });

  it.each([
    ['422', new ApiError('Stok tidak cukup: Apel (tersisa 2)', 422)],
    ['400', new ApiError('Isi tanggal kedaluwarsa untuk Apel.', 400)],
    ['403', new ApiError('Anda tidak punya izin mencatat stok masuk.', 403)],
    ['401', new ApiError('Sesi berakhir', 401)],
    ['seat 409', new ApiError('Kursi', 409, 'DEVICE_NOT_CLAIMED')],
  ])('a refusal (%s) is thrown to the screen and leaves no row', async (_n, err) => {
    const { j, baris } = jalur(true, async () => Promise.reject(err));
    await expect(kirimAtauAntre('STOK_MASUK', body, j)).rejects.toBe(err);
    expect([...baris.keys()]).toEqual([]);
  });

  it('the copy is written while the send is on its way, and "queued" waits until it is stored', async () => {
    const kirim = tunda<string | null>(), sisip = tunda();
    const { j, baris, urutan } = jalur(true, () => kirim.p, () => sisip.p);
    let selesai = false;
    const hasil = kirimAtauAntre('STOK_MASUK', body, j).then((r) => ((selesai = true), r));
    await lepasMikro();
    // Both started before either answered.
    expect(urutan).toEqual(['simpan', 'kirim']);
    kirim.gagal(new ApiError('Sibuk', 503));
    await lepasMikro();
    expect(selesai).toBe(false);
    sisip.ok();
    expect(await hasil).toEqual({ mode: 'antre' });
    await lepasMikro();
    expect(baris.get('tulis-abc')?.status).toBe('PENDING');
  });

  it('a copy that could not be stored: a failed send says so instead of "queued"; a sent write is still sent', async () => {
    const rusak = new Error('disk penuh');
    const gagal = jalur(true, async () => Promise.reject(new NetworkError()), async () => Promise.reject(rusak));
    await expect(kirimAtauAntre('STOK_MASUK', body, gagal.j)).rejects.toBe(rusak);
    const terkirim = jalur(true, async () => 'SM1', async () => Promise.reject(rusak));
    expect(await kirimAtauAntre('STOK_MASUK', body, terkirim.j)).toEqual({ mode: 'terkirim', hasil: 'SM1' });
  });
});
