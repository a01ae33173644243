// Rules of the input fields, apart from the components.

import { bacaPersen, tulisPersen } from '@/lib/format';
import { pilihanPersis, saringPilihan } from '../pintasan/saring';

export function kelasKotakIsian(o: { galat?: boolean; fokus?: boolean; nonaktif?: boolean; rapat?: boolean } = {}): string {
  const tepi = o.galat ? 'border-error-500' : o.fokus ? 'border-primary-500' : 'border-outline-200';
  const latar = o.nonaktif ? 'bg-background-50' : 'bg-background-0';
  return `flex-row items-center border rounded-xl${o.rapat ? '' : ' px-3'} ${tepi} ${latar}`;
}

const KEYBOARD_ANGKA = ['numeric', 'number-pad', 'decimal-pad', 'phone-pad'];
export function jenisTarget(keyboardType?: string): 'angka' | 'teks' {
  return keyboardType && KEYBOARD_ANGKA.includes(keyboardType) ? 'angka' : 'teks';
}

export function bolehDikte(o: { editable?: boolean; secureTextEntry?: boolean; onChangeText?: unknown }): boolean {
  return o.editable !== false && !o.secureTextEntry && typeof o.onChangeText === 'function';
}

// ---- percent ----

export function jepitPersen(n: number, desimal = false): number {
  if (!Number.isFinite(n) || n <= 0) return 0;
  const c = Math.min(100, n);
  return desimal ? Math.round(c * 100) / 100 : Math.round(c);
}

/** What a percent box keeps of a typed text: its shown text and the value it passes on. */
export function ketikPersen(teks: string, desimal = false): { teks: string; nilai: number } {
  if (!desimal) {
    const t = teks.replace(/\D/g, '').slice(0, 3);
    return { teks: t, nilai: jepitPersen(t ? Number(t) : 0) };
  }
  const s = teks.replace(/\./g, ',').replace(/[^\d,]/g, '');
  const koma = s.indexOf(',');
  const bulat = (koma < 0 ? s : s.slice(0, koma)).slice(0, 3);
  const t = koma < 0 ? bulat : `${bulat},${s.slice(koma + 1).replace(/,/g, '').slice(0, 2)}`;
  return { teks: t.slice(0, 6), nilai: bacaPersen(t) };
}

export function teksPersen(n: number): string {
  return n ? tulisPersen(n) : '';
}

export function labelPresetPersen(n: number): string {
  return n === 0 ? 'Tanpa' : `${tulisPersen(n)}%`;
}

// ---- select ----

export interface OpsiPilih {
  value: string;
  label: string;
  hint?: string;
}

export function saringOpsi(opsi: readonly OpsiPilih[], kueri: string): OpsiPilih[] {
  const q = kueri.trim().toLowerCase();
  if (!q) return [...opsi];
  return opsi.filter((o) => `${o.label} ${o.hint ?? ''}`.toLowerCase().includes(q));
}

export function geserSorot(i: number, arah: 1 | -1, n: number): number {
  if (n <= 0) return 0;
  return (((i + arah) % n) + n) % n;
}

// ---- type-to-pick ----

export type BarisPilihKetik = { jenis: 'kosong'; label: string } | { jenis: 'opsi'; nilai: string } | { jenis: 'buat'; nilai: string };

export function barisPilihKetik(o: { opsi: readonly string[]; kueri: string; bolehBuat?: boolean; labelKosong?: string }): BarisPilihKetik[] {
  const baris: BarisPilihKetik[] = [];
  const q = o.kueri.trim();
  if (!q) baris.push({ jenis: 'kosong', label: o.labelKosong ?? 'Tanpa pilihan' });
  for (const t of saringPilihan(o.opsi, o.kueri, 8)) baris.push({ jenis: 'opsi', nilai: t });
  if (o.bolehBuat && q && pilihanPersis(o.opsi, q) === undefined) baris.push({ jenis: 'buat', nilai: q.toUpperCase() });
  return baris;
}

export function nilaiBaris(b: BarisPilihKetik): string {
  return b.jenis === 'kosong' ? '' : b.nilai;
}
