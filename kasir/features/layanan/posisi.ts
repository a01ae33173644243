// The device position for coordinates and check-ins: the web view's geolocation (WebKitGTK asks GeoClue,
// Chromium its own provider). Answers the position or why there is none.
export type HasilPosisi = { ok: true; latitude: number; longitude: number } | { ok: false; alasan: 'izin' | 'sinyal' };

export function ambilPosisi(batasMs = 15_000): Promise<HasilPosisi> {
  const geo = (globalThis as { navigator?: Navigator }).navigator?.geolocation;
  if (!geo) return Promise.resolve({ ok: false, alasan: 'sinyal' });
  return new Promise((selesai) => {
    geo.getCurrentPosition(
      (p) => selesai({ ok: true, latitude: p.coords.latitude, longitude: p.coords.longitude }),
      (e) => selesai({ ok: false, alasan: e.code === 1 ? 'izin' : 'sinyal' }),
      // Read afresh: a check-in is measured against the order's address, and a position kept from a try
      // outside (the talent walked up since) would refuse it again.
      { enableHighAccuracy: true, timeout: batasMs, maximumAge: 0 },
    );
  });
}
