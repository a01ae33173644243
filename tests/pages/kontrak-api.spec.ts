// Every endpoint-group function against the stand-in's request log: method, path, query and body as the
// server received them. Routes the stand-in does not serve still reach its log.
import { test, expect } from './fixtures';
import { clearFaults, clearRequests, redactedBody, redactedHeader, requests, type QiroLoggedRequest } from '../lib/qiro';
import { bukaUji, jalankan, masukkan, pemilikBaru } from './uji';

interface Panggilan {
  kode: string;
  method: string;
  path: string;
  query?: Record<string, unknown>;
  /** undefined: no body; 'multipart': a multipart form. */
  body?: unknown;
  /** Headers that must have these values; undefined: must be absent. */
  header?: Record<string, string | undefined>;
}

const p = (kode: string, method: string, path: string, query: Record<string, unknown> = {}, body?: unknown, header?: Panggilan['header']): Panggilan => ({
  kode,
  method,
  path,
  query,
  body,
  header,
});
const BLOB = `URL.createObjectURL(new Blob(['x'], { type: 'image/png' }))`;
const TEMUAN = `{ sourceRef: 'analisis:r1#2', judul: 'Stok', teks: 'Habis', rekomendasi: ['Beli', 'Jual'] }`;
const TANPA_SESI = { authorization: undefined, 'x-device-id': undefined, 'x-device-secret': undefined };

