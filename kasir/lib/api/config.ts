import { apiUrlUntukLokasi, ASAL_CLOUD } from './base';

/** The pages' own version, sent with every request as "x-app-version". */
export const VERSI_APP = '1.32.0';

/** The pages understand decimal quantities ("x-qty-desimal" and the catalogue pull's "qtyDesimal=1"). */
export const KAPABILITAS_QTY_DESIMAL = true;

const NAMA_KUNCI = [
  'SESSION_TOKEN',
  'STORE_ID',
  'STORE_NAME',
  'USER_ID',
  'USER_NAME',
  'ONBOARDING_DONE',
  'DEVICE_ID',
  'DEVICE_SECRET',
  'SEAT_NO',
  'KAS_SESI_ID',
  'THEME_MODE',
  'ASISTEN_PIN',
  'KIOSK_TOKEN',
  'KIOSK_META',
  'LAYAR_TOKEN',
  // No longer read or written; kept so that sign-out clears what older versions stored.
  'LAST_SYNC',
  'PRINTER_ADDRESS',
  'PRINTER_NAME',
  'PAPER_WIDTH',
] as const;

export type NamaKunci = (typeof NAMA_KUNCI)[number];

export const storageKeys = Object.freeze(
  Object.fromEntries(NAMA_KUNCI.map((n) => [n, `qiro_${n.toLowerCase()}`])) as {
    readonly [K in NamaKunci]: `qiro_${Lowercase<K>}`;
  },
);

/** Keys whose values are credentials: never kept in plain text at rest. */
export const KUNCI_KREDENSIAL: ReadonlySet<string> = new Set([
  storageKeys.SESSION_TOKEN,
  storageKeys.DEVICE_SECRET,
  storageKeys.KIOSK_TOKEN,
  storageKeys.LAYAR_TOKEN,
]);

// The page's location (a worker has its own, with the page's origin).
function lokasiHalaman() {
  return (globalThis as { location?: { protocol?: string; hostname?: string } }).location ?? null;
}

export const APP_CONFIG = Object.freeze({
  apiUrl: apiUrlUntukLokasi(lokasiHalaman(), ASAL_CLOUD),
  syncIntervalMs: 300_000,
  maxSyncRetries: 3,
  storageKeys,
});

export const apiUrl: string = APP_CONFIG.apiUrl;
