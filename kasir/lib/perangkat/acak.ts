// Random identifiers. Every random bit comes from the platform's cryptographic generator: ids and the
// device secret must not be guessable from the clock or from Math.random.

function cryptoPlatform(): Crypto {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  if (!c || typeof c.getRandomValues !== 'function') throw new Error('Pembangkit acak kriptografis tidak tersedia.');
  return c;
}

export function byteAcak(n: number): Uint8Array {
  return cryptoPlatform().getRandomValues(new Uint8Array(n));
}

/** A random version-4 UUID; randomUUID where the platform has it (secure contexts), else built from random bytes. */
export function uuidAcak(): string {
  const c = cryptoPlatform();
  if (typeof c.randomUUID === 'function') return c.randomUUID();
  const b = byteAcak(16);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

const B36 = '0123456789abcdefghijklmnopqrstuvwxyz';

/** n random base-36 characters, without modulo bias. */
export function acakBase36(n: number): string {
  let out = '';
  while (out.length < n) {
    for (const x of byteAcak(n * 2)) {
      if (x < 252) out += B36[x % 36];
      if (out.length === n) break;
    }
  }
  return out;
}

export function adaRandomUUID(): boolean {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  return !!c && typeof c.randomUUID === 'function';
}

/** Client-made id for records the pages create themselves (queued writes, orders, lines, messages). */
export function idKlien(): string {
  if (adaRandomUUID()) return uuidAcak();
  return `k-${Date.now().toString(36)}-${acakBase36(10)}-${acakBase36(6)}`;
}
