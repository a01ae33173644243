// The device's position through expo-location (the browser's geolocation on the pages), always with a time
// limit: a PC without a location source would otherwise never answer.
import * as Location from 'expo-location';

export interface Posisi {
  latitude: number;
  longitude: number;
}

export const BATAS_BACA_LOKASI_MS = 15_000;
export const PESAN_GAGAL_GPS = 'Gagal membaca GPS';

export async function mintaIzinLokasi(): Promise<boolean> {
  try {
    return (await Location.requestForegroundPermissionsAsync()).granted;
  } catch {
    return false;
  }
}

export async function izinLokasiDiberikan(): Promise<boolean> {
  try {
    return (await Location.getForegroundPermissionsAsync()).granted;
  } catch {
    return false;
  }
}

/** Reads the position or fails (with the read's message, or "Gagal membaca GPS") once `batasMs` passed. */
export function bacaPosisi(akurasi: 'tinggi' | 'seimbang', batasMs = BATAS_BACA_LOKASI_MS): Promise<Posisi> {
  return new Promise<Posisi>((selesai, gagal) => {
    const t = setTimeout(() => gagal(new Error(PESAN_GAGAL_GPS)), batasMs);
    // expo-location's web side would otherwise answer the browser's first position for ever (maximumAge
    // Infinity): a device carried away from the store must be read where it is now.
    const opsi = { accuracy: akurasi === 'tinggi' ? Location.Accuracy.High : Location.Accuracy.Balanced, maximumAge: 0 };
    Location.getCurrentPositionAsync(opsi as Location.LocationOptions)
      .then((p) => {
        clearTimeout(t);
        const { latitude, longitude } = p.coords;
        if (Number.isFinite(latitude) && Number.isFinite(longitude)) selesai({ latitude, longitude });
        else gagal(new Error(PESAN_GAGAL_GPS));
      })
      .catch((e) => {
        clearTimeout(t);
        gagal(new Error(e instanceof Error && e.message ? e.message : PESAN_GAGAL_GPS));
      });
  });
}
