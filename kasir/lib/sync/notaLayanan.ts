// A service sale's number once the server has recorded it: "LY" and the smallest positive transaction number
// it answered, six digits (a sale that charged orders answers one transaction per order besides its own).
export function notaLayananDariCheckout(jawaban: unknown): string | null {
  const trx = (jawaban as { transaksi?: unknown } | null)?.transaksi;
  const daftar = Array.isArray(trx) ? trx : trx && typeof trx === 'object' ? [trx] : [];
  const no = daftar
    .map((t) => Number((t as { no?: unknown } | null)?.no))
    .filter((n) => Number.isInteger(n) && n > 0);
  if (!no.length) return null;
  return `LY${String(Math.min(...no)).padStart(6, '0')}`;
}
