// The pure parts of the photo intake: the proposal's fields, reading a typed value, whether it may be saved, and
// what the assistant's last message means for the sheet.
import { keAngka } from '@/lib/suara/angka';
import { PESAN_TERCATAT, type Usulan } from '@/features/asisten/logika';
import { bacaIsian } from '@/features/asisten/isianUsulan';

export type JenisBidang = 'teks' | 'angka';

export const BIDANG_INTAKE = [
  { kunci: 'nama', label: 'Nama barang', jenis: 'teks', wajib: true },
  { kunci: 'hargajual', label: 'Harga jual', jenis: 'angka', wajib: true },
  { kunci: 'hargabeli', label: 'Harga beli', jenis: 'angka' },
  { kunci: 'stokAwal', label: 'Stok awal', jenis: 'angka', hint: 'Dicatat sebagai nota Stok Masuk' },
  { kunci: 'kategori', label: 'Kategori', jenis: 'teks' },
  { kunci: 'brand', label: 'Merek', jenis: 'teks' },
] as const satisfies readonly { kunci: string; label: string; jenis: JenisBidang; wajib?: boolean; hint?: string }[];

export type BidangIntake = (typeof BIDANG_INTAKE)[number];

/** The only arguments the sheet's fields may change. */
export const KUNCI_BOLEH_DIUBAH: ReadonlySet<string> = new Set(BIDANG_INTAKE.map((b) => b.kunci));

export const INSTRUKSI_FOTO =
  'Panggil tool products.create SEKARANG untuk barang pada foto ini — jangan menjawab dengan teks lebih dulu, dan jangan menyebut kartu konfirmasi. Usulkan nama (merek + tipe + ukuran), kategori, dan merek dari yang terlihat di foto. Bila harga tidak terbaca di foto, isi hargajual 0 dan hargabeli 0 — pengguna melengkapinya sendiri di kartu.';

export const PESAN_TERSIMPAN = 'Barang tersimpan.';
export const PESAN_GAGAL_SIMPAN = 'Gagal menyimpan barang.';

export const PESAN_TANPA_USULAN = 'Kovra tidak bisa membaca barang dari foto itu. Coba foto kemasannya lebih dekat, atau isi manual.';

export function placeholderIntake(b: BidangIntake): string {
  return b.jenis === 'angka' ? '0' : `Isi ${b.label.toLowerCase()}`;
}

/** An argument as the field shows it: its text, empty when missing. */
export function nilaiTeks(v: unknown): string {
  return v === null || v === undefined ? '' : String(v);
}

/**
 * The value a typed text gives the proposal: `undefined` keeps the proposal's own. Text fields take the trimmed
 * text as typed (empty stays empty); number fields a rounded number, never a negative or unreadable one.
 */
export function bacaNilai(b: BidangIntake, teks: string, baca: (t: string) => number | null = keAngka): string | number | undefined {
  // The panel's proposal fields read the same way; here every number is whole.
  return bacaIsian({ jenis: b.jenis, bulat: true }, teks, baca);
}

/** Null when the proposal may be saved, else the message shown under the fields. */
export function kesiapanIntake(args: Record<string, unknown>, pilihanTertunda: boolean): string | null {
  const kurang: string[] = [];
  if (typeof args.nama !== 'string' || args.nama.trim() === '') kurang.push('nama barang');
  const h = typeof args.hargajual === 'number' ? args.hargajual : typeof args.hargajual === 'string' && args.hargajual.trim() !== '' ? Number(args.hargajual) : NaN;
  if (!(Number.isFinite(h) && h > 0)) kurang.push('harga jual');
  if (kurang.length) return `Lengkapi dulu: ${kurang.join(' dan ')}.`;
  if (pilihanTertunda) return 'Pilih dulu nilai yang ditawarkan di atas.';
  return null;
}

interface PesanRingkas {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  usulan?: Usulan;
}

export type HasilBacaFoto = { fase: 'usulan'; id: string } | { fase: 'galat'; teks: string };

/**
 * What the sheet shows once the question was sent: the proposal of the assistant's last message, else its text.
 * A last message that was already there before sending (the assistant was busy and took nothing) is no answer.
 */
export function hasilBacaFoto(pesan: readonly PesanRingkas[], idSebelum: string | null): HasilBacaFoto {
  const akhir = pesan[pesan.length - 1];
  if (!akhir || akhir.id === idSebelum || akhir.role !== 'assistant') return { fase: 'galat', teks: PESAN_TANPA_USULAN };
  if (akhir.usulan) return { fase: 'usulan', id: akhir.id };
  return { fase: 'galat', teks: akhir.content.trim() || PESAN_TANPA_USULAN };
}

/** After confirming: null when the product was recorded, else the message of the toast. */
export function hasilSimpanFoto(pesan: readonly PesanRingkas[], idSebelum: string | null): string | null {
  const akhir = pesan[pesan.length - 1];
  if (akhir && akhir.id !== idSebelum && akhir.role === 'assistant' && akhir.content === PESAN_TERCATAT) return null;
  if (akhir && akhir.id !== idSebelum && akhir.role === 'assistant' && akhir.content.trim()) return akhir.content;
  return PESAN_GAGAL_SIMPAN;
}