const KONTRAK: Record<string, Panggilan[]> = {
  authApi: [
    p(`k.authApi.signIn('a@b.id', 'pw')`, 'POST', '/api/auth/sign-in/email', {}, { email: 'a@b.id', password: 'pw' }, TANPA_SESI),
    p(`k.authApi.signUp('Budi', 'a@b.id', 'pw')`, 'POST', '/api/auth/sign-up/email', {}, { name: 'Budi', email: 'a@b.id', password: 'pw' }, TANPA_SESI),
    p(`k.authApi.signInWithGoogle('gt')`, 'POST', '/api/auth/sign-in/social', {}, { provider: 'google', idToken: { token: 'gt' } }, TANPA_SESI),
    p(`k.authApi.signInWithApple('at', 'n1')`, 'POST', '/api/auth/sign-in/social', {}, { provider: 'apple', idToken: { token: 'at', nonce: 'n1' } }, TANPA_SESI),
    p(`k.authApi.updateName('Budi')`, 'POST', '/api/auth/update-user', {}, { name: 'Budi' }),
    p(`k.authApi.getSession()`, 'GET', '/api/auth/get-session'),
    p(`k.authApi.ajukanHapusAkun(null)`, 'POST', '/api/mobile/akun/hapus', {}, { alasan: null }),
    p(`k.authApi.ajukanHapusAkun('pindah')`, 'POST', '/api/mobile/akun/hapus', {}, { alasan: 'pindah' }),
    p(`k.authApi.signOut()`, 'POST', '/api/auth/sign-out'),
  ],
  storeApi: [
    p(`k.storeApi.listStores()`, 'GET', '/api/store'),
    p(`k.storeApi.switchStore('S1')`, 'POST', '/api/store/switch', {}, { storeId: 'S1' }),
  ],
  onboardingApi: [
    p(`k.onboardingApi.meta()`, 'GET', '/api/mobile/onboarding'),
    p(`k.onboardingApi.checkSlug('toko a&b')`, 'GET', '/api/mobile/onboarding', { slug: 'toko a&b' }),
    p(`k.onboardingApi.createStore({ name: 'X', slug: 'x' })`, 'POST', '/api/mobile/onboarding', {}, { name: 'X', slug: 'x' }),
    p(`k.onboardingApi.waStart()`, 'POST', '/api/mobile/onboarding/wa-verify', {}, { intent: 'start' }),
    p(`k.onboardingApi.waStatus('tk')`, 'GET', '/api/mobile/onboarding/wa-verify', { token: 'tk' }),
    p(`k.onboardingApi.waConfirm('tk', '123')`, 'POST', '/api/mobile/onboarding/wa-verify', {}, { intent: 'confirm', token: 'tk', code: '123' }),
  ],
  posApi: [
    p(`k.posApi.syncCatalog()`, 'GET', '/api/mobile/pos/sync', { qtyDesimal: '1' }),
    p(`k.posApi.syncCatalog('2024-01-01 10:00')`, 'GET', '/api/mobile/pos/sync', { syncVersion: '2', since: '2024-01-01 10:00', qtyDesimal: '1' }),
    p(`k.posApi.claimDevice('d1', 'Kasir 1')`, 'POST', '/api/mobile/pos/device/claim', {}, { deviceId: 'd1', label: 'Kasir 1', platform: 'android' }),
    p(`k.posApi.deviceHeartbeat(2)`, 'POST', '/api/mobile/pos/device/heartbeat', {}, { pendingCount: 2 }),
    p(`k.posApi.listDevices()`, 'GET', '/api/mobile/pos/device'),
    p(`k.posApi.takeoverDevice('d2')`, 'POST', '/api/mobile/pos/device/takeover', {}, { targetDeviceId: 'd2', force: false }),
    p(`k.posApi.releaseDevice()`, 'POST', '/api/mobile/pos/device/release', {}, {}),
    p(`k.posApi.loyalitas('P 1')`, 'GET', '/api/mobile/pos/loyalitas', { pelanggan: 'P 1', konteks: 'BARANG' }),
    p(`k.posApi.loyalitas('P1', 'JASA')`, 'GET', '/api/mobile/pos/loyalitas', { pelanggan: 'P1', konteks: 'JASA' }),
    p(`k.posApi.resepTerbuka()`, 'GET', '/api/mobile/pos/resep', { q: '' }),
    p(`k.posApi.resepTerbuka('amox')`, 'GET', '/api/mobile/pos/resep', { q: 'amox' }),
    p(`k.posApi.submitTransaction({ nota: 'N1' })`, 'POST', '/api/mobile/pos/checkout', {}, { nota: 'N1' }),
    p(`k.posApi.submitTransactionBatch([{ nota: 'N1' }])`, 'POST', '/api/mobile/pos/checkout/batch', {}, { transactions: [{ nota: 'N1' }] }),
  ],
  'meApi and profileApi': [
    p(`k.meApi.capabilities()`, 'GET', '/api/mobile/me/capabilities'),
    p(`k.profileApi.get()`, 'GET', '/api/mobile/me/profile'),
    p(`k.profileApi.update({ nama: 'Budi' })`, 'POST', '/api/mobile/me/profile', {}, { intent: 'update_profile', nama: 'Budi' }),
    p(`k.profileApi.changePassword('lama-123', 'baru-123')`, 'POST', '/api/mobile/me/profile', {}, { intent: 'change_password', currentPassword: 'lama-123', newPassword: 'baru-123' }),
  ],
  layananApi: [
    p(`k.layananApi.produk()`, 'GET', '/api/mobile/layanan/produk'),
    p(`k.layananApi.simpanPreset({ a: 1 })`, 'POST', '/api/mobile/layanan/produk', {}, { a: 1 }),
    p(`k.layananApi.paketPulsa()`, 'POST', '/api/mobile/layanan/paket-pulsa'),
    p(`k.layananApi.tujuan()`, 'GET', '/api/mobile/layanan/tujuan', { jenis: 'PULSA' }),
    p(`k.layananApi.checkout({ x: 1 })`, 'POST', '/api/mobile/layanan/checkout', {}, { x: 1 }),
  ],
  'talentOrderApi and manageOrderApi': [
    p(`k.talentOrderApi.riwayatPage(2, 'baru')`, 'GET', '/api/mobile/layanan/order', { riwayat: '1', only: 'riwayat', page: '2', sort: 'baru' }),
    p(`k.talentOrderApi.status()`, 'GET', '/api/mobile/layanan/order'),
    p(`k.talentOrderApi.status({ riwayat: true, sort: 'lama' })`, 'GET', '/api/mobile/layanan/order', { riwayat: '1', sort: 'lama' }),
    p(`k.talentOrderApi.checkIn('o1', -6.2, 106.8, 'tiba')`, 'POST', '/api/mobile/layanan/order', {}, { action: 'check-in', orderId: 'o1', latitude: -6.2, longitude: 106.8, catatan: 'tiba' }),
    p(`k.talentOrderApi.createOrder({ a: 1 })`, 'POST', '/api/mobile/layanan/order', {}, { action: 'create-order', order: { a: 1 } }),
    p(`k.talentOrderApi.addItem('o1', { kode: 'J1' })`, 'POST', '/api/mobile/layanan/order', {}, { intent: 'add-item', orderId: 'o1', item: { kode: 'J1' } }),
    p(`k.talentOrderApi.deleteItem('i1')`, 'POST', '/api/mobile/layanan/order', {}, { intent: 'delete-item', itemId: 'i1' }),
    p(`k.talentOrderApi.bayarPreview('o1')`, 'GET', '/api/mobile/layanan/order', { only: 'bayar', orderId: 'o1' }),
    p(`k.talentOrderApi.selesaikanTagih('o1', 'TUNAI', 's1')`, 'POST', '/api/mobile/layanan/order', {}, { intent: 'selesaikan-tagih', orderId: 'o1', metode: 'TUNAI', sesiId: 's1' }),
    p(`k.talentOrderApi.checkOut('o1', 1, 2, 'ok')`, 'POST', '/api/mobile/layanan/order', {}, { action: 'check-out', orderId: 'o1', latitude: 1, longitude: 2, catatan: 'ok' }),
    p(`k.manageOrderApi.talents()`, 'GET', '/api/mobile/layanan/order/manage', { only: 'talents' }),
    p(`k.manageOrderApi.list('BARU')`, 'GET', '/api/mobile/layanan/order/manage', { status: 'BARU' }),
    p(`k.manageOrderApi.list('BARU', { q: 'x' }, 2)`, 'GET', '/api/mobile/layanan/order/manage', { status: 'BARU', q: 'x', page: '2' }),
    p(`k.manageOrderApi.assign('o1', 't1')`, 'POST', '/api/mobile/layanan/order/manage', {}, { action: 'assign', orderId: 'o1', talentId: 't1' }),
    p(`k.manageOrderApi.cancel('o1', 'batal')`, 'POST', '/api/mobile/layanan/order/manage', {}, { action: 'cancel', orderId: 'o1', alasan: 'batal' }),
  ],
  'posHistoryApi, layananHistoryApi and kasApi': [
    p(`k.posHistoryApi.list({ page: 2, search: 'ab', start: '2024-01-01', end: '2024-01-31' })`, 'GET', '/api/mobile/pos/history', { page: '2', search: 'ab', start: '2024-01-01', end: '2024-01-31' }),
    p(`k.posHistoryApi.detail('N1')`, 'GET', '/api/mobile/pos/history/N1'),
    p(`k.layananHistoryApi.list({ page: 1, start: '2024-01-01' })`, 'GET', '/api/mobile/layanan/history', { page: '1', start: '2024-01-01' }),
    p(`k.layananHistoryApi.detail('L 1')`, 'GET', '/api/mobile/layanan/history', { id: 'L 1' }),
    p(`k.kasApi.aktif()`, 'GET', '/api/mobile/kas'),
    p(`k.kasApi.buka(100000, 'awal')`, 'POST', '/api/mobile/kas', {}, { intent: 'buka', modalAwal: 100000, catatan: 'awal' }),
    p(`k.kasApi.mutasi('MASUK', 5000, 'x')`, 'POST', '/api/mobile/kas', {}, { intent: 'mutasi', jenis: 'MASUK', nominal: 5000, catatan: 'x' }),
    p(`k.kasApi.tutup(90000, 'ok')`, 'POST', '/api/mobile/kas', {}, { intent: 'tutup', saldoFisik: 90000, catatan: 'ok' }),
  ],
  productApi: [
    p(`k.productApi.list()`, 'GET', '/api/mobile/products', { page: '1' }),
    p(`k.productApi.list('', 1, 'all')`, 'GET', '/api/mobile/products', { page: '1' }),
    p(`k.productApi.list('kopi susu', 2, 'Minuman', { stok: 'ada' })`, 'GET', '/api/mobile/products', { search: 'kopi susu', kategori: 'Minuman', page: '2', stok: 'ada' }),
    p(`k.productApi.meta()`, 'GET', '/api/mobile/products/meta'),
    p(`k.productApi.detail('B?1')`, 'GET', '/api/mobile/products/B?1'),
    p(`k.productApi.create({ kode: 'B1' })`, 'POST', '/api/mobile/products', {}, { kode: 'B1' }),
    p(`k.productApi.update('B1', { nama: 'x' })`, 'PUT', '/api/mobile/products/B1', {}, { nama: 'x' }),
    p(`k.productApi.uploadImage(${BLOB})`, 'POST', '/api/mobile/products/upload', {}, 'multipart'),
    p(`k.productApi.galeri('B1')`, 'GET', '/api/mobile/products/B1/gambar'),
    p(`k.productApi.tambahGambar('B1', 'p/a.png')`, 'POST', '/api/mobile/products/B1/gambar', {}, { path: 'p/a.png' }),
    p(`k.productApi.jadikanUtama('B1', 5)`, 'POST', '/api/mobile/products/B1/gambar/5'),
    p(`k.productApi.hapusGambar('B1', 5)`, 'DELETE', '/api/mobile/products/B1/gambar/5'),
    p(`k.barangContohApi.ringkas()`, 'GET', '/api/mobile/products/contoh'),
    p(`k.barangContohApi.isi()`, 'POST', '/api/mobile/products/contoh', {}, { intent: 'isi' }),
    p(`k.barangContohApi.hapusSemua()`, 'POST', '/api/mobile/products/contoh', {}, {}),
    p(`k.imporBarangApi.kirim('pratinjau', { uri: ${BLOB}, type: 'text/csv' }, { kode: 0 })`, 'POST', '/api/mobile/products/impor', {}, 'multipart'),
  ],
  'productRefApi, opsiMenuApi, variasiApi and priceHistoryApi': [
    p(`k.productRefApi.list('kategori', { search: 'a', page: 1 })`, 'GET', '/api/mobile/product-refs/kategori', { search: 'a', page: '1' }),
    p(`k.productRefApi.create('merek', { nama: 'X' })`, 'POST', '/api/mobile/product-refs/merek', {}, { intent: 'buat', nama: 'X' }),
    p(`k.productRefApi.rename('kategori', 'K1', 'Baru')`, 'POST', '/api/mobile/product-refs/kategori', {}, { intent: 'ubah', kode: 'K1', nama: 'Baru' }),
    p(`k.productRefApi.remove('kategori', 'K1')`, 'POST', '/api/mobile/product-refs/kategori', {}, { intent: 'hapus', kode: 'K1' }),
    p(`k.opsiMenuApi.daftar()`, 'GET', '/api/mobile/opsi-menu'),
    p(`k.opsiMenuApi.simpan({ nama: 'Gula' })`, 'POST', '/api/mobile/opsi-menu', {}, { op: 'simpan', nama: 'Gula' }),
    p(`k.opsiMenuApi.hapus(3)`, 'POST', '/api/mobile/opsi-menu', {}, { op: 'hapus', id: 3 }),
    p(`k.variasiApi.daftar()`, 'GET', '/api/mobile/variasi'),
    p(`k.variasiApi.detail('K1')`, 'GET', '/api/mobile/variasi', { kode: 'K1' }),
    p(`k.variasiApi.simpanInduk({ a: 1 })`, 'POST', '/api/mobile/variasi', {}, { op: 'induk', a: 1 }),
    p(`k.variasiApi.kombinasi({ a: 1 })`, 'POST', '/api/mobile/variasi', {}, { op: 'kombinasi', a: 1 }),
    p(`k.variasiApi.tambahVariasi({ a: 1 })`, 'POST', '/api/mobile/variasi', {}, { op: 'variasi', a: 1 }),
    p(`k.variasiApi.lepas('K2')`, 'POST', '/api/mobile/variasi', {}, { op: 'lepas', kode: 'K2' }),
    p(`k.variasiApi.hapus('K1')`, 'POST', '/api/mobile/variasi', {}, { op: 'hapus', induk: 'K1' }),
    p(`k.priceHistoryApi.get('B1', { field: 'hargajual', start: '2024-01-01' })`, 'GET', '/api/mobile/price-history', { kode: 'B1', field: 'hargajual', start: '2024-01-01' }),
  ],
  'stock groups': [
    p(`k.stockMoveApi.list('MASUK', { search: 'a', page: 2, extra: { status: 'x' } })`, 'GET', '/api/mobile/stock/moves', { arah: 'masuk', search: 'a', page: '2', status: 'x' }),
    p(`k.stockMoveApi.list('KELUAR')`, 'GET', '/api/mobile/stock/moves', { arah: 'keluar' }),
    p(`k.stockMoveApi.suppliers()`, 'GET', '/api/mobile/stock/moves', { arah: 'masuk', options: '1' }),
    p(`k.stockMoveApi.catatMasuk({ items: [] })`, 'POST', '/api/mobile/stock/moves', {}, { arah: 'MASUK', items: [] }),
    p(`k.stockMoveApi.pindahRetur('B1', 3)`, 'POST', '/api/mobile/stock/return', {}, { kode: 'B1', amount: 3 }),
    p(`k.stockMoveApi.catatKeluar({ x: 1 })`, 'POST', '/api/mobile/stock/moves', {}, { arah: 'KELUAR', x: 1 }),
    p(`k.stockAdjustmentApi.list({ search: 'a' })`, 'GET', '/api/mobile/stock/adjustment', { search: 'a' }),
    p(`k.stockAdjustmentApi.simpan({ a: 1 })`, 'POST', '/api/mobile/stock/adjustment', {}, { a: 1 }),
    p(`k.expiringApi.list({ search: 'a', days: 30 })`, 'GET', '/api/mobile/stock/expiring', { search: 'a', days: '30' }),
  ],
  adminApi: [
    p(`k.adminApi.meta()`, 'GET', '/api/mobile/admin/meta'),
    p(`k.adminApi.meta({ segar: true })`, 'GET', '/api/mobile/admin/meta', { _: expect.stringMatching(/^\d{13}$/) }),
    p(`k.adminApi.eksporLabaRugi('2024-01-01', '2024-01-31', 'xlsx')`, 'GET', '/api/mobile/admin/reports/export', { start: '2024-01-01', end: '2024-01-31', format: 'xlsx' }),
    p(`k.adminApi.reports('2024-01-01', '2024-01-31')`, 'GET', '/api/mobile/admin/reports', { start: '2024-01-01', end: '2024-01-31' }),
    p(`k.adminApi.stock()`, 'GET', '/api/mobile/admin/stock', { page: '1', view: 'all' }),
    p(`k.adminApi.stock({ search: 'a', page: 2, view: 'habis' })`, 'GET', '/api/mobile/admin/stock', { search: 'a', page: '2', view: 'habis' }),
    p(`k.adminApi.expenses({ search: 'x', extra: { jenis: 'A' } })`, 'GET', '/api/mobile/admin/expenses', { search: 'x', page: '1', jenis: 'A' }),
    p(`k.adminApi.createExpense({ nominal: 1 })`, 'POST', '/api/mobile/admin/expenses', {}, { nominal: 1 }),
  ],
  'attendance, kiosk and store display': [
    p(`k.attendanceApi.status()`, 'GET', '/api/mobile/attendance'),
    p(`k.attendanceApi.checkIn(-6.2, 106.8)`, 'POST', '/api/mobile/attendance', {}, { action: 'check-in', latitude: -6.2, longitude: 106.8 }),
    p(`k.attendanceApi.checkOut()`, 'POST', '/api/mobile/attendance', {}, { action: 'check-out' }),
    p(`k.attendanceTerminalApi.get()`, 'GET', '/api/mobile/settings/attendance-terminals'),
    p(`k.attendanceTerminalApi.intent('buat', { nama: 'A' })`, 'POST', '/api/mobile/settings/attendance-terminals', {}, { intent: 'buat', nama: 'A' }),
    p(`(k.setTokenTerminal('tt'), k.kioskApi.pair('123456', 'd1', 'Tab'))`, 'POST', '/api/mobile/kiosk/pair', {}, { code: '123456', deviceId: 'd1', deviceLabel: 'Tab' }, { ...TANPA_SESI, 'x-terminal-token': undefined }),
    p(`(k.setTokenTerminal('tt'), k.kioskApi.status())`, 'GET', '/api/mobile/kiosk/status', {}, undefined, { ...TANPA_SESI, 'x-terminal-token': 'tt' }),
    p(`(k.setTokenTerminal('tt'), k.kioskApi.identify('u1'))`, 'POST', '/api/mobile/kiosk/identify', {}, { userId: 'u1' }, { ...TANPA_SESI, 'x-terminal-token': 'tt' }),
    p(`(k.setTokenTerminal('tt'), k.kioskApi.punch({ userId: 'u1', pin: '1234', expectedNext: 'MASUK', latitude: -6.2, longitude: 106.8 }))`, 'POST', '/api/mobile/kiosk/punch', {}, 'multipart', { ...TANPA_SESI, 'x-terminal-token': 'tt' }),
    p(`(k.setTokenTerminal('tt'), k.kioskApi.punch({ userId: 'u1', pin: '1234', expectedNext: 'PULANG', photoUri: ${BLOB} }))`, 'POST', '/api/mobile/kiosk/punch', {}, 'multipart', { ...TANPA_SESI, 'x-terminal-token': 'tt' }),
    p(`(k.setTokenTerminal('tt'), k.kioskApi.exit('admin', 'pw'))`, 'POST', '/api/mobile/kiosk/exit', {}, { username: 'admin', password: 'pw' }, { ...TANPA_SESI, 'x-terminal-token': 'tt' }),
    p(`k.layarApi.pair('123456', 'TV')`, 'POST', '/api/signage/pair', {}, { kode: '123456', deviceLabel: 'TV' }, TANPA_SESI),
    p(`(k.setTokenLayar('lt'), k.layarApi.playlist('abc'))`, 'GET', '/api/signage/playlist', {}, undefined, { ...TANPA_SESI, 'x-signage-token': 'lt', 'if-none-match': '"abc"' }),
    p(`(k.setTokenLayar('lt'), k.layarApi.exit('u', 'p'))`, 'POST', '/api/signage/exit', {}, { username: 'u', password: 'p' }, { ...TANPA_SESI, 'x-signage-token': 'lt' }),
  ],
  salesApi: [
    p(`k.salesApi.dashboard()`, 'GET', '/api/mobile/sales/dashboard'),
    p(`k.salesApi.stock()`, 'GET', '/api/mobile/sales/stock'),
    p(`k.salesApi.catalog()`, 'GET', '/api/mobile/sales/catalog'),
    p(`k.salesApi.checkout({ nota: 'S1' })`, 'POST', '/api/mobile/sales/checkout', {}, { nota: 'S1' }),
    p(`k.salesApi.transactions({ start: '2024-01-01', end: '', page: 1 })`, 'GET', '/api/mobile/sales/transactions', { start: '2024-01-01', page: '1' }),
    p(`k.salesApi.transactionDetail('T1')`, 'GET', '/api/mobile/sales/transactions/T1'),
    p(`k.salesApi.printData('T1')`, 'GET', '/api/mobile/sales/transactions/T1/print'),
    p(`k.salesApi.returnData('T1')`, 'GET', '/api/mobile/sales/transactions/T1/return'),
    p(`k.salesApi.returnItem('T1', 'B1', '1.5')`, 'POST', '/api/mobile/sales/transactions/T1/return', {}, { intent: 'return-item', kode: 'B1', qty: '1.5' }),
    p(`k.salesApi.finalizeReturn('T1', 5000)`, 'POST', '/api/mobile/sales/transactions/T1/return', {}, { intent: 'finalize', totalReturned: 5000 }),
    p(`k.salesApi.expenses({ start: '2024-01-01' })`, 'GET', '/api/mobile/sales/expenses', { start: '2024-01-01' }),
    p(`k.salesApi.createExpense({ a: 1 })`, 'POST', '/api/mobile/sales/expenses', {}, { a: 1 }),
    p(`k.salesApi.deleteExpense('E1')`, 'DELETE', '/api/mobile/sales/expenses/E1'),
    p(`k.salesApi.report('gross-profit', { startDate: '2024-01-01', endDate: '' })`, 'GET', '/api/mobile/sales/reports/gross-profit', { startDate: '2024-01-01' }),
  ],
  'WhatsApp groups': [
    p(`k.csGatewayApi.keadaan('S1')`, 'GET', '/api/cs/gateway-jauh/S1/keadaan'),
    p(`k.csGatewayApi.daftar('S1')`, 'POST', '/api/cs/gateway-jauh/S1/daftar'),
    p(`k.csGatewayApi.cabut('S1')`, 'POST', '/api/cs/gateway-jauh/S1/cabut'),
    p(`k.csGatewayApi.status('S1')`, 'GET', '/api/cs/session/S1/status'),
    p(`k.csGatewayApi.hubungkan('S1')`, 'POST', '/api/cs/session/S1/connect'),
    p(`k.csGatewayApi.putuskan('S1')`, 'POST', '/api/cs/session/S1/logout'),
    p(`k.csInboxApi.daftar('S1')`, 'GET', '/api/cs/conversations/S1'),
    p(`k.csInboxApi.pesan('S1', 'C1')`, 'GET', '/api/cs/conversations/S1/C1/messages'),
    p(`k.csInboxApi.balas('S1', 'C1', 'halo')`, 'POST', '/api/cs/conversations/S1/C1/reply', {}, { text: 'halo' }),
    p(`k.csInboxApi.balas('S1', 'C1', 'lihat', { url: 'https://x.id/a.png', type: 'image/png', name: 'a.png' })`, 'POST', '/api/cs/conversations/S1/C1/reply', {}, { text: 'lihat', mediaUrl: 'https://x.id/a.png', mediaType: 'image/png', mediaName: 'a.png' }),
    p(`k.csInboxApi.template('S1')`, 'GET', '/api/cs/templates/S1'),
    p(`k.csInboxApi.crm('S1', 'C1')`, 'GET', '/api/cs/conversations/S1/C1/crm'),
    p(`k.csInboxApi.tautkan('S1', 'C1', { kode: 'P1' })`, 'POST', '/api/cs/conversations/S1/C1/link-customer', {}, { kode: 'P1' }),
    p(`k.csInboxApi.tutup('S1', 'C1')`, 'POST', '/api/cs/conversations/S1/C1/close'),
    p(`k.csInboxApi.lanjutkanBot('S1', 'C1')`, 'POST', '/api/cs/conversations/S1/C1/resume-bot'),
    p(`k.csPengaturanApi.baca('S1')`, 'GET', '/api/cs/pengaturan/S1'),
    p(`k.csPengaturanApi.aksi('S1', { intent: 'x' })`, 'POST', '/api/cs/pengaturan/S1', {}, { intent: 'x' }),
  ],
  'customerApi, supplierApi and loyalitasApi': [
    p(`k.customerApi.list()`, 'GET', '/api/mobile/customers', { page: '1' }),
    p(`k.customerApi.list({ search: 'b', page: 2, extra: { tipe: 'A' } })`, 'GET', '/api/mobile/customers', { search: 'b', page: '2', tipe: 'A' }),
    p(`k.customerApi.detail()`, 'GET', '/api/mobile/customers/__baru__'),
    p(`k.customerApi.detail('P1')`, 'GET', '/api/mobile/customers/P1'),
    p(`k.customerApi.create({ nama: 'A' })`, 'POST', '/api/mobile/customers', {}, { nama: 'A' }),
    p(`k.customerApi.update('P1', { nama: 'B' })`, 'PUT', '/api/mobile/customers/P1', {}, { nama: 'B' }),
    p(`k.customerApi.remove('P1')`, 'DELETE', '/api/mobile/customers/P1'),
    p(`k.supplierApi.list({ search: 's' })`, 'GET', '/api/mobile/suppliers', { search: 's', page: '1' }),
    p(`k.supplierApi.detail()`, 'GET', '/api/mobile/suppliers/__baru__'),
    p(`k.supplierApi.create({ nama: 'S' })`, 'POST', '/api/mobile/suppliers', {}, { nama: 'S' }),
    p(`k.supplierApi.update('S1', { nama: 'T' })`, 'PUT', '/api/mobile/suppliers/S1', {}, { nama: 'T' }),
    p(`k.supplierApi.remove('S1')`, 'DELETE', '/api/mobile/suppliers/S1'),
    p(`k.loyalitasApi.program('2024-01-01', '2024-01-31')`, 'GET', '/api/mobile/loyalitas', { start: '2024-01-01', end: '2024-01-31' }),
    p(`k.loyalitasApi.simpan({ a: 1 })`, 'PUT', '/api/mobile/loyalitas', {}, { a: 1 }),
  ],
  'purchaseApi, komisiApi and userAdminApi': [
    p(`k.purchaseApi.list({ search: 'a', page: 1 })`, 'GET', '/api/mobile/purchases', { search: 'a', page: '1' }),
    p(`k.purchaseApi.detail('PO1')`, 'GET', '/api/mobile/purchases/PO1'),
    p(`k.purchaseApi.receiveLine('PO1', { kode: 'B1' })`, 'POST', '/api/mobile/purchases/PO1', {}, { intent: 'confirm_item', kode: 'B1' }),
    p(`k.purchaseApi.complete('PO1')`, 'POST', '/api/mobile/purchases/PO1', {}, { intent: 'complete' }),
    p(`k.purchaseApi.baru()`, 'GET', '/api/mobile/purchases/__baru__'),
    p(`k.purchaseApi.create({ a: 1 })`, 'POST', '/api/mobile/purchases', {}, { a: 1 }),
    p(`k.purchaseApi.debts({ search: 'x', page: 2 })`, 'GET', '/api/mobile/purchases/debts', { search: 'x', page: '2' }),
    p(`k.purchaseApi.cancel('PO1')`, 'POST', '/api/mobile/purchases/PO1', {}, { intent: 'cancel' }),
    p(`k.purchaseApi.pay('PO1', { intent: 'pay_full', jumlah: 1 })`, 'POST', '/api/mobile/purchases/PO1', {}, { intent: 'pay_full', jumlah: 1 }),
    p(`k.komisiApi.laporan({ start: '2024-01-01', end: '2024-01-31', salesman: 'u1' })`, 'GET', '/api/mobile/komisi', { start: '2024-01-01', end: '2024-01-31', salesman: 'u1' }),
    p(`k.userAdminApi.list({ search: 'a' })`, 'GET', '/api/mobile/users', { search: 'a' }),
    p(`k.userAdminApi.detail('u1')`, 'GET', '/api/mobile/users/u1'),
    p(`k.userAdminApi.create({ nama: 'A' })`, 'POST', '/api/mobile/users', {}, { nama: 'A' }),
    p(`k.userAdminApi.update('u1', { nama: 'B' })`, 'PUT', '/api/mobile/users/u1', {}, { nama: 'B' }),
    p(`k.userAdminApi.remove('u1', 'budi')`, 'DELETE', '/api/mobile/users/u1', {}, { confirm: 'budi' }),
  ],
  'reports, tasks and analysis': [
    p(`k.reportApi.view('pos', { start: '2024-01-01', end: '2024-01-31' })`, 'GET', '/api/mobile/reports/pos', { start: '2024-01-01', end: '2024-01-31', page: '1' }),
    p(`k.reportApi.view('sales-invoice', { search: 'a', filter: 'lunas', page: 3 })`, 'GET', '/api/mobile/reports/sales-invoice', { search: 'a', filter: 'lunas', page: '3' }),
    p(`k.reportApi.ekspor('pos', 'xlsx', { start: '2024-01-01' })`, 'GET', '/api/mobile/reports/pos/export', { format: 'xlsx', start: '2024-01-01' }),
    p(`k.taskApi.list()`, 'GET', '/api/mobile/tasks'),
    p(`k.taskApi.list(true)`, 'GET', '/api/mobile/tasks', { selesai: '1' }),
    p(`k.taskApi.create({ judul: 'A' })`, 'POST', '/api/mobile/tasks', {}, { intent: 'buat', judul: 'A' }),
    p(`k.taskApi.setSelesai('t1', true)`, 'POST', '/api/mobile/tasks', {}, { intent: 'selesai', id: 't1' }),
    p(`k.taskApi.setSelesai('t1', false)`, 'POST', '/api/mobile/tasks', {}, { intent: 'buka-lagi', id: 't1' }),
    p(`k.taskApi.remove('t1')`, 'POST', '/api/mobile/tasks', {}, { intent: 'hapus', id: 't1' }),
    p(`k.analysisApi.get()`, 'GET', '/api/mobile/analysis'),
    p(`k.analysisApi.simpanTugas(${TEMUAN}, 2)`, 'POST', '/api/mobile/analysis', {}, { intent: 'simpan-tugas', sourceRef: 'analisis:r1#2.2', judul: 'Jual', uraian: 'Temuan: Stok\nHabis' }),
    p(`k.analysisApi.simpanTugas(${TEMUAN})`, 'POST', '/api/mobile/analysis', {}, { intent: 'simpan-tugas', sourceRef: 'analisis:r1#2', judul: 'Stok', uraian: '1. Beli\n2. Jual' }),
    p(`k.analysisApi.umpanBalik(${TEMUAN}, true, null)`, 'POST', '/api/mobile/analysis', {}, { intent: 'umpan-balik', runId: 'r1', indeks: 2, relevan: true, judul: 'Stok', catatan: null }),
    p(`k.analysisApi.abc({ grade: 'A', search: 'k' })`, 'GET', '/api/mobile/analysis/abc', { grade: 'A', search: 'k' }),
  ],
  'invoices and notifications': [
    p(`k.invoiceApi.baru()`, 'GET', '/api/mobile/invoices'),
    p(`k.invoiceApi.baru('P1')`, 'GET', '/api/mobile/invoices', { pelanggan: 'P1' }),
    p(`k.invoiceApi.create({ a: 1 })`, 'POST', '/api/mobile/invoices', {}, { a: 1 }),
    p(`k.invoiceListApi.list({ search: 'a', page: 1 })`, 'GET', '/api/mobile/invoices/list', { search: 'a', page: '1' }),
    p(`k.invoiceListApi.pay('INV1', { intent: 'pay' })`, 'POST', '/api/mobile/invoices/INV1', {}, { intent: 'pay' }),
    p(`k.suratJalanApi.detail('INV1')`, 'GET', '/api/mobile/invoices/INV1/surat'),
    p(`k.suratJalanApi.create('INV1', { a: 1 })`, 'POST', '/api/mobile/invoices/INV1/surat', {}, { a: 1 }),
    p(`k.notificationApi.feed()`, 'GET', '/api/mobile/notifications', { limit: '30' }),
    p(`k.notificationApi.feed(50, 'STOK')`, 'GET', '/api/mobile/notifications', { limit: '50', category: 'STOK' }),
    p(`k.notificationApi.markRead('n1')`, 'POST', '/api/mobile/notifications', {}, { intent: 'mark_read', id: 'n1' }),
    p(`k.notificationApi.markAllRead()`, 'POST', '/api/mobile/notifications', {}, { intent: 'mark_all' }),
    p(`k.notificationApi.markAllRead('LAPORAN')`, 'POST', '/api/mobile/notifications', {}, { intent: 'mark_all', category: 'LAPORAN' }),
    p(`k.expenseTypeApi.list()`, 'GET', '/api/mobile/expense-types'),
    p(`k.expenseTypeApi.intent('buat', { nama: 'Listrik' })`, 'POST', '/api/mobile/expense-types', {}, { intent: 'buat', nama: 'Listrik' }),
    p(`k.shoppingApi.list()`, 'GET', '/api/mobile/shopping'),
    p(`k.shoppingApi.list(true)`, 'GET', '/api/mobile/shopping', { termasukDibeli: '1' }),
    p(`k.shoppingApi.intent('tandai', { id: 1 })`, 'POST', '/api/mobile/shopping', {}, { intent: 'tandai', id: 1 }),
    p(`k.asetApi.list({ search: 'a', status: 'AKTIF', page: 1 })`, 'GET', '/api/mobile/aset', { search: 'a', status: 'AKTIF', page: '1' }),
    p(`k.asetApi.detail('A1')`, 'GET', '/api/mobile/aset/A1'),
    p(`k.asetApi.intent('buat', { nama: 'x' })`, 'POST', '/api/mobile/aset', {}, { intent: 'buat', nama: 'x' }),
    p(`k.setupGuideApi.get()`, 'GET', '/api/mobile/setup-guide'),
  ],
  settingsApi: [
    p(`k.settingsApi.salesLapangan()`, 'GET', '/api/mobile/settings/sales-lapangan'),
    p(`k.settingsApi.simpanSalesLapangan({ a: 1 })`, 'PUT', '/api/mobile/settings/sales-lapangan', {}, { a: 1 }),
    p(`k.settingsApi.caraBerjualan()`, 'GET', '/api/mobile/settings/cara-berjualan'),
    p(`k.settingsApi.simpanCaraBerjualan({ a: 1 })`, 'PUT', '/api/mobile/settings/cara-berjualan', {}, { a: 1 }),
    p(`k.settingsApi.general()`, 'GET', '/api/mobile/settings/general'),
    p(`k.settingsApi.updateGeneral({ a: 1 })`, 'PUT', '/api/mobile/settings/general', {}, { a: 1 }),
    p(`k.settingsApi.changeStoreType('FNB', true, 'Toko A')`, 'POST', '/api/mobile/settings/general', {}, { intent: 'change_type', storeType: 'FNB', applyMenu: true, confirm: 'Toko A' }),
    p(`k.settingsApi.uploadLogo(${BLOB})`, 'POST', '/api/mobile/settings/logo', {}, 'multipart'),
    p(`k.settingsApi.hapusLogo()`, 'DELETE', '/api/mobile/settings/logo'),
    p(`k.settingsApi.ai()`, 'GET', '/api/mobile/settings/ai'),
    p(`k.settingsApi.updateAi({ a: 1 })`, 'PUT', '/api/mobile/settings/ai', {}, { a: 1 }),
    p(`k.settingsApi.stockOpt('hitung', { a: 1 })`, 'POST', '/api/mobile/settings/ai', {}, { intent: 'stock_opt_hitung', a: 1 }),
    p(`k.settingsApi.payment()`, 'GET', '/api/mobile/settings/payment'),
    p(`k.settingsApi.paymentIntent('tambah', { nama: 'QRIS' })`, 'POST', '/api/mobile/settings/payment', {}, { intent: 'tambah', nama: 'QRIS' }),
  ],
  'ownerSettingsApi, roleApi and shiftApi': [
    p(`k.ownerSettingsApi.devices()`, 'GET', '/api/mobile/settings/devices'),
    p(`k.ownerSettingsApi.deviceIntent('cabut', { id: 'd1' })`, 'POST', '/api/mobile/settings/devices', {}, { intent: 'cabut', id: 'd1' }),
    p(`k.ownerSettingsApi.layananJasa()`, 'GET', '/api/mobile/settings/layanan-jasa'),
    p(`k.ownerSettingsApi.layananJasaIntent({ intent: 'x' })`, 'POST', '/api/mobile/settings/layanan-jasa', {}, { intent: 'x' }),
    p(`k.ownerSettingsApi.layananMeja()`, 'GET', '/api/mobile/settings/layanan-meja'),
    p(`k.ownerSettingsApi.layananMejaIntent('simpan', { a: 1 })`, 'POST', '/api/mobile/settings/layanan-meja', {}, { intent: 'simpan', a: 1 }),
    p(`k.ownerSettingsApi.setResto({ mode: 'MEJA' })`, 'POST', '/api/mobile/settings/layanan-meja', {}, { intent: 'set-resto', mode: 'MEJA' }),
    p(`k.ownerSettingsApi.simpanStasiun({ nama: 'Dapur' })`, 'POST', '/api/mobile/settings/layanan-meja', {}, { intent: 'simpan-stasiun', nama: 'Dapur' }),
    p(`k.ownerSettingsApi.hapusStasiun('st1')`, 'POST', '/api/mobile/settings/layanan-meja', {}, { intent: 'hapus-stasiun', id: 'st1' }),
    p(`k.ownerSettingsApi.setPetaStasiun('Minuman', 'st1')`, 'POST', '/api/mobile/settings/layanan-meja', {}, { intent: 'set-peta-stasiun', kategori: 'Minuman', stasiunId: 'st1' }),
    p(`k.ownerSettingsApi.backupTables()`, 'GET', '/api/mobile/settings/backup'),
    p(`k.ownerSettingsApi.backupExport('produk', 'pw')`, 'POST', '/api/mobile/settings/backup', {}, { kode: 'produk', password: 'pw' }),
    p(`k.roleApi.list()`, 'GET', '/api/mobile/settings/roles'),
    p(`k.roleApi.detail('r1')`, 'GET', '/api/mobile/settings/roles/r1'),
    p(`k.roleApi.intent('buat', { nama: 'Kasir' })`, 'POST', '/api/mobile/settings/roles', {}, { intent: 'buat', nama: 'Kasir' }),
    p(`k.shiftApi.get()`, 'GET', '/api/mobile/settings/shifts'),
    p(`k.shiftApi.intent('buat')`, 'POST', '/api/mobile/settings/shifts', {}, { intent: 'buat' }),
  ],
  aiApi: [
    p(`k.aiApi.chat({ pesan: 'halo' })`, 'POST', '/api/ai/chat', {}, { pesan: 'halo' }),
    p(`k.aiApi.transkripsiSuara('AAAA', 'audio/webm')`, 'POST', '/api/ai/suara/transkripsi', {}, { audioBase64: 'AAAA', mimetype: 'audio/webm' }),
    p(`k.aiApi.logSuara([{ a: 1 }])`, 'POST', '/api/ai/suara/log', {}, { entri: [{ a: 1 }] }),
  ],
  mejaApi: [
    p(`k.mejaApi.papan()`, 'GET', '/api/mobile/pos/meja/papan'),
    p(`k.mejaApi.papan(7)`, 'GET', '/api/mobile/pos/meja/papan', { versi: '7' }),
    p(`k.mejaApi.bill('o1')`, 'GET', '/api/mobile/pos/meja/o1'),
    p(`k.mejaApi.buka({ meja: 'M1' })`, 'POST', '/api/mobile/pos/meja/buka', {}, { meja: 'M1' }),
    p(`k.mejaApi.tambahItem('o1', { kode: 'B1' })`, 'POST', '/api/mobile/pos/meja/o1/item', {}, { kode: 'B1' }),
    p(`k.mejaApi.ubahItem('o1', 'l1', { qty: 2 })`, 'POST', '/api/mobile/pos/meja/o1/item/l1/ubah', {}, { qty: 2 }),
    p(`k.mejaApi.hapusItem('o1', 'l1', 3)`, 'POST', '/api/mobile/pos/meja/o1/item/l1/hapus', {}, { versi: 3 }),
    p(`k.mejaApi.voidItem('o1', 'l1', { alasan: 'x' })`, 'POST', '/api/mobile/pos/meja/o1/item/l1/void', {}, { alasan: 'x' }),
    p(`k.mejaApi.pecahItem('o1', 'l1', { qty: 1 })`, 'POST', '/api/mobile/pos/meja/o1/item/l1/pecah', {}, { qty: 1 }),
    p(`k.mejaApi.kirim('o1', { versi: 1 })`, 'POST', '/api/mobile/pos/meja/o1/kirim', {}, { versi: 1 }),
    p(`k.mejaApi.pindah('o1', { meja: 'M2' })`, 'POST', '/api/mobile/pos/meja/o1/pindah', {}, { meja: 'M2' }),
    p(`k.mejaApi.pax('o1', { pax: 4 })`, 'POST', '/api/mobile/pos/meja/o1/pax', {}, { pax: 4 }),
    p(`k.mejaApi.ambilAlih('o1', 4)`, 'POST', '/api/mobile/pos/meja/o1/ambil-alih', {}, { versi: 4 }),
    p(`k.mejaApi.batal('o1', { alasan: 'x' })`, 'POST', '/api/mobile/pos/meja/o1/batal', {}, { alasan: 'x' }),
    p(`k.mejaApi.preBill('o1')`, 'GET', '/api/mobile/pos/meja/o1/pre-bill'),
    p(`k.mejaApi.preBill('o1', ['l1', 'l 2'])`, 'GET', '/api/mobile/pos/meja/o1/pre-bill', { itemIds: 'l1,l 2' }),
    p(`k.mejaApi.tandaiPreBill('o1', 5)`, 'POST', '/api/mobile/pos/meja/o1/pre-bill', {}, { versi: 5 }),
    p(`k.mejaApi.gabung('o1', { dari: 'o2' })`, 'POST', '/api/mobile/pos/meja/o1/gabung', {}, { dari: 'o2' }),
    p(`k.mejaApi.tagih('o1', { bayar: 1 })`, 'POST', '/api/mobile/pos/meja/o1/tagih', {}, { bayar: 1 }),
    p(`k.mejaApi.stasiunCetak()`, 'GET', '/api/mobile/pos/meja/cetak/stasiun'),
    p(`k.mejaApi.klaimTiket({ stasiun: 'st1' })`, 'POST', '/api/mobile/pos/meja/cetak/klaim', {}, { stasiun: 'st1' }),
    p(`k.mejaApi.tandaiTiket(['t1'])`, 'POST', '/api/mobile/pos/meja/cetak/tandai', {}, { ids: ['t1'] }),
    p(`k.mejaApi.cetakManualRonde('o1', 2)`, 'POST', '/api/mobile/pos/meja/o1/ronde/2/cetak-manual', {}, {}),
  ],
};

