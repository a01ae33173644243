import { ambil, anggota, dikenal, post, qs, seg, type Rec } from './bantu';

export const KONTEKS_LOYALITAS = ['BARANG', 'JASA'] as const;
export type KonteksLoyalitas = (typeof KONTEKS_LOYALITAS)[number];
export const JENIS_TUJUAN_LAYANAN = ['PULSA'] as const;

export const posApi = {
  /** With `mentah`, the answer's bytes unread (the database worker reads a large catalogue itself). */
  syncCatalog: (cursor?: string | null, opsi: { mentah?: boolean } = {}) => {
    const bagian: string[] = [];
    if (cursor) bagian.push('syncVersion=2', `since=${encodeURIComponent(cursor)}`);
    bagian.push('qtyDesimal=1');
    return ambil(`/api/mobile/pos/sync?${bagian.join('&')}`, opsi.mentah ? { mentah: true } : undefined);
  },
  claimDevice: (deviceId: string, label: string, platform = 'android') =>
    post<{ seatNo: number | null }>('/api/mobile/pos/device/claim', { deviceId, label, platform }),
  deviceHeartbeat: (pendingCount: number) =>
    post<{ seatNo: number | null }>('/api/mobile/pos/device/heartbeat', { pendingCount }),
  listDevices: () => ambil('/api/mobile/pos/device'),
  takeoverDevice: (targetDeviceId: string, force = false) =>
    post('/api/mobile/pos/device/takeover', { targetDeviceId, force }),
  releaseDevice: async (): Promise<void> => {
    await post('/api/mobile/pos/device/release', {});
  },
  loyalitas: (pelanggan: string, konteks: KonteksLoyalitas = 'BARANG') =>
    ambil(
      `/api/mobile/pos/loyalitas?pelanggan=${encodeURIComponent(pelanggan)}&konteks=${dikenal(konteks, KONTEKS_LOYALITAS, 'Konteks loyalitas')}`,
    ),
  resepTerbuka: (q = '') => ambil(`/api/mobile/pos/resep?q=${encodeURIComponent(q)}`),
  submitTransaction: (payload: Rec) => post<{ nota: string }>('/api/mobile/pos/checkout', payload),
  submitTransactionBatch: (payloads: Rec[]) =>
    post<{ results: Array<{ idempotencyKey: string; ok: boolean; nota?: string; error?: string }> }>(
      '/api/mobile/pos/checkout/batch',
      { transactions: payloads },
    ),
};

export const layananApi = {
  produk: () => ambil('/api/mobile/layanan/produk'),
  simpanPreset: (fields: Rec) => post('/api/mobile/layanan/produk', fields),
  paketPulsa: () => post('/api/mobile/layanan/paket-pulsa'),
  tujuan: (jenis: (typeof JENIS_TUJUAN_LAYANAN)[number] = 'PULSA') =>
    ambil(`/api/mobile/layanan/tujuan?jenis=${dikenal(jenis, JENIS_TUJUAN_LAYANAN, 'Jenis tujuan')}`),
  checkout: (payload: Rec) => post('/api/mobile/layanan/checkout', payload),
};

const ORDER = '/api/mobile/layanan/order';
const ORDER_MANAGE = '/api/mobile/layanan/order/manage';

export const talentOrderApi = {
  riwayatPage: (page: number, sort?: string) => ambil(`${ORDER}${qs({ riwayat: '1', only: 'riwayat', page, sort })}`),
  status: ({ riwayat, sort }: { riwayat?: boolean; sort?: string } = {}) =>
    ambil(`${ORDER}${qs({ riwayat: riwayat ? '1' : undefined, sort })}`),
  checkIn: (orderId: string, latitude: number | null, longitude: number | null, catatan?: string | null) =>
    post(ORDER, { action: 'check-in', orderId, latitude, longitude, catatan }),
  createOrder: (order: Rec, clientId?: string) => post(ORDER, { action: 'create-order', order, clientId }),
  addItem: (orderId: string, item: Rec, clientId?: string) => post(ORDER, { intent: 'add-item', orderId, item, clientId }),
  deleteItem: (itemId: string) => post(ORDER, { intent: 'delete-item', itemId }),
  bayarPreview: (orderId: string) => ambil(`${ORDER}${qs({ only: 'bayar', orderId })}`),
  selesaikanTagih: (orderId: string, metode: string, sesiId: string | null, clientId?: string) =>
    post(ORDER, { intent: 'selesaikan-tagih', orderId, metode, sesiId, clientId }),
  checkOut: (orderId: string, latitude: number | null, longitude: number | null, catatan?: string | null) =>
    post(ORDER, { action: 'check-out', orderId, latitude, longitude, catatan }),
};

export const manageOrderApi = {
  talents: () => anggota(ambil(`${ORDER_MANAGE}?only=talents`), 'talents'),
  list: (status?: string, extra: Rec = {}, page = 1) =>
    ambil(`${ORDER_MANAGE}${qs({ status }, extra, { page: page > 1 ? page : undefined })}`),
  assign: (orderId: string, talentId: string) => post(ORDER_MANAGE, { action: 'assign', orderId, talentId }),
  cancel: (orderId: string, alasan: string) => post(ORDER_MANAGE, { action: 'cancel', orderId, alasan }),
};

export const posHistoryApi = {
  list: ({ page, search, start, end }: { page?: number; search?: string; start?: string; end?: string } = {}) =>
    ambil(`/api/mobile/pos/history${qs({ page, search, start, end })}`),
  detail: (id: string) => ambil(`/api/mobile/pos/history/${seg(id)}`),
};

export const layananHistoryApi = {
  list: ({ page, start, end }: { page?: number; start?: string; end?: string } = {}) =>
    ambil(`/api/mobile/layanan/history${qs({ page, start, end })}`),
  detail: (id: string) => ambil(`/api/mobile/layanan/history?id=${encodeURIComponent(id)}`),
};

export const kasApi = {
  aktif: () => ambil('/api/mobile/kas'),
  buka: (modalAwal: number, catatan?: string | null) => post('/api/mobile/kas', { intent: 'buka', modalAwal, catatan }),
  mutasi: (jenis: string, nominal: number, catatan?: string | null) =>
    post('/api/mobile/kas', { intent: 'mutasi', jenis, nominal, catatan }),
  tutup: (saldoFisik: number, catatan?: string | null) => post('/api/mobile/kas', { intent: 'tutup', saldoFisik, catatan }),
};
