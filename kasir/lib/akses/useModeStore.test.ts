import { beforeEach, describe, expect, it, vi } from 'vitest';

const capabilities = vi.fn();
vi.mock('@/lib/api', () => ({ meApi: { capabilities: () => capabilities() } }));

const { useModeStore, PESAN_KEMAMPUAN_GAGAL } = await import('./useModeStore');

const cap = (o: Record<string, unknown> = {}) => ({ mode: 'KASIR', availableModes: ['KASIR', 'SALES'], isSalesman: false, salesDimatikan: false, ...o });

describe('mode store', () => {
  beforeEach(() => {
    useModeStore.getState().reset();
    capabilities.mockReset();
  });

  it('a load takes the account mode; a failed one keeps the mode held, or the cashier without one', async () => {
    capabilities.mockResolvedValueOnce(cap({ mode: 'SALES' }));
    await useModeStore.getState().load();
    expect(useModeStore.getState()).toMatchObject({ activeMode: 'SALES', isLoading: false, error: null });

    capabilities.mockRejectedValueOnce(new Error('Server tidak terjangkau'));
    await useModeStore.getState().load();
    expect(useModeStore.getState()).toMatchObject({ activeMode: 'SALES', error: 'Server tidak terjangkau' });

    useModeStore.getState().reset();
    capabilities.mockRejectedValueOnce(new Error(''));
    await useModeStore.getState().load();
    expect(useModeStore.getState()).toMatchObject({ activeMode: 'KASIR', error: PESAN_KEMAMPUAN_GAGAL, capabilities: null });
  });

  it('switches only to a listed mode; a refresh keeps the active mode', async () => {
    capabilities.mockResolvedValueOnce(cap({ availableModes: ['KASIR'] }));
    await useModeStore.getState().load();
    useModeStore.getState().switchMode('SALES');
    expect(useModeStore.getState().activeMode).toBe('KASIR');

    capabilities.mockResolvedValueOnce(cap({ availableModes: ['KASIR', 'SALES'], mode: 'SALES' }));
    await useModeStore.getState().refreshCapabilities();
    expect(useModeStore.getState().activeMode).toBe('KASIR');
    useModeStore.getState().switchMode('SALES');
    expect(useModeStore.getState().activeMode).toBe('SALES');

    capabilities.mockRejectedValueOnce(new Error('putus'));
    await useModeStore.getState().refreshCapabilities();
    expect(useModeStore.getState().capabilities?.availableModes).toEqual(['KASIR', 'SALES']);
  });

  it('an answer that arrives after a reset (sign-out, store change) is dropped', async () => {
    let jawab!: (v: unknown) => void;
    capabilities.mockReturnValueOnce(new Promise((r) => (jawab = r)));
    const muat = useModeStore.getState().load();
    useModeStore.getState().reset();
    jawab(cap({ mode: 'SALES' }));
    await muat;
    expect(useModeStore.getState()).toMatchObject({ activeMode: null, capabilities: null, isLoading: false });
  });

  it('the session reset (store switch, another person) starts the mode over', async () => {
    const { jalankanLangkahTerdaftar } = await import('@/lib/auth/reset');
    capabilities.mockResolvedValueOnce(cap({ mode: 'SALES' }));
    await useModeStore.getState().load();
    await jalankanLangkahTerdaftar('resetMode');
    expect(useModeStore.getState()).toMatchObject({ capabilities: null, activeMode: null, isLoading: false, error: null });
  });
});
