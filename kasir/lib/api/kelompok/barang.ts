import { apiUrl } from '../config';
import { ApiError, NetworkError } from '../errors';
import { headerSesiTersimpan, jsonAtauNull, unggahBerkas, unggahGambarMultipart } from '../unggah';
import { ambil, anggota, del, dikenal, post, put, qs, seg, type Rec } from './bantu';

export const JENIS_REF_BARANG = ['kategori', 'merek'] as const;
export type JenisRefBarang = (typeof JENIS_REF_BARANG)[number];

const PRODUK = '/api/mobile/products';

export const productApi = {
  list: (search = '', page = 1, category?: string | null, extra?: Rec) =>
    ambil(`${PRODUK}${qs({ search, kategori: category && category !== 'all' ? category : undefined, page }, extra)}`),
  meta: () => ambil(`${PRODUK}/meta`),
  detail: (code: string) => ambil(`${PRODUK}/${seg(code)}`),
  create: (fields: Rec) => post(PRODUK, fields),
  update: (code: string, fields: Rec) => put(`${PRODUK}/${seg(code)}`, fields),
  uploadImage: async (uri: string): Promise<string> => (await unggahGambarMultipart(`${PRODUK}/upload`, uri))?.path,
  galeri: (code: string) => ambil(`${PRODUK}/${seg(code)}/gambar`),
  tambahGambar: (code: string, path: string) => post(`${PRODUK}/${seg(code)}/gambar`, { path }),
  jadikanUtama: (code: string, imageId: string | number) => post(`${PRODUK}/${seg(code)}/gambar/${seg(imageId)}`),
  hapusGambar: (code: string, imageId: string | number) => del(`${PRODUK}/${seg(code)}/gambar/${seg(imageId)}`),
};

export const barangContohApi = {
  ringkas: () => ambil(`${PRODUK}/contoh`),
  isi: () => post(`${PRODUK}/contoh`, { intent: 'isi' }),
  hapusSemua: () => post(`${PRODUK}/contoh`, {}),
};

/** An import upload that has not been answered after this long is given up. */
export const BATAS_IMPOR_MS = 120_000;
export const PESAN_IMPOR_TANPA_JAWABAN = 'Server tidak menjawab. Coba lagi.';

export const imporBarangApi = {
  kirim: async (intent: string, file: { uri: string; type?: string | null }, pemetaan?: unknown, batasMs: number = BATAS_IMPOR_MS): Promise<any> => {
    const parameters: Record<string, string> = { intent };
    if (pemetaan !== undefined && pemetaan !== null) parameters.pemetaan = JSON.stringify(pemetaan);
    // A stalled server would otherwise leave the screen busy for good, with picking blocked.
    const henti = new AbortController();
    const pewaktu = setTimeout(() => henti.abort(), batasMs);
    let status: number;
    let body: string;
    try {
      ({ status, body } = await unggahBerkas(file.uri, `${apiUrl}${PRODUK}/impor`, {
        fieldName: 'file',
        mimeType: file.type || 'application/octet-stream',
        headers: await headerSesiTersimpan(),
        parameters,
        signal: henti.signal,
      }));
    } catch (e) {
      if (henti.signal.aborted) throw new NetworkError(PESAN_IMPOR_TANPA_JAWABAN);
      throw e;
    } finally {
      clearTimeout(pewaktu);
    }
    const data = jsonAtauNull(body);
    const teks = (k: string) => (data && typeof data === 'object' && typeof data[k] === 'string' && data[k] ? (data[k] as string) : null);
    if (status === 401 || status === 403) throw new ApiError(teks('message') ?? 'Anda tidak punya izin mengimpor barang.', status);
    // Any refusal is an error, whatever its body holds: its message, else its error, else the status.
    if (status < 200 || status > 299) throw new ApiError(teks('message') ?? teks('error') ?? `Impor gagal (status ${status})`, status);
    if (data === null || typeof data !== 'object') throw new ApiError(`Impor gagal (status ${status})`, status);
    if (teks('error')) throw new ApiError(teks('error')!, status);
    return data;
  },
};

