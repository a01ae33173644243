// Sealed form of a credential at rest: "kvr1:" + base64(iv ‖ AES-GCM ciphertext).

export const AWALAN_SEGEL = 'kvr1:';

function keBase64(b: Uint8Array): string {
  let s = '';
  for (let i = 0; i < b.length; i++) s += String.fromCharCode(b[i]);
  return btoa(s);
}

function dariBase64(t: string): Uint8Array<ArrayBuffer> {
  const s = atob(t);
  const b = new Uint8Array(new ArrayBuffer(s.length));
  for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);
  return b;
}

export function tersegel(nilai: string): boolean {
  return nilai.startsWith(AWALAN_SEGEL);
}

export async function segel(kunci: CryptoKey, nilai: string): Promise<string> {
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const ct = new Uint8Array(
    await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, kunci, new TextEncoder().encode(nilai)),
  );
  const gabung = new Uint8Array(iv.length + ct.length);
  gabung.set(iv, 0);
  gabung.set(ct, iv.length);
  return AWALAN_SEGEL + keBase64(gabung);
}

/** The plain value, or null when the text does not open with this key (damaged, or sealed by a lost key). */
export async function bukaSegel(kunci: CryptoKey, teks: string): Promise<string | null> {
  try {
    const b = dariBase64(teks.slice(AWALAN_SEGEL.length));
    if (b.length < 13) return null;
    const pt = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: b.subarray(0, 12) }, kunci, b.subarray(12));
    return new TextDecoder().decode(pt);
  } catch {
    return null;
  }
}
