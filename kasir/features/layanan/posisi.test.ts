import { afterEach, describe, expect, it, vi } from 'vitest';
import { ambilPosisi } from './posisi';

const asli = Object.getOwnPropertyDescriptor(globalThis, 'navigator');
function pasangGeo(getCurrentPosition: (ok: PositionCallback, gagal: PositionErrorCallback, o?: PositionOptions) => void) {
  Object.defineProperty(globalThis, 'navigator', { value: { geolocation: { getCurrentPosition } }, configurable: true });
}
afterEach(() => {
  if (asli) Object.defineProperty(globalThis, 'navigator', asli);
});

describe('device position', () => {
  it('reads afresh every time, within the time limit', async () => {
    const baca = vi.fn((ok: PositionCallback, _gagal?: PositionErrorCallback, _o?: PositionOptions) => ok({ coords: { latitude: -7.0213, longitude: 107.8601 } } as GeolocationPosition));
    pasangGeo(baca);
    await expect(ambilPosisi(8_000)).resolves.toEqual({ ok: true, latitude: -7.0213, longitude: 107.8601 });
    expect(baca.mock.calls[0]![2]).toEqual({ enableHighAccuracy: true, timeout: 8_000, maximumAge: 0 });
  });

  it.each([
    [1, 'izin'],
    [2, 'sinyal'],
    [3, 'sinyal'],
  ])('error code %i is "%s"', async (code, alasan) => {
    pasangGeo((_ok, gagal) => gagal({ code } as GeolocationPositionError));
    await expect(ambilPosisi()).resolves.toEqual({ ok: false, alasan });
  });
});
