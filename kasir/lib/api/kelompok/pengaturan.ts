import { unggahGambarMultipart } from '../unggah';
import { ambil, anggota, del, post, put, seg, type Rec } from './bantu';

const S = '/api/mobile/settings';

export const settingsApi = {
  salesLapangan: () => ambil(`${S}/sales-lapangan`),
  simpanSalesLapangan: (fields: Rec) => put(`${S}/sales-lapangan`, fields),
  caraBerjualan: () => ambil(`${S}/cara-berjualan`),
  simpanCaraBerjualan: (fields: Rec) => put(`${S}/cara-berjualan`, fields),
  general: () => ambil(`${S}/general`),
  updateGeneral: (fields: Rec) => put(`${S}/general`, fields),
  changeStoreType: (storeType: string, applyMenu: boolean, confirm: string) =>
    post(`${S}/general`, { intent: 'change_type', storeType, applyMenu, confirm }),
  uploadLogo: (uri: string) => unggahGambarMultipart(`${S}/logo`, uri),
  hapusLogo: () => del(`${S}/logo`),
  ai: () => ambil(`${S}/ai`),
  updateAi: (fields: Rec) => put(`${S}/ai`, fields),
  stockOpt: (aksi: string, fields: Rec = {}) => post(`${S}/ai`, { intent: `stock_opt_${aksi}`, ...fields }),
  payment: () => ambil(`${S}/payment`),
  paymentIntent: (intent: string, fields: Rec = {}) => post(`${S}/payment`, { intent, ...fields }),
};

export const ownerSettingsApi = {
  devices: () => ambil(`${S}/devices`),
  deviceIntent: (intent: string, fields: Rec = {}) => post(`${S}/devices`, { intent, ...fields }),
  layananJasa: () => ambil(`${S}/layanan-jasa`),
  layananJasaIntent: (body: Rec) => post(`${S}/layanan-jasa`, body),
  layananMeja: () => ambil(`${S}/layanan-meja`),
  layananMejaIntent: (intent: string, fields: Rec = {}) => post(`${S}/layanan-meja`, { intent, ...fields }),
  setResto: (fields: Rec) => post(`${S}/layanan-meja`, { intent: 'set-resto', ...fields }),
  simpanStasiun: (fields: Rec) => post(`${S}/layanan-meja`, { intent: 'simpan-stasiun', ...fields }),
  hapusStasiun: (id: string) => post(`${S}/layanan-meja`, { intent: 'hapus-stasiun', id }),
  setPetaStasiun: (kategori: string, stasiunId: string | null) =>
    post(`${S}/layanan-meja`, { intent: 'set-peta-stasiun', kategori, stasiunId }),
  backupTables: () => ambil(`${S}/backup`),
  backupExport: (kode: string, password: string) => post(`${S}/backup`, { kode, password }),
};

export const roleApi = {
  list: () => anggota(ambil(`${S}/roles`), 'roles'),
  detail: (id: string) => ambil(`${S}/roles/${seg(id)}`),
  intent: (intent: string, fields: Rec = {}) => post(`${S}/roles`, { intent, ...fields }),
};

export const shiftApi = {
  get: () => ambil(`${S}/shifts`),
  intent: (intent: string, fields: Rec = {}) => post(`${S}/shifts`, { intent, ...fields }),
};

export const attendanceTerminalApi = {
  get: () => ambil(`${S}/attendance-terminals`),
  intent: (intent: string, fields: Rec = {}) => post(`${S}/attendance-terminals`, { intent, ...fields }),
};

export const attendanceApi = {
  status: () => ambil('/api/mobile/attendance'),
  // Without a position read the body is only the action: a geofence-free store needs no coordinates.
  checkIn: (latitude?: number | null, longitude?: number | null) =>
    post(
      '/api/mobile/attendance',
      Number.isFinite(latitude) && Number.isFinite(longitude) ? { action: 'check-in', latitude, longitude } : { action: 'check-in' },
    ),
  checkOut: () => post('/api/mobile/attendance', { action: 'check-out' }),
};
