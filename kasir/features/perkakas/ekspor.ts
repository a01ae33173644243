// Server exports ({base64, fileName, mimeType}) turned into a downloaded file.
import { base64KeByte, bagikanBinerSebagaiBerkas, type HasilBerkas } from './unduhan';

export type FormatEkspor = 'pdf' | 'xlsx' | 'csv';

export interface JawabanEkspor {
  base64: string;
  fileName: string;
  mimeType: string;
}

export const PILIHAN_EKSPOR: ReadonlyArray<{ format: FormatEkspor; title: string; description: string }> = [
  { format: 'pdf', title: 'PDF', description: 'Dokumen siap cetak atau dikirim' },
  { format: 'xlsx', title: 'Excel (.xlsx)', description: 'Lembar kerja — angka bisa dijumlahkan' },
  { format: 'csv', title: 'CSV', description: 'Teks mentah untuk diimpor aplikasi lain' },
];

export const PESAN_GAGAL_EKSPOR = 'Gagal mengekspor laporan';

export async function jalankanEkspor(
  ambil: (format: FormatEkspor) => Promise<JawabanEkspor>,
  format: FormatEkspor,
  dialogTitle: string,
): Promise<HasilBerkas> {
  try {
    const j = await ambil(format);
    if (!j || typeof j.base64 !== 'string') throw new Error(PESAN_GAGAL_EKSPOR);
    const h = await bagikanBinerSebagaiBerkas({ data: base64KeByte(j.base64), namaBerkas: j.fileName, mimeType: j.mimeType, dialogTitle });
    return h.ok ? h : { ok: false, message: h.message || PESAN_GAGAL_EKSPOR };
  } catch (e) {
    const m = typeof e === 'string' ? e : e instanceof Error ? e.message : '';
    return { ok: false, message: m || PESAN_GAGAL_EKSPOR };
  }
}