function tanpaHalaman(log: QiroLoggedRequest[]) {
  return log.filter((r) => r.path.startsWith('/api/'));
}

test.beforeEach(async ({ page, qiro }) => {
  // The worker's server is shared with other files' tests: clear only faults; every test makes its own owner.
  await clearFaults(qiro);
  const o = await pemilikBaru(qiro);
  await bukaUji(page, qiro);
  await masukkan(page, o.token, o.storeId);
});

for (const [grup, daftar] of Object.entries(KONTRAK)) {
  test(`contract: ${grup}`, async ({ page, qiro }) => {
    for (const c of daftar) {
      await clearRequests(qiro);
      await jalankan(page, c.kode);
      const log = tanpaHalaman(await requests(qiro));
      expect(log, c.kode).toHaveLength(1);
      const r = log[0];
      expect({ method: r.method, path: r.path, query: r.query }, c.kode).toEqual({
        method: c.method,
        path: c.path,
        query: redactedBody(c.query ?? {}),
      });
      if (c.body === 'multipart') {
        expect(r.headers['content-type'], c.kode).toMatch(/^multipart\/form-data; boundary=/);
      } else {
        // The log holds no credentials: what the page sent, as the log shows it.
        expect(r.body === '' ? null : r.body, c.kode).toEqual(c.body === undefined ? null : redactedBody(c.body));
        if (c.body === undefined && c.method !== 'GET') expect(r.headers['content-length'] ?? '0', c.kode).toBe('0');
      }
      for (const [nama, nilai] of Object.entries(c.header ?? {}))
        expect(r.headers[nama], `${c.kode}: ${nama}`).toBe(nilai === undefined ? undefined : redactedHeader(nama, nilai));
    }
  });
}

test('values put into a path or query as they are take only their known values', async ({ page, qiro }) => {
  await clearRequests(qiro);
  for (const kode of [
    `k.reportApi.view('../admin/meta')`,
    `k.reportApi.ekspor('pos?x=1', 'pdf')`,
    `k.salesApi.report('summary/../../x')`,
    `k.productRefApi.list('kategori&x=1')`,
    `k.productRefApi.create('brand', {})`,
    `k.layananApi.tujuan('PULSA&jenis=DATA')`,
    `k.posApi.loyalitas('P1', 'BARANG&x=1')`,
    `k.notificationApi.feed(0)`,
    `k.notificationApi.feed('30&category=STOK')`,
    `k.notificationApi.feed(30, 'stok')`,
    `k.notificationApi.markAllRead('SEMUA')`,
  ]) {
    expect(await jalankan(page, kode), kode).toMatchObject({ ok: false, message: expect.stringMatching(/tidak (dikenal|sah)/) });
  }
  expect(tanpaHalaman(await requests(qiro))).toEqual([]);
});
