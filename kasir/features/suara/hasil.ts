// The controller's state and results as the HUD shows them, and the small rules about them.
import type { KandidatLayar } from '@/lib/suara';

export { TAHAN_SUARA_MS, PESAN_TANPA_PENGENAL } from '@/lib/suara';
export const HUD_TUTUP_MS = 1_800;
export const HUD_TUTUP_GALAT_MS = 3_200;
export const KATA_MIN_TANYA_LANGSUNG = 2;
export const LAYAR_TANPA_DIKTE_PAPAN = ['cs-chat', 'cs-inbox'] as const;

export const PESAN_IZIN_MIK = 'Izin mikrofon ditolak. Aktifkan dari pengaturan perangkat.';
export const PESAN_DIKTE_GAGAL = 'Dikte suara gagal. Coba lagi atau ketik isiannya.';
export const PESAN_ANGKA_GAGAL = 'Tidak terdengar sebagai angka. Coba sebutkan nominalnya lagi.';
export const PESAN_BELUM_PAHAM = 'Belum paham perintahnya. Coba sebutkan nama halaman, tombol di layar ini, atau “cari …”.';
export const PESAN_RENCANA_RUSAK = 'Rencana dari Kovra tidak lengkap, jadi tidak dijalankan. Coba ucapkan lagi.';
export const PESAN_ELEMEN_HILANG = 'Tombolnya sudah tidak ada di layar. Ucapkan lagi perintahnya.';
export const PESAN_TAK_TERDENGAR = 'Tidak terdengar. Coba ucapkan lebih panjang, misalnya “buka kasir”.';
export const PESAN_TANYA_OFFLINE = 'Bertanya ke asisten perlu internet. Perintah layar tetap jalan.';
export const PESAN_TANPA_JAWABAN = 'Kovra tidak memberi jawaban. Coba ulangi.';
export const TEKS_MEMPROSES = 'Memproses ucapan…';

export type Balasan =
  | { jenis: 'info'; judul: string; teks: string }
  | { jenis: 'galat'; teks: string }
  | { jenis: 'konfirmasi'; label: string; nada: 'bahaya' | 'tulis' | 'aman'; keterangan?: string }
  | { jenis: 'saran'; pilihan: KandidatLayar[] }
  | { jenis: 'pilih-produk'; pilihan: Array<{ id: string; label: string }> }
  | { jenis: 'tawar-tanya' }
  | { jenis: 'jawaban'; teks: string }
  | { jenis: 'usulan'; pesanId: string }
  | { jenis: 'rencana'; pesanId: string };

export type KeadaanSuara =
  | { fase: 'diam' }
  | { fase: 'dengar'; ucapan: string; tujuan: string | null }
  | { fase: 'pikir'; ucapan: string; lokal?: true }
  | { fase: 'hasil'; ucapan: string; balasan: Balasan };

/** How long a result stays before it closes itself; null: until the user acts. */
export function tutupOtomatis(k: KeadaanSuara): number | null {
  if (k.fase !== 'hasil') return null;
  if (k.balasan.jenis === 'info') return HUD_TUTUP_MS;
  if (k.balasan.jenis === 'galat') return HUD_TUTUP_GALAT_MS;
  return null;
}

interface PesanJawaban {
  id: string;
  content: string;
  usulan?: unknown;
  rencana?: unknown;
}

/** Where the assistant's answer goes in the HUD. */
export function tujuanJawaban(m: PesanJawaban): Balasan {
  if (m.usulan) return { jenis: 'usulan', pesanId: m.id };
  if (m.rencana) return { jenis: 'rencana', pesanId: m.id };
  if ((m.content ?? '').trim()) return { jenis: 'jawaban', teks: m.content };
  return { jenis: 'galat', teks: PESAN_TANPA_JAWABAN };
}

/** Two words or more are a question worth asking at once; one word is first offered. */
export function langsungTanya(teks: string): boolean {
  return teks.trim().split(/\s+/).filter(Boolean).length >= KATA_MIN_TANYA_LANGSUNG;
}
