// The table-service settings screen's rules: its re-read period, how a percentage is shown, the bulk add's
// answer and a table's line.

/** The screen re-reads its settings this often while shown. */
export const INTERVAL_SEGAR_MS = 10_000;

export type StasiunAtur = { id: string; nama: string; urutan: number; aktif: boolean; bawaan: boolean };
export type MejaAtur = { id: string; kode: string; areaId: string | null; kapasitas: number; urutan: number; aktif: boolean };
export type JawabanMeja = {
  mode: string;
  modeTersedia?: string[];
  resto?: { serviceChargePersen?: number; pajakRestoPersen?: number; pajakRestoAktif?: boolean; pembulatanKelipatan?: number };
  dapur?: { stasiun: StasiunAtur[]; kategori: string[]; peta: { kategori: string; stasiunId: string }[] };
  area: { id: string; nama: string }[];
  meja: MejaAtur[];
};

/** A stored percentage as the field shows it: the decimal comma, empty for 0. */
export function teksPersenMeja(n: number | null | undefined): string {
  if (typeof n !== 'number' || !Number.isFinite(n) || n === 0) return '';
  return String(n).replace('.', ',');
}

export const pesanTambahMassal = (ditambah: number, dilewati: number) =>
  dilewati > 0 ? `${ditambah} meja ditambahkan, ${dilewati} sudah ada` : `${ditambah} meja ditambahkan`;

export function barisMeja(m: Pick<MejaAtur, 'kapasitas' | 'aktif'>, area: string | null | undefined): string {
  return `${area || 'Tanpa area'} · ${m.kapasitas} kursi${m.aktif ? '' : ' · nonaktif'}`;
}
