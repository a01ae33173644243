// The data layer's one door to the server: request, its error classes, and every endpoint group.

export { request, getCachedAuthToken, setCachedAuthToken, setCachedStoreId, aturPenanganTakSah, keluarAtasKehendak } from './request';
export type { OpsiRequest, JawabanRequest } from './request';
export { ApiError, NetworkError, adalahApiError, adalahNetworkError } from './errors';
export { APP_CONFIG, apiUrl, storageKeys, KAPABILITAS_QTY_DESIMAL, VERSI_APP } from './config';
export { apiUrlUntukLokasi } from './base';
export { unggahGambarMultipart, unggahBerkas, hapusBerkasCache, namaBerkasUnggah, headerUnggah } from './unggah';

export { authApi, storeApi, meApi, profileApi, onboardingApi } from './kelompok/auth';
export {
  posApi,
  layananApi,
  talentOrderApi,
  manageOrderApi,
  posHistoryApi,
  layananHistoryApi,
  kasApi,
} from './kelompok/pos';
export {
  productApi,
  barangContohApi,
  imporBarangApi,
  BATAS_IMPOR_MS,
  PESAN_IMPOR_TANPA_JAWABAN,
  productRefApi,
  opsiMenuApi,
  variasiApi,
  priceHistoryApi,
  stockMoveApi,
  stockAdjustmentApi,
  expiringApi,
} from './kelompok/barang';
export {
  adminApi,
  customerApi,
  supplierApi,
  loyalitasApi,
  purchaseApi,
  komisiApi,
  userAdminApi,
  reportApi,
  taskApi,
  analysisApi,
  invoiceApi,
  invoiceListApi,
  suratJalanApi,
  notificationApi,
  expenseTypeApi,
  shoppingApi,
  asetApi,
  setupGuideApi,
} from './kelompok/kantor';
export {
  settingsApi,
  ownerSettingsApi,
  roleApi,
  shiftApi,
  attendanceTerminalApi,
  attendanceApi,
} from './kelompok/pengaturan';
export { kioskApi, layarApi, setTokenTerminal, setTokenLayar } from './kelompok/perangkatLuar';
export { salesApi } from './kelompok/lapangan';
export { csGatewayApi, csInboxApi, csPengaturanApi } from './kelompok/cs';
export { mejaApi } from './kelompok/meja';
export { aiApi, BATAS_WAKTU_ASISTEN_MS } from './kelompok/ai';
