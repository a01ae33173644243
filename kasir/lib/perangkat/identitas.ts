// This installation as the server knows it: a stable device id, a secret that proves it, and a label.

import { storageKeys } from '../api/config';
import { ambilAman, padaHapus, simpanAman } from '../kv/penyimpan';
import { acakBase36, adaRandomUUID, byteAcak, uuidAcak } from './acak';

let deviceId: string | null = null;
let deviceSecret: string | null = null;
let menungguId: Promise<string> | null = null;
let menungguSecret: Promise<string> | null = null;
// Bumped whenever the secret is forgotten, so that a creation still running for the old one is not kept.
let generasiSecret = 0;

export function buatDeviceId(): string {
  if (adaRandomUUID()) return uuidAcak();
  return `dev-${Date.now().toString(36)}-${acakBase36(10)}`;
}

/** 64 hexadecimal characters: two UUIDs without their dashes, or 32 random bytes. */
export function buatDeviceSecret(): string {
  if (adaRandomUUID()) return (uuidAcak() + uuidAcak()).replace(/-/g, '');
  return Array.from(byteAcak(32), (x) => x.toString(16).padStart(2, '0')).join('');
}

async function bacaAtauBuat(kunci: string, buat: () => string): Promise<string> {
  const ada = await ambilAman(kunci);
  if (ada) return ada;
  const baru = buat();
  await simpanAman(kunci, baru);
  return baru;
}

export function getDeviceId(): Promise<string> {
  if (deviceId) return Promise.resolve(deviceId);
  if (!menungguId) {
    menungguId = bacaAtauBuat(storageKeys.DEVICE_ID, buatDeviceId).then(
      (v) => {
        deviceId = v;
        menungguId = null;
        return v;
      },
      (e) => {
        menungguId = null;
        throw e;
      },
    );
  }
  return menungguId;
}

export function getDeviceSecret(): Promise<string> {
  if (deviceSecret) return Promise.resolve(deviceSecret);
  if (!menungguSecret) {
    const gen = generasiSecret;
    const p = bacaAtauBuat(storageKeys.DEVICE_SECRET, buatDeviceSecret).then(
      (v) => {
        if (gen === generasiSecret) deviceSecret = v;
        if (menungguSecret === p) menungguSecret = null;
        return v;
      },
      (e) => {
        if (menungguSecret === p) menungguSecret = null;
        throw e;
      },
    );
    menungguSecret = p;
  }
  return menungguSecret;
}

export function getDeviceLabel(): string {
  const nav = (globalThis as { navigator?: { userAgent?: string } }).navigator;
  return labelDariUserAgent(nav?.userAgent ?? '');
}

/** Brand and model from a browser's user agent; "Perangkat kasir" when it names none. */
export function labelDariUserAgent(ua: string): string {
  const android = /Android[^;)]*;\s*(?:[a-z]{2}[-_][A-Za-z]{2};\s*)?([^;)]+?)(?:\s+Build\/[^;)]*)?\)/.exec(ua);
  if (android) {
    const model = android[1].trim();
    if (model && model !== 'K' && !/^wv$/i.test(model)) return model;
  }
  if (/iPad/.test(ua)) return 'Apple iPad';
  if (/iPhone/.test(ua)) return 'Apple iPhone';
  return 'Perangkat kasir';
}

// Sign-out removes the secret: the next request makes a new one. The device id stays.
padaHapus(storageKeys.DEVICE_SECRET, () => {
  deviceSecret = null;
  menungguSecret = null;
  generasiSecret++;
});
padaHapus(storageKeys.DEVICE_ID, () => {
  deviceId = null;
  menungguId = null;
});
