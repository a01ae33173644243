import { ambil, anggota, bulatPositif, del, dikenal, post, put, qs, seg, type Rec } from './bantu';

type Daftar = { search?: string; page?: number; extra?: Rec };

export const JENIS_LAPORAN = [
  'mutasi',
  'valuasi',
  'surat-jalan',
  'retur',
  'purchases',
  'debts',
  'pos',
  'sales-invoice',
  'receivables',
  'operational',
  'attendance',
  'layanan',
  'sesi-talent',
  'performa-talent',
  'fee-talent',
  'meja',
] as const;
export type JenisLaporan = (typeof JENIS_LAPORAN)[number];

export const KATEGORI_NOTIFIKASI = ['STOK', 'TRANSAKSI', 'LAPORAN', 'LAINNYA'] as const;
export type KategoriNotifikasi = (typeof KATEGORI_NOTIFIKASI)[number];

export const adminApi = {
  meta: ({ segar }: { segar?: boolean } = {}) =>
    ambil(`/api/mobile/admin/meta${segar ? `?_=${Date.now()}` : ''}`),
  eksporLabaRugi: (start: string, end: string, format: string) =>
    ambil(`/api/mobile/admin/reports/export${qs({ start, end, format })}`),
  reports: (start: string, end: string) => ambil(`/api/mobile/admin/reports${qs({ start, end })}`),
  stock: ({ search, page = 1, view = 'all' }: { search?: string; page?: number; view?: string } = {}) =>
    ambil(`/api/mobile/admin/stock${qs({ search, page, view })}`),
  expenses: ({ search, page = 1, extra }: Daftar = {}) => ambil(`/api/mobile/admin/expenses${qs({ search, page }, extra)}`),
  createExpense: (fields: Rec) => post<{ kode?: string }>('/api/mobile/admin/expenses', fields),
};

function rekamanCrud(base: string) {
  return {
    list: ({ search, page = 1, extra }: Daftar = {}) => ambil(`${base}${qs({ search, page }, extra)}`),
    detail: (code?: string | null) => ambil(`${base}/${code ? seg(code) : '__baru__'}`),
    create: (fields: Rec) => post(base, fields),
    update: (code: string, fields: Rec) => put(`${base}/${seg(code)}`, fields),
    remove: (code: string) => del(`${base}/${seg(code)}`),
  };
}
export const customerApi = rekamanCrud('/api/mobile/customers');
export const supplierApi = rekamanCrud('/api/mobile/suppliers');

export const loyalitasApi = {
  program: (start?: string, end?: string) => ambil(`/api/mobile/loyalitas${qs({ start, end })}`),
  simpan: (fields: Rec) => put('/api/mobile/loyalitas', fields),
};

const BELI = '/api/mobile/purchases';
export const purchaseApi = {
  list: ({ search, page, extra }: Daftar = {}) => ambil(`${BELI}${qs({ search, page }, extra)}`),
  detail: (id: string) => ambil(`${BELI}/${seg(id)}`),
  receiveLine: (id: string, fields: Rec) => post(`${BELI}/${seg(id)}`, { intent: 'confirm_item', ...fields }),
  complete: (id: string) => post(`${BELI}/${seg(id)}`, { intent: 'complete' }),
  baru: () => ambil(`${BELI}/__baru__`),
  create: (fields: Rec) => post(BELI, fields),
  debts: ({ search, page }: { search?: string; page?: number } = {}) => ambil(`${BELI}/debts${qs({ search, page })}`),
  cancel: (id: string) => post(`${BELI}/${seg(id)}`, { intent: 'cancel' }),
  pay: (id: string, fields: Rec) => post(`${BELI}/${seg(id)}`, fields),
};

export const komisiApi = {
  laporan: ({ start, end, salesman }: { start?: string; end?: string; salesman?: string } = {}) =>
    ambil(`/api/mobile/komisi${qs({ start, end, salesman })}`),
};

export const userAdminApi = {
  list: ({ search, page }: { search?: string; page?: number } = {}) => ambil(`/api/mobile/users${qs({ search, page })}`),
  detail: (id: string) => ambil(`/api/mobile/users/${seg(id)}`),
  create: (fields: Rec) => post('/api/mobile/users', fields),
  update: (id: string, fields: Rec) => put(`/api/mobile/users/${seg(id)}`, fields),
  remove: (id: string, confirm: string) => del(`/api/mobile/users/${seg(id)}`, { confirm }),
};

type SaringLaporan = { start?: string; end?: string; search?: string; filter?: string };
export const reportApi = {
  view: (jenis: JenisLaporan, { start, end, search, filter, page = 1 }: SaringLaporan & { page?: number } = {}) =>
    ambil(`/api/mobile/reports/${dikenal(jenis, JENIS_LAPORAN, 'Jenis laporan')}${qs({ start, end, search, filter, page })}`),
  ekspor: (jenis: JenisLaporan, format: string, { start, end, search, filter }: SaringLaporan = {}) =>
    ambil(`/api/mobile/reports/${dikenal(jenis, JENIS_LAPORAN, 'Jenis laporan')}/export${qs({ format, start, end, search, filter })}`),
};

