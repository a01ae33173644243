import { afterEach, describe, expect, it, vi } from 'vitest';
import { kvSegar } from '../uji/palsu';

async function muat() {
  const { kv, storage: s } = await kvSegar();
  const id = await import('./identitas');
  const kursi = await import('./kursi');
  const acak = await import('./acak');
  return { kv, s, id, kursi, acak };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('device identity', () => {
  it('overlapping first uses get one id and one secret', async () => {
    const { id, s } = await muat();
    const ids = await Promise.all([id.getDeviceId(), id.getDeviceId(), id.getDeviceId()]);
    const secrets = await Promise.all([id.getDeviceSecret(), id.getDeviceSecret()]);
    expect(new Set(ids).size).toBe(1);
    expect(new Set(secrets).size).toBe(1);
    expect(s.isi.get('qiro_device_id')).toBe(ids[0]);
    expect(secrets[0]).toMatch(/^[0-9a-f]{64}$/);
  });

  it('a reload reuses both; removing the secret (sign-out) makes a new secret and keeps the id', async () => {
    const { id, kv, s } = await muat();
    const d1 = await id.getDeviceId();
    const r1 = await id.getDeviceSecret();
    await kv.hapusAman('qiro_device_secret');
    expect(await id.getDeviceId()).toBe(d1);
    const r2 = await id.getDeviceSecret();
    expect(r2).not.toBe(r1);
    expect(s.isi.get('qiro_device_secret')).toMatch(/^kvr1:/);
  });

  it('without randomUUID the id and secret still come from the cryptographic generator', async () => {
    const { id, acak } = await muat();
    const asli = globalThis.crypto;
    const tanpaUuid = { getRandomValues: asli.getRandomValues.bind(asli), subtle: asli.subtle };
    vi.stubGlobal('crypto', tanpaUuid);
    const rnd = vi.spyOn(Math, 'random');
    const secrets = new Set([id.buatDeviceSecret(), id.buatDeviceSecret()]);
    expect(secrets.size).toBe(2);
    for (const x of secrets) expect(x).toMatch(/^[0-9a-f]{64}$/);
    expect(id.buatDeviceId()).toMatch(/^dev-[0-9a-z]+-[0-9a-z]{10}$/);
    expect(acak.idKlien()).toMatch(/^k-[0-9a-z]+-[0-9a-z]{10}-[0-9a-z]{6}$/);
    expect(acak.uuidAcak()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(rnd).not.toHaveBeenCalled();
  });

  it('without any cryptographic generator making a secret fails instead of falling back to something guessable', async () => {
    const { id } = await muat();
    vi.stubGlobal('crypto', undefined);
    expect(() => id.buatDeviceSecret()).toThrow();
  });

  it.each([
    ['Mozilla/5.0 (Linux; Android 13; SM-A515F Build/TP1A.220624.014) AppleWebKit/537.36', 'SM-A515F'],
    ['Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 Chrome/120 Mobile', 'Perangkat kasir'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'Apple iPhone'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'Perangkat kasir'],
    ['', 'Perangkat kasir'],
  ])('label of %s', async (ua, want) => {
    const { id } = await muat();
    expect(id.labelDariUserAgent(ua)).toBe(want);
  });
});

describe('seat and cash session', () => {
  it.each([
    ['3', 3],
    ['abc', null],
    ['', null],
  ])('stored seat %j reads as %j', async (teks, want) => {
    const { kursi, s } = await muat();
    s.isi.set('qiro_seat_no', teks);
    expect(await kursi.getSeatNo()).toBe(want);
  });

  it('sign-out removal forgets the in-memory seat and cash session', async () => {
    const { kursi, kv } = await muat();
    await kursi.setSeatNo(2);
    await kursi.setCashSessionId('kas-1');
    await kv.hapusAman('qiro_seat_no');
    await kv.hapusAman('qiro_kas_sesi_id');
    expect(await kursi.getSeatNo()).toBeNull();
    expect(await kursi.getCashSessionId()).toBeNull();
  });
});