export const productRefApi = {
  list: (jenis: JenisRefBarang, { search, page }: { search?: string; page?: number } = {}) =>
    ambil(`/api/mobile/product-refs/${dikenal(jenis, JENIS_REF_BARANG, 'Jenis referensi')}${qs({ search, page })}`),
  create: (jenis: JenisRefBarang, fields: Rec) =>
    post(`/api/mobile/product-refs/${dikenal(jenis, JENIS_REF_BARANG, 'Jenis referensi')}`, { intent: 'buat', ...fields }),
  rename: (jenis: JenisRefBarang, kode: string, nama: string) =>
    post(`/api/mobile/product-refs/${dikenal(jenis, JENIS_REF_BARANG, 'Jenis referensi')}`, { intent: 'ubah', kode, nama }),
  remove: (jenis: JenisRefBarang, kode: string) =>
    post(`/api/mobile/product-refs/${dikenal(jenis, JENIS_REF_BARANG, 'Jenis referensi')}`, { intent: 'hapus', kode }),
};

export const opsiMenuApi = {
  daftar: () => ambil('/api/mobile/opsi-menu'),
  simpan: (fields: Rec) => post('/api/mobile/opsi-menu', { op: 'simpan', ...fields }),
  hapus: (id: string | number) => post('/api/mobile/opsi-menu', { op: 'hapus', id }),
};

const VARIASI = '/api/mobile/variasi';
export const variasiApi = {
  daftar: () => ambil(VARIASI),
  detail: (kode: string) => ambil(`${VARIASI}?kode=${encodeURIComponent(kode)}`),
  simpanInduk: (fields: Rec) => post(VARIASI, { op: 'induk', ...fields }),
  kombinasi: (fields: Rec) => post(VARIASI, { op: 'kombinasi', ...fields }),
  tambahVariasi: (fields: Rec) => post(VARIASI, { op: 'variasi', ...fields }),
  lepas: (kode: string) => post(VARIASI, { op: 'lepas', kode }),
  hapus: (induk: string) => post(VARIASI, { op: 'hapus', induk }),
};

export const priceHistoryApi = {
  get: (kode: string, { field, start, end }: { field?: string; start?: string; end?: string } = {}) =>
    ambil(`/api/mobile/price-history${qs({ kode, field, start, end })}`),
};

const GERAK = '/api/mobile/stock/moves';
export const stockMoveApi = {
  list: (arah: 'MASUK' | 'KELUAR', { search, page, extra }: { search?: string; page?: number; extra?: Rec } = {}) =>
    ambil(`${GERAK}${qs({ arah: arah === 'MASUK' ? 'masuk' : 'keluar', search, page }, extra)}`),
  suppliers: () => anggota(ambil(`${GERAK}?arah=masuk&options=1`), 'suppliers'),
  catatMasuk: (fields: Rec) => anggota<string>(post(GERAK, { arah: 'MASUK', ...fields }), 'nota'),
  pindahRetur: (kode: string, amount: number) => post('/api/mobile/stock/return', { kode, amount }),
  catatKeluar: (fields: Rec) => anggota<string>(post(GERAK, { arah: 'KELUAR', ...fields }), 'nota'),
};

export const stockAdjustmentApi = {
  list: ({ search, page, extra }: { search?: string; page?: number; extra?: Rec } = {}) =>
    ambil(`/api/mobile/stock/adjustment${qs({ search, page }, extra)}`),
  simpan: (fields: Rec) => post('/api/mobile/stock/adjustment', fields),
};

export const expiringApi = {
  list: ({ search, days }: { search?: string; days?: number } = {}) =>
    ambil(`/api/mobile/stock/expiring${qs({ search, days })}`),
};

