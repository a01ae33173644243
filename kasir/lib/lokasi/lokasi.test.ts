// Position reads always end: a PC without a location source never answers, so the read gives up.
import { afterEach, describe, expect, it, vi } from 'vitest';

const baca = vi.fn();
vi.mock('expo-location', () => ({
  Accuracy: { Balanced: 3, High: 4 },
  getCurrentPositionAsync: (o: unknown) => baca(o),
  requestForegroundPermissionsAsync: async () => ({ granted: true }),
  getForegroundPermissionsAsync: async () => ({ granted: true }),
}));

afterEach(() => {
  vi.useRealTimers();
  baca.mockReset();
});

describe('bacaPosisi', () => {
  it('gives up after 15 s with "Gagal membaca GPS"', async () => {
    vi.useFakeTimers();
    baca.mockReturnValue(new Promise(() => {}));
    const { bacaPosisi } = await import('./index');
    let galat: unknown = null;
    const p = bacaPosisi('tinggi').catch((e) => (galat = e));
    await vi.advanceTimersByTimeAsync(14_900);
    expect(galat).toBeNull();
    await vi.advanceTimersByTimeAsync(200);
    await p;
    expect((galat as Error).message).toBe('Gagal membaca GPS');
  });

  it("a failed read gives the read's message", async () => {
    baca.mockRejectedValue(new Error('Location request timed out'));
    const { bacaPosisi } = await import('./index');
    await expect(bacaPosisi('seimbang', 8_000)).rejects.toThrow('Location request timed out');
  });

  it('reads afresh at the asked accuracy', async () => {
    baca.mockResolvedValue({ coords: { latitude: -6.2, longitude: 106.8 } });
    const { bacaPosisi } = await import('./index');
    await expect(bacaPosisi('tinggi')).resolves.toEqual({ latitude: -6.2, longitude: 106.8 });
    expect(baca).toHaveBeenCalledWith({ accuracy: 4, maximumAge: 0 });
  });
});
