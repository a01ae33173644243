// Backup naming, the summary entry and the full run (one table after another, then one archive).
import { buatZip, type EntriZip } from './zip';

export type TabelBackup = { kode: string; label: string };
export type HasilTabelBackup = { kode: string; label: string; csv: string | null; rowCount: number; sebab?: string };
export type HasilPesan = { pesan: string; semuaGagal: boolean; adaGagal: boolean };

const dua = (n: number) => String(n).padStart(2, '0');
/** The local calendar date as yyyy-MM-dd. */
export const tanggalBerkas = (d: Date) => `${d.getFullYear()}-${dua(d.getMonth() + 1)}-${dua(d.getDate())}`;

export const namaEntriTabel = (kode: string) => `${kode}.csv`;

export function namaArsipBackup(namaToko: string | null | undefined, d: Date): string {
  const slug = (namaToko ?? '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 40);
  return slug ? `backup-${slug}-${tanggalBerkas(d)}.zip` : `backup-${tanggalBerkas(d)}.zip`;
}

/** A field holding a comma, a double quote or a line break is quoted (quotes doubled); others stay bare. */
function medanCsv(s: string): string {
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

export function ringkasanBackup(hasil: readonly HasilTabelBackup[], o: { toko?: string | null; waktu: Date }): string {
  const baris = ['# Backup Kovra PoS', `# Toko: ${o.toko || '-'}`, `# Dibuat: ${o.waktu.toISOString()}`, '', 'kode,label,status,baris,keterangan'];
  for (const h of hasil) {
    const gagal = h.csv == null;
    const ket = `"${(gagal ? (h.sebab ?? '') : '').replace(/"/g, "'")}"`;
    baris.push([medanCsv(h.kode), medanCsv(h.label), gagal ? 'GAGAL' : 'OK', String(gagal ? 0 : h.rowCount), ket].join(','));
  }
  baris.push('');
  return baris.join('\n');
}

export function pesanHasilBackup(hasil: readonly HasilTabelBackup[]): HasilPesan {
  const n = hasil.length;
  const gagal = hasil.filter((h) => h.csv == null);
  const f = gagal.length;
  const r = hasil.reduce((s, h) => (h.csv == null ? s : s + h.rowCount), 0);
  if (n > 0 && f === n) return { pesan: 'Tidak ada tabel yang berhasil diekspor.', semuaGagal: true, adaGagal: true };
  if (f > 0)
    return { pesan: `${n - f} dari ${n} tabel tersimpan (${r} baris). Gagal: ${gagal.map((h) => h.label).join(', ')}.`, semuaGagal: false, adaGagal: true };
  return { pesan: `${n} tabel tersimpan (${r} baris).`, semuaGagal: false, adaGagal: false };
}

export type HasilSimpan = { ok: true } | { ok: false; message: string };
export type AkhirBackup = { ok: true; pesan: string; jenis: 'success' | 'info' } | { ok: false; pesan: string };

export type JalanBackup = {
  tabel: readonly TabelBackup[];
  ekspor: (kode: string) => Promise<{ kode?: string; csv: string; rowCount: number }>;
  simpan: (isi: Uint8Array, nama: string) => Promise<HasilSimpan>;
  toko: string | null | undefined;
  progres: (teks: string) => void;
  sekarang?: () => Date;
};

function pesanDari(e: unknown): string {
  const m = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
  return m || 'Gagal';
}

/** The full backup: ends early on a password refusal, saves nothing when every table failed. */
export async function jalankanBackupPenuh(o: JalanBackup): Promise<AkhirBackup> {
  const sekarang = o.sekarang ?? (() => new Date());
  if (!o.tabel.length) return { ok: false, pesan: 'Daftar tabel belum termuat.' };
  const hasil: HasilTabelBackup[] = [];
  for (let i = 0; i < o.tabel.length; i++) {
    const t = o.tabel[i]!;
    o.progres(`${t.label} (${i + 1}/${o.tabel.length})`);
    try {
      const a = await o.ekspor(t.kode);
      hasil.push({ kode: t.kode, label: t.label, csv: a.csv, rowCount: a.rowCount });
    } catch (e) {
      const pesan = pesanDari(e);
      if (/password/i.test(pesan)) return { ok: false, pesan };
      hasil.push({ kode: t.kode, label: t.label, csv: null, rowCount: 0, sebab: pesan });
    }
  }
  const ringkas = pesanHasilBackup(hasil);
  if (ringkas.semuaGagal) return { ok: false, pesan: ringkas.pesan };
  o.progres('Menyusun arsip…');
  const waktu = sekarang();
  const entri: EntriZip[] = hasil.filter((h) => h.csv != null).map((h) => ({ nama: namaEntriTabel(h.kode), isi: h.csv! }));
  entri.push({ nama: 'ringkasan.csv', isi: ringkasanBackup(hasil, { toko: o.toko, waktu }) });
  let arsip: Uint8Array;
  try {
    const mulai = performance.now();
    arsip = buatZip(entri, waktu);
    // The benchmark reads how long the archive took.
    performance.measure?.('kovra-buatZip', { start: mulai, end: performance.now() });
  } catch (e) {
    return { ok: false, pesan: pesanDari(e) };
  }
  const s = await o.simpan(arsip, namaArsipBackup(o.toko, waktu));
  if (!s.ok) return { ok: false, pesan: s.message || 'Gagal membuat backup' };
  return { ok: true, pesan: ringkas.pesan, jenis: ringkas.adaGagal ? 'info' : 'success' };
}
