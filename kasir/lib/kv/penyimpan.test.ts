import { afterEach, describe, expect, it, vi } from 'vitest';
import { kunciUji, storagePalsu } from '../uji/palsu';

async function muat({ kunci = true, storage = true } = {}) {
  vi.resetModules();
  const kv = await import('./penyimpan');
  const s = storagePalsu();
  kv.pasangPenyimpanAmanWeb(kv.buatPenyimpanWeb(storage ? s : null));
  const k = await kunciUji();
  kv.pasangSumberKunci(async () => (kunci ? k : null));
  return { kv, s };
}

afterEach(() => vi.restoreAllMocks());

describe('credential keys', () => {
  it.each(['qiro_session_token', 'qiro_device_secret', 'qiro_kiosk_token', 'qiro_layar_token'])(
    '%s is stored sealed, never in plain text, and reads back',
    async (kunci) => {
      const { kv, s } = await muat();
      await kv.simpanAman(kunci, 'rahasia-123');
      const tersimpan = s.isi.get(kunci)!;
      expect(tersimpan.startsWith('kvr1:')).toBe(true);
      expect(tersimpan).not.toContain('rahasia');
      expect(await kv.ambilAman(kunci)).toBe('rahasia-123');
    },
  );

  it('a plain value left by an earlier version is read and rewritten sealed', async () => {
    const { kv, s } = await muat();
    s.isi.set('qiro_session_token', 'lama-polos');
    expect(await kv.ambilAman('qiro_session_token')).toBe('lama-polos');
    expect(s.isi.get('qiro_session_token')!.startsWith('kvr1:')).toBe(true);
    expect(await kv.ambilAman('qiro_session_token')).toBe('lama-polos');
  });

  it('without a sealing key a credential lives in memory only, and a plain copy at rest is removed', async () => {
    const { kv, s } = await muat({ kunci: false });
    s.isi.set('qiro_layar_token', 'polos');
    expect(await kv.ambilAman('qiro_layar_token')).toBe('polos');
    expect(s.isi.has('qiro_layar_token')).toBe(false);
    await kv.simpanAman('qiro_session_token', 'sesi');
    expect(s.isi.has('qiro_session_token')).toBe(false);
    expect(await kv.ambilAman('qiro_session_token')).toBe('sesi');
    await kv.hapusAman('qiro_session_token');
    expect(await kv.ambilAman('qiro_session_token')).toBeNull();
  });

  it('a sealed value that no longer opens (key lost or text damaged) reads as absent', async () => {
    const { kv, s } = await muat();
    s.isi.set('qiro_session_token', 'kvr1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==');
    expect(await kv.ambilAman('qiro_session_token')).toBeNull();
  });

  it('other keys stay plain text', async () => {
    const { kv, s } = await muat();
    await kv.simpanAman('qiro_store_id', 'toko-1');
    expect(s.isi.get('qiro_store_id')).toBe('toko-1');
  });
});

describe('a removal wins over a save that began before it', () => {
  it.each(['qiro_session_token', 'qiro_store_id'])('%s: a save still sealing when the key is removed writes nothing', async (kunci) => {
    const { kv, s } = await muat();
    const simpan = kv.simpanAman(kunci, 'rahasia-lama');
    await kv.hapusAman(kunci);
    await simpan;
    expect(s.isi.has(kunci)).toBe(false);
    expect(await kv.ambilAman(kunci)).toBeNull();
    // A save begun after the removal is kept.
    await kv.simpanAman(kunci, 'baru');
    expect(await kv.ambilAman(kunci)).toBe('baru');
  });

  it('of two saves the later one wins, whichever finishes first', async () => {
    const { kv } = await muat();
    const a = kv.simpanAman('qiro_session_token', 'pertama');
    const b = kv.simpanAman('qiro_session_token', 'kedua');
    await Promise.all([b, a]);
    expect(await kv.ambilAman('qiro_session_token')).toBe('kedua');
  });

  it('a plain value being moved into the sealed form is not written back after a removal', async () => {
    const { kv, s } = await muat();
    s.isi.set('qiro_session_token', 'lama-polos');
    const baca = kv.ambilAman('qiro_session_token');
    await kv.hapusAman('qiro_session_token');
    expect(await baca).toBe('lama-polos');
    await new Promise((r) => setTimeout(r, 20));
    expect(s.isi.has('qiro_session_token')).toBe(false);
  });

  it("another tab's removal drops a save begun here before it and tells the listeners", async () => {
    const { kv, s } = await muat();
    const dengar = vi.fn();
    kv.padaHapus('qiro_session_token', dengar);
    const simpan = kv.simpanAman('qiro_session_token', 'lama');
    s.isi.delete('qiro_session_token');
    kv.terimaPerubahanTabLain({ key: 'qiro_session_token', newValue: null });
    await simpan;
    expect(s.isi.has('qiro_session_token')).toBe(false);
    expect(dengar).toHaveBeenCalledTimes(1);
    kv.terimaPerubahanTabLain({ key: 'qiro_store_id', newValue: 'toko-2' });
    expect(dengar).toHaveBeenCalledTimes(1);
  });
});

describe('without storage', () => {
  it('reads give null, removals are silent, writes reject with the message naming the key', async () => {
    const { kv } = await muat({ storage: false });
    expect(await kv.ambilAman('qiro_store_id')).toBeNull();
    await expect(kv.hapusAman('qiro_store_id')).resolves.toBeUndefined();
    await expect(kv.simpanAman('qiro_store_id', 'x')).rejects.toThrow(
      'Penyimpanan tidak tersedia di peramban ini (kunci "qiro_store_id").',
    );
  });

  it('a storage whose reads and removals throw is treated as empty and silent', async () => {
    vi.resetModules();
    const kv = await import('./penyimpan');
    const rusak = {
      getItem: () => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
      removeItem: () => {
        throw new Error('SecurityError');
      },
    };
    kv.pasangPenyimpanAmanWeb(kv.buatPenyimpanWeb(rusak));
    expect(await kv.ambilAman('a')).toBeNull();
    await expect(kv.hapusAman('a')).resolves.toBeUndefined();
    await expect(kv.simpanAman('a', 'b')).rejects.toThrow('QuotaExceededError');
  });

  it('localStorageBilaAda gives null when touching local storage throws', async () => {
    vi.resetModules();
    const kv = await import('./penyimpan');
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get() {
        throw new Error('denied');
      },
    });
    try {
      expect(kv.localStorageBilaAda()).toBeNull();
    } finally {
      delete (globalThis as any).localStorage;
    }
  });
});
