// Opening hours: a day is closed (null) or open from one "HH:MM" to another. Shared with the service settings.

export type KodeHari = 'sen' | 'sel' | 'rab' | 'kam' | 'jum' | 'sab' | 'min';
export type JamHari = [string, string] | null;
export type JamBuka = Record<KodeHari, JamHari>;

export const HARI_JAM: ReadonlyArray<{ kode: KodeHari; label: string }> = [
  { kode: 'sen', label: 'Senin' },
  { kode: 'sel', label: 'Selasa' },
  { kode: 'rab', label: 'Rabu' },
  { kode: 'kam', label: 'Kamis' },
  { kode: 'jum', label: 'Jumat' },
  { kode: 'sab', label: 'Sabtu' },
  { kode: 'min', label: 'Minggu' },
];

function semua(f: (k: KodeHari) => JamHari): JamBuka {
  return Object.fromEntries(HARI_JAM.map((h) => [h.kode, f(h.kode)])) as JamBuka;
}

export const JAM_KOSONG: JamBuka = semua(() => null);
export const JAM_BAWAAN: JamBuka = semua((k) => (k === 'min' ? null : ['09:00', '17:00']));

export type PolaJam = 'sen-sab' | 'setiap-hari' | 'sen-jum' | 'per-hari' | 'nanti';

export const PRESET_JAM_BUKA_HP: ReadonlyArray<{ kode: Exclude<PolaJam, 'per-hari' | 'nanti'>; label: string; jam: JamBuka }> = [
  { kode: 'sen-sab', label: 'Senin–Sabtu, 09:00–17:00', jam: JAM_BAWAAN },
  { kode: 'setiap-hari', label: 'Setiap hari, 08:00–21:00', jam: semua(() => ['08:00', '21:00']) },
  { kode: 'sen-jum', label: 'Senin–Jumat, 08:00–17:00', jam: semua((k) => (k === 'sab' || k === 'min' ? null : ['08:00', '17:00'])) },
];

export function jamUntukPola(pola: PolaJam): JamBuka | null {
  if (pola === 'nanti') return null;
  return PRESET_JAM_BUKA_HP.find((p) => p.kode === pola)?.jam ?? JAM_BAWAAN;
}

const samaHari = (a: JamHari, b: JamHari) => (a === null ? b === null : b !== null && a[0] === b[0] && a[1] === b[1]);

/** "Senin–Sabtu 09:00–17:00; Minggu tutup": runs of days with equal hours, from Monday. */
export function ringkasJamBukaHp(jam: JamBuka): string {
  const bagian: string[] = [];
  let i = 0;
  while (i < HARI_JAM.length) {
    let j = i;
    while (j + 1 < HARI_JAM.length && samaHari(jam[HARI_JAM[j + 1].kode] ?? null, jam[HARI_JAM[i].kode] ?? null)) j++;
    const hari = i === j ? HARI_JAM[i].label : `${HARI_JAM[i].label}–${HARI_JAM[j].label}`;
    const h = jam[HARI_JAM[i].kode] ?? null;
    bagian.push(`${hari} ${h ? `${h[0]}–${h[1]}` : 'tutup'}`);
    i = j + 1;
  }
  return bagian.join('; ');
}

/** Switching a day on gives it the hours of the first open day, or 09:00–17:00 when none is open. */
export function aturHariBuka(jam: JamBuka, kode: KodeHari, buka: boolean): JamBuka {
  if (!buka) return { ...jam, [kode]: null };
  const pertama = HARI_JAM.map((h) => jam[h.kode]).find((x) => x !== null) ?? null;
  return { ...jam, [kode]: pertama ? [pertama[0], pertama[1]] : ['09:00', '17:00'] };
}

/** The first open day's hours when the open days differ, else null (no "make them equal" offer). */
export function jamSamakan(jam: JamBuka): [string, string] | null {
  const buka = HARI_JAM.map((h) => jam[h.kode]).filter((x): x is [string, string] => x !== null);
  if (buka.length < 2) return null;
  return buka.every((x) => samaHari(x, buka[0])) ? null : buka[0];
}

export function samakanSemua(jam: JamBuka): JamBuka {
  const acuan = jamSamakan(jam);
  if (!acuan) return jam;
  return semua((k) => (jam[k] ? [acuan[0], acuan[1]] : null));
}

/** A time text as the clock picker opens it: "H:MM" or "HH:MM", hours cut to 23 and minutes to 59; 09:00 otherwise. */
export function bacaWaktu(teks: string | null | undefined): { jam: number; menit: number } {
  const m = /^(\d{1,2}):(\d{2})$/.exec((teks ?? '').trim());
  if (!m) return { jam: 9, menit: 0 };
  return { jam: Math.min(23, Number(m[1])), menit: Math.min(59, Number(m[2])) };
}

export function tulisWaktu(jam: number, menit: number): string {
  return `${String(jam).padStart(2, '0')}:${String(menit).padStart(2, '0')}`;
}

/** A stored value of unknown shape as opening hours, days that are not a pair of "HH:MM" counting as closed. */
export function jamDari(v: unknown): JamBuka | null {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null;
  const o = v as Record<string, unknown>;
  const ok = (x: unknown) => typeof x === 'string' && /^\d{2}:\d{2}$/.test(x);
  return semua((k) => {
    const d = o[k];
    return Array.isArray(d) && d.length === 2 && ok(d[0]) && ok(d[1]) ? [d[0] as string, d[1] as string] : null;
  });
}
