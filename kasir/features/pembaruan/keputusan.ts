// The update decision of the desktop page: the update rule with the app's own version, which the desktop page
// does not have (no version code, no app store), so every decision here is quiet.
import { putuskanPembaruan, type CekPlay, type KeputusanPembaruan, type Manifes } from '@/lib/pembaruan';

export const STALE_PEMBARUAN_MS = 21_600_000;

export const VERSI_APLIKASI: { versionCode: number | null; version: string | null } = { versionCode: null, version: null };

export function keputusanDari(manifes: Manifes | null, play: CekPlay | null, keranjangTerisi: boolean, versi = VERSI_APLIKASI): KeputusanPembaruan {
  return putuskanPembaruan({ manifes, play, versionCodeSekarang: versi.versionCode, versiSekarang: versi.version, keranjangTerisi });
}
