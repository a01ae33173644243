import { describe, expect, it } from 'vitest';
import { ApiError, NetworkError } from '../api/errors';
import { kirimAtauAntre, type JalurTulis } from './antreTulis';

function jalur(online: boolean, kirim: () => Promise<string | null>) {
  const antre: Array<[string, string, unknown]> = [];
  const dikirim: string[] = [];
  const j: JalurTulis = {
    isOnline: async () => online,
    kirim: async (_jenis, _body, id) => {
      dikirim.push(id);
      return kirim();
    },
    antre: async (id, jenis, body) => void antre.push([id, jenis, body]),
    id: () => 'tulis-abc',
  };
  return { j, antre, dikirim };
}

const body = { supplier: null, cart: [{ kode: 'A', nama: 'Apel', jumlah: 1, batchNo: null, expired: null }] };

describe('kirimAtauAntre', () => {
  it('online and answered: sent under the row id, nothing queued', async () => {
    const { j, antre, dikirim } = jalur(true, async () => 'SM2612001');
    expect(await kirimAtauAntre('STOK_MASUK', body, j)).toEqual({ mode: 'terkirim', hasil: 'SM2612001' });
    expect([dikirim, antre]).toEqual([['tulis-abc'], []]);
  });

  it('offline: queued at once under the same id', async () => {
    const { j, antre, dikirim } = jalur(false, async () => 'x');
    expect(await kirimAtauAntre('STOK_KELUAR', body, j)).toEqual({ mode: 'antre' });
    expect(dikirim).toEqual([]);
    expect(antre).toEqual([['tulis-abc', 'STOK_KELUAR', body]]);
  });

  it.each([
    ['no answer', new NetworkError()],
    ['408', new ApiError('Timeout', 408)],
    ['429', new ApiError('Terlalu sering', 429)],
    ['500', new ApiError('Server error', 500)],
    ['503', new ApiError('Sibuk', 503)],
  ])('a failure that passes (%s) queues the write under the id the send carried', async (_n, err) => {
    const { j, antre, dikirim } = jalur(true, async () => Promise.reject(err));
    expect(await kirimAtauAntre('STOK_MASUK', body, j)).toEqual({ mode: 'antre' });
    expect(antre.map((r) => r[0])).toEqual(dikirim);
  });

  it.each([
    ['422', new ApiError('Stok tidak cukup: Apel (tersisa 2)', 422)],
    ['400', new ApiError('Isi tanggal kedaluwarsa untuk Apel.', 400)],
    ['403', new ApiError('Anda tidak punya izin mencatat stok masuk.', 403)],
    ['401', new ApiError('Sesi berakhir', 401)],
    ['seat 409', new ApiError('Kursi', 409, 'DEVICE_NOT_CLAIMED')],
  ])('a refusal (%s) is thrown to the screen and queues no row', async (_n, err) => {
    const { j, antre } = jalur(true, async () => Promise.reject(err));
    await expect(kirimAtauAntre('STOK_MASUK', body, j)).rejects.toBe(err);
    expect(antre).toEqual([]);
  });
});
