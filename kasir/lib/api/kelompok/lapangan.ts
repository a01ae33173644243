import { ambil, anggota, del, dikenal, post, qs, seg, type Rec } from './bantu';

export const JENIS_LAPORAN_SALES = [
  'summary',
  'revenue',
  'gross-profit',
  'net-profit',
  'expenses',
  'deposits',
  'stock-assets',
] as const;
export type JenisLaporanSales = (typeof JENIS_LAPORAN_SALES)[number];

const SALES = '/api/mobile/sales';

export const salesApi = {
  dashboard: () => ambil(`${SALES}/dashboard`),
  stock: () => anggota(ambil(`${SALES}/stock`), 'stocks'),
  catalog: () => ambil(`${SALES}/catalog`),
  checkout: (payload: Rec) => post<{ nota: string }>(`${SALES}/checkout`, payload),
  transactions: (params: Rec = {}) => ambil(`${SALES}/transactions${qs(params)}`),
  transactionDetail: (id: string) => ambil(`${SALES}/transactions/${seg(id)}`),
  printData: (id: string) => ambil(`${SALES}/transactions/${seg(id)}/print`),
  returnData: (id: string) => ambil(`${SALES}/transactions/${seg(id)}/return`),
  returnItem: (id: string, kode: string, qty: number | string) =>
    post(`${SALES}/transactions/${seg(id)}/return`, { intent: 'return-item', kode, qty }),
  finalizeReturn: (id: string, totalReturned: number) =>
    post(`${SALES}/transactions/${seg(id)}/return`, { intent: 'finalize', totalReturned }),
  expenses: (params: Rec = {}) => ambil(`${SALES}/expenses${qs(params)}`),
  createExpense: (fields: Rec) => post(`${SALES}/expenses`, fields),
  deleteExpense: (id: string) => del(`${SALES}/expenses/${seg(id)}`),
  report: (jenis: JenisLaporanSales, params: Rec = {}) =>
    ambil(`${SALES}/reports/${dikenal(jenis, JENIS_LAPORAN_SALES, 'Jenis laporan')}${qs(params)}`),
};