export const taskApi = {
  list: (selesai = false) => ambil(`/api/mobile/tasks${selesai ? '?selesai=1' : ''}`),
  create: (fields: Rec) => post('/api/mobile/tasks', { intent: 'buat', ...fields }),
  setSelesai: (id: string, selesai: boolean) => post('/api/mobile/tasks', { intent: selesai ? 'selesai' : 'buka-lagi', id }),
  remove: (id: string) => post('/api/mobile/tasks', { intent: 'hapus', id }),
};

export interface Temuan {
  sourceRef: string;
  judul: string;
  teks?: string;
  rekomendasi?: string[];
}

export const analysisApi = {
  get: () => ambil('/api/mobile/analysis'),
  simpanTugas: (t: Temuan, nomor?: number | null) => {
    const rek = t.rekomendasi ?? [];
    if (nomor !== undefined && nomor !== null) {
      return post('/api/mobile/analysis', {
        intent: 'simpan-tugas',
        sourceRef: `${t.sourceRef}.${nomor}`,
        judul: rek[nomor - 1] ?? t.judul,
        uraian: `Temuan: ${t.judul}\n${t.teks ?? ''}`,
      });
    }
    const uraian = rek.length ? rek.map((r, i) => `${i + 1}. ${r}`).join('\n') : (t.teks ?? '');
    return post('/api/mobile/analysis', { intent: 'simpan-tugas', sourceRef: t.sourceRef, judul: t.judul, uraian });
  },
  umpanBalik: async (t: Temuan, relevan: boolean, catatan?: string | null) => {
    const m = /^analisis:(.+)#(\d+)$/.exec(t.sourceRef ?? '');
    if (!m) throw new Error('Temuan tidak lengkap');
    return post('/api/mobile/analysis', {
      intent: 'umpan-balik',
      runId: m[1],
      indeks: Number(m[2]),
      relevan,
      judul: t.judul,
      catatan: catatan ?? null,
    });
  },
  abc: ({ grade, search }: { grade?: string; search?: string } = {}) =>
    ambil(`/api/mobile/analysis/abc${qs({ grade, search })}`),
};

export const invoiceApi = {
  baru: (pelanggan?: string | null) => ambil(`/api/mobile/invoices${qs({ pelanggan })}`),
  create: (fields: Rec) => post('/api/mobile/invoices', fields),
};
export const invoiceListApi = {
  list: ({ search, page, extra }: Daftar = {}) => ambil(`/api/mobile/invoices/list${qs({ search, page }, extra)}`),
  pay: (id: string, fields: Rec) => post(`/api/mobile/invoices/${seg(id)}`, fields),
};
export const suratJalanApi = {
  detail: (id: string) => ambil(`/api/mobile/invoices/${seg(id)}/surat`),
  create: (id: string, fields: Rec) => post(`/api/mobile/invoices/${seg(id)}/surat`, fields),
};

export const notificationApi = {
  feed: (limit = 30, category?: KategoriNotifikasi | null) =>
    ambil(
      `/api/mobile/notifications?limit=${bulatPositif(limit, 'Batas notifikasi')}` +
        (category ? `&category=${dikenal(category, KATEGORI_NOTIFIKASI, 'Kategori notifikasi')}` : ''),
    ),
  markRead: (id: string) => post('/api/mobile/notifications', { intent: 'mark_read', id }),
  markAllRead: (category?: KategoriNotifikasi | null) =>
    post('/api/mobile/notifications', {
      intent: 'mark_all',
      category: category ? dikenal(category, KATEGORI_NOTIFIKASI, 'Kategori notifikasi') : undefined,
    }),
};

export const expenseTypeApi = {
  list: () => ambil('/api/mobile/expense-types'),
  intent: (intent: string, fields: Rec = {}) => post('/api/mobile/expense-types', { intent, ...fields }),
};

export const shoppingApi = {
  list: (termasukDibeli = false) => anggota(ambil(`/api/mobile/shopping${termasukDibeli ? '?termasukDibeli=1' : ''}`), 'items'),
  intent: (intent: string, fields: Rec = {}) => post('/api/mobile/shopping', { intent, ...fields }),
};

export const asetApi = {
  list: ({ search, status, page }: { search?: string; status?: string; page?: number } = {}) =>
    ambil(`/api/mobile/aset${qs({ search, status, page })}`),
  detail: (id: string) => ambil(`/api/mobile/aset/${seg(id)}`),
  intent: (intent: string, fields: Rec = {}) => post('/api/mobile/aset', { intent, ...fields }),
};

export const setupGuideApi = {
  get: () => ambil('/api/mobile/setup-guide'),
};
