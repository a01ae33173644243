// Sale numbers of counter sales, made on the device: T (or K<seat> for seats above 1), yymm of the local
// date, then a running number per prefix and month.

const dua = (n: number) => String(n).padStart(2, '0');

export function awalanNota(tanggal: Date = new Date(), kursi?: number | null): string {
  const ym = dua(tanggal.getFullYear() % 100) + dua(tanggal.getMonth() + 1);
  return typeof kursi === 'number' && kursi > 1 ? `K${kursi}${ym}` : `T${ym}`;
}

/**
 * One above the highest running number among the known numbers of this prefix, at least five digits. The
 * running number is everything after the prefix, so past 99,999 in a month it grows to six digits and on,
 * instead of starting again at 00001 and repeating a number already used.
 */
export function generateNota(
  dikenal: string | null | undefined | readonly (string | null | undefined)[],
  tanggal: Date = new Date(),
  kursi?: number | null,
): string {
  const awalan = awalanNota(tanggal, kursi);
  const daftar = Array.isArray(dikenal) ? dikenal : [dikenal];
  let tertinggi = 0n;
  for (const n of daftar) {
    if (typeof n !== 'string' || !n.startsWith(awalan)) continue;
    const ekor = n.slice(awalan.length);
    if (!/^\d{5,}$/.test(ekor)) continue;
    const v = BigInt(ekor);
    if (v > tertinggi) tertinggi = v;
  }
  return awalan + (tertinggi + 1n).toString().padStart(5, '0');
}
