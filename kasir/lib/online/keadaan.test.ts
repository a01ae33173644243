import { afterEach, describe, expect, it, vi } from 'vitest';
import { turunkanOnline, type KeadaanOnline, type PeristiwaOnline } from './keadaan';

const ON_BUKTI: KeadaanOnline = { online: true, sumber: 'bukti', pada: 1 };
const ON_AWAL: KeadaanOnline = { online: true, sumber: 'awal', pada: 0 };
const OFF: KeadaanOnline = { online: false, sumber: 'sinyal', pada: 1 };

describe('turunkanOnline', () => {
  it.each<[string, KeadaanOnline, PeristiwaOnline, KeadaanOnline | 'sama']>([
    ['proof while online by proof', ON_BUKTI, { jenis: 'bukti-sukses' }, 'sama'],
    ['proof at load', ON_AWAL, { jenis: 'bukti-sukses' }, { online: true, sumber: 'bukti', pada: 99 }],
    ['proof while offline', OFF, { jenis: 'bukti-sukses' }, { online: true, sumber: 'bukti', pada: 99 }],
    ['failure never changes', ON_AWAL, { jenis: 'bukti-gagal' }, 'sama'],
    ['failure while offline', OFF, { jenis: 'bukti-gagal' }, 'sama'],
    ['signal connected while online', ON_AWAL, { jenis: 'sinyal', isConnected: true }, 'sama'],
    ['probe connected while offline', OFF, { jenis: 'probe', isConnected: true }, { online: true, sumber: 'probe', pada: 99 }],
    ['signal lost while online', ON_BUKTI, { jenis: 'sinyal', isConnected: false }, { online: false, sumber: 'sinyal', pada: 99 }],
    ['probe lost while offline', OFF, { jenis: 'probe', isConnected: false }, 'sama'],
    ['unknown while online', ON_BUKTI, { jenis: 'probe', isConnected: null }, 'sama'],
    ['unknown while offline', OFF, { jenis: 'sinyal', isConnected: undefined }, 'sama'],
  ])('%s', (_n, s, e, want) => {
    const r = turunkanOnline(s, e, 99);
    if (want === 'sama') expect(r).toBe(s);
    else expect(r).toEqual(want);
  });
});

describe('probing while offline', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('going offline probes every 5 s until an answer turns it online again', async () => {
    vi.useFakeTimers();
    const nav = { onLine: false };
    vi.stubGlobal('navigator', nav);
    vi.resetModules();
    const o = await import('./keadaan');
    const dengar = vi.fn();
    o.langganOnline(dengar);
    o.terapkanPeristiwaOnline({ jenis: 'sinyal', isConnected: false });
    expect(o.keadaanOnline().online).toBe(false);
    expect(dengar).toHaveBeenCalledTimes(1);
    nav.onLine = true;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(o.keadaanOnline()).toMatchObject({ online: true, sumber: 'probe' });
    // The probe stopped with the return: going offline again starts a fresh one.
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a failed request while the platform says connected probes at once and stays online', async () => {
    vi.stubGlobal('navigator', { onLine: true });
    vi.resetModules();
    const o = await import('./keadaan');
    o.laporkanJaringan('gagal');
    await Promise.resolve();
    expect(o.keadaanOnline().online).toBe(true);
  });
});
