// Local dates and times of day as the date and time fields hold them ("yyyy-MM-dd", "HH:mm").

const dua = (n: number) => String(n).padStart(2, '0');

export function keNilaiTanggal(d: Date): string {
  return `${d.getFullYear()}-${dua(d.getMonth() + 1)}-${dua(d.getDate())}`;
}

export function keNilaiJam(d: Date): string {
  return `${dua(d.getHours())}:${dua(d.getMinutes())}`;
}

/** The base date on the given calendar day; null for a day that does not exist (31 April is not 1 May). */
export function dariNilaiTanggal(teks: string, dasar: Date = new Date()): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(teks ?? '');
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]) - 1, Number(m[3])];
  const hasil = new Date(dasar.getTime());
  hasil.setFullYear(y, mo, d);
  return hasil.getFullYear() === y && hasil.getMonth() === mo && hasil.getDate() === d ? hasil : null;
}

export function dariNilaiJam(teks: string, dasar: Date = new Date()): Date | null {
  const m = /^(\d{2}):(\d{2})$/.exec(teks ?? '');
  if (!m) return null;
  const [h, mi] = [Number(m[1]), Number(m[2])];
  if (h > 23 || mi > 59) return null;
  const hasil = new Date(dasar.getTime());
  hasil.setHours(h, mi, 0, 0);
  return hasil;
}
