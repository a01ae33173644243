import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  adaShellDesktop,
  adalahPembatalan,
  cetakMentahDesktop,
  daftarPrinterDesktop,
  getGoogleIdToken,
  GoogleSignInCancelled,
  pesanGalatInvoke,
  tafsirHasil,
} from './jembatan';

function pasangJembatan(invoke: (cmd: string, args?: any) => Promise<unknown>) {
  const fn = vi.fn(invoke);
  vi.stubGlobal('shellBridge', { invoke: fn });
  return fn;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('without the shell', () => {
  it('answers empty or fixed results', async () => {
    expect(adaShellDesktop()).toBe(false);
    expect(await daftarPrinterDesktop()).toEqual([]);
    expect(await cetakMentahDesktop([27, 64])).toEqual({ ok: false, pesan: 'Cetak langsung hanya tersedia di aplikasi desktop.' });
    await expect(getGoogleIdToken()).rejects.toThrow('Masuk dengan Google belum tersedia di versi aplikasi ini.');
  });
});

describe('with the shell', () => {
  it('maps printers in order and turns a failure into the empty list', async () => {
    pasangJembatan(async () => [
      { name: 'Kasir-58', is_default: false },
      { name: 'Dapur', is_default: true },
    ]);
    expect(await daftarPrinterDesktop()).toEqual([
      { nama: 'Kasir-58', bawaan: false },
      { nama: 'Dapur', bawaan: true },
    ]);
    pasangJembatan(async () => {
      throw 'spooler mati';
    });
    expect(await daftarPrinterDesktop()).toEqual([]);
  });

  it('sends raw bytes as numbers, the printer only when named, and calls invoke on the bridge object', async () => {
    let diri: unknown;
    const jembatan = {
      invoke: vi.fn(function (this: unknown) {
        diri = this;
        return Promise.resolve(null);
      }),
    };
    vi.stubGlobal('shellBridge', jembatan);
    expect(await cetakMentahDesktop(new Uint8Array([0x1b, 0x40]))).toEqual({ ok: true });
    expect(jembatan.invoke).toHaveBeenLastCalledWith('print_raw', { data: [27, 64] });
    expect(diri).toBe(jembatan);
    await cetakMentahDesktop([1], 'Dapur');
    expect(jembatan.invoke).toHaveBeenLastCalledWith('print_raw', { printer: 'Dapur', data: [1] });
  });

  it.each([
    ['an error text', 'Printer "X" tidak ditemukan', 'Printer "X" tidak ditemukan'],
    ['an error object', new Error('akses ditolak'), 'akses ditolak'],
  ])('a refused print answers %s', async (_n, galat, pesan) => {
    pasangJembatan(async () => {
      throw galat;
    });
    expect(await cetakMentahDesktop([1])).toEqual({ ok: false, pesan });
  });
});

describe('Google sign-in', () => {
  it.each([
    [{ status: 'menunggu' }, { selesai: false }],
    [{ status: 'sukses', id_token: 'abc' }, { selesai: true, idToken: 'abc' }],
    [{ status: 'sukses', id_token: '' }, { selesai: true, pesan: 'Google tidak mengirim token identitas. Coba lagi.' }],
    [{ status: 'gagal', pesan: '' }, { selesai: true, pesan: 'Masuk dengan Google gagal.' }],
    [{ status: 'gagal', pesan: 'Akun ditolak' }, { selesai: true, pesan: 'Akun ditolak' }],
    [{ status: 'aneh' }, { selesai: true, pesan: 'Dibatalkan: percobaan login tidak dikenal (aplikasi dimulai ulang?).' }],
    [null, { selesai: true, pesan: 'Dibatalkan: percobaan login tidak dikenal (aplikasi dimulai ulang?).' }],
  ])('tafsirHasil(%j)', (j, want) => expect(tafsirHasil(j)).toEqual(want));

  it.each([
    ['  DIBATALKAN oleh pengguna', true],
    ['dibatalkan', true],
    ['Gagal: dibatalkan', false],
  ])('adalahPembatalan(%j) = %s', (t, want) => expect(adalahPembatalan(t)).toBe(want));

  it.each([
    ['teks', 'teks'],
    ['   ', 'Masuk dengan Google gagal.'],
    [new Error('pesan'), 'pesan'],
    [new Error(''), 'Masuk dengan Google gagal.'],
    [42, 'Masuk dengan Google gagal.'],
  ])('pesanGalatInvoke(%s)', (e, want) => expect(pesanGalatInvoke(e)).toBe(want));

  it('polls every second until the token comes', async () => {
    vi.useFakeTimers();
    let n = 0;
    const inv = pasangJembatan(async (cmd, args) => {
      if (cmd === 'google_mulai') return 'tiket-1';
      expect(args).toEqual({ tiket: 'tiket-1' });
      return ++n < 3 ? { status: 'menunggu' } : { status: 'sukses', id_token: 'idt' };
    });
    const p = getGoogleIdToken();
    await vi.advanceTimersByTimeAsync(3_000);
    await expect(p).resolves.toBe('idt');
    expect(inv).toHaveBeenCalledTimes(4);
  });

  it('a wait that runs out is a silent cancel', async () => {
    vi.useFakeTimers();
    const inv = pasangJembatan(async (cmd) => (cmd === 'google_mulai' ? 't' : { status: 'menunggu' }));
    const p = getGoogleIdToken().catch((e) => e);
    await vi.advanceTimersByTimeAsync(311_000);
    expect(await p).toBeInstanceOf(GoogleSignInCancelled);
    expect((await p).message).toBe('Dibatalkan');
    expect(inv.mock.calls.length).toBeGreaterThanOrEqual(300);
  });

  it('a refusal shows its text; a cancel text is silent', async () => {
    vi.useFakeTimers();
    pasangJembatan(async (cmd) => (cmd === 'google_mulai' ? 't' : { status: 'gagal', pesan: 'Akun diblokir' }));
    let p = getGoogleIdToken().catch((e) => e);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(await p).toMatchObject({ message: 'Akun diblokir' });
    expect(await p).not.toBeInstanceOf(GoogleSignInCancelled);

    pasangJembatan(async (cmd) => (cmd === 'google_mulai' ? 't' : { status: 'gagal', pesan: ' dibatalkan: browser ditutup' }));
    p = getGoogleIdToken().catch((e) => e);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(await p).toBeInstanceOf(GoogleSignInCancelled);

    pasangJembatan(async () => {
      throw 'Google belum dikonfigurasi';
    });
    await expect(getGoogleIdToken()).rejects.toThrow('Google belum dikonfigurasi');
  });
});
