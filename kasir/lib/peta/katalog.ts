// The assistant's page catalogue: the sections of the store's web back office under "/store", each with a
// summary and example questions for its pages, and the texts the assistant offers when no page is known.

export const AKAR_CLOUD = '/store';

export interface EntriKatalog {
  key: string;
  label: string;
  href: string;
  /** true for a page, false for a section head. */
  anak: boolean;
  ringkas: string;
  contoh: readonly string[];
}

const kepala = (key: string, label: string, href: string): EntriKatalog => ({ key, label, href, anak: false, ringkas: '', contoh: [] });
const hal = (key: string, label: string, href: string, ringkas: string, ...contoh: string[]): EntriKatalog => ({ key, label, href, anak: true, ringkas, contoh });

export const KATALOG_ASISTEN: readonly EntriKatalog[] = [
  kepala('dashboard', 'Dashboard', '/store'),
  kepala('products', 'Barang', '/store/products'),
  hal('products.list', 'Daftar Barang', '/store/products', 'Semua barang toko dengan harga, stok, dan kategorinya.', 'Bagaimana cara menambah barang baru?', 'Cara mengubah harga jual barang'),
  hal('products.barcode', 'Cetak Barcode', '/store/products/barcode', 'Membuat dan mencetak label barcode untuk barang.', 'Bagaimana cara mencetak label barcode?'),
  kepala('pos', 'Point Of Sales', '/store/pos'),
  hal('pos.new', 'Point Of Sales', '/store/pos/new', 'Layar kasir untuk melayani penjualan.', 'Cara memberi diskon per item', 'Cara menahan transaksi sementara'),
  hal('pos.list', 'Daftar Transaksi', '/store/pos/transactions', 'Riwayat penjualan kasir beserta status pengirimannya.', 'Bagaimana mencari transaksi kemarin?', 'Cara mencetak ulang struk'),
  hal('pos.meja', 'Layanan Meja', '/store/pos/meja', 'Tagihan per meja, kirim pesanan ke dapur, lalu tagih.', 'Bagaimana memindahkan pesanan ke meja lain?', 'Cara memisah tagihan satu meja'),
  hal('pos.layanan', 'Layanan Jasa', '/store/layanan', 'Penjualan jasa, pulsa, token listrik, dan transfer.', 'Bagaimana mencatat penjualan pulsa?', 'Cara menambah preset layanan'),
  hal('pos.layanan_order', 'Order Layanan', '/store/layanan/order', 'Pesanan jasa terjadwal beserta petugas yang mengerjakannya.', 'Bagaimana menjadwalkan order layanan?'),
  hal('pos.resep', 'Resep', '/store/resep', 'Resep dokter yang ditebus di kasir apotek.', 'Bagaimana menebus resep di kasir?'),
  hal('pos.kas', 'Laci Kasir', '/store/kas', 'Sesi kas per perangkat dari modal awal sampai setoran.', 'Kenapa saldo laci saya selisih?', 'Cara menutup sesi kas'),
  kepala('purchases', 'Pembelian', '/store/purchases'),
  hal('purchases.list', 'Daftar Pembelian', '/store/purchases', 'Pembelian barang dari pemasok dan penerimaannya.', 'Bagaimana mencatat barang datang dari pemasok?'),
  hal('purchases.create', 'Buat Pembelian', '/store/purchases/create', 'Membuat pesanan pembelian baru ke pemasok.', 'Cara membuat pembelian dengan pembayaran tempo'),
  hal('purchases.debts', 'Hutang', '/store/purchases/debts', 'Hutang ke pemasok dan jatuh temponya.', 'Hutang mana yang jatuh tempo minggu ini?'),
  hal('purchases.suppliers', 'Supplier', '/store/purchases/suppliers', 'Data pemasok beserta kontak dan riwayat pembeliannya.', 'Bagaimana menambah supplier baru?'),
  kepala('sales', 'Sales', '/store/sales'),
  hal('sales.list', 'Data Invoice', '/store/sales', 'Invoice penjualan ke pelanggan beserta status bayarnya.', 'Invoice mana yang belum dibayar?'),
  hal('sales.create', 'Buat Invoice', '/store/sales/create', 'Membuat invoice penjualan untuk pelanggan.', 'Cara membuat invoice dengan termin'),
  hal('sales.load', 'Muat Stok Salesman', '/store/sales/muat', 'Stok yang dibawa salesman untuk dijual di lapangan.', 'Bagaimana memuat stok untuk salesman?'),
  hal('sales_force', 'Komisi Sales', '/store/sales-force', 'Komisi salesman dari penjualannya.', 'Berapa komisi salesman bulan ini?'),
  kepala('customers', 'Pelanggan', '/store/customers'),
  hal('customers.list', 'Daftar Pelanggan', '/store/customers/list', 'Data pelanggan, tipe harga, dan poinnya.', 'Bagaimana menambah pelanggan baru?'),
  hal('customers.revenue', 'Omzet Pelanggan', '/store/customers/revenue', 'Pelanggan menurut nilai belanjanya.', 'Siapa pelanggan dengan belanja terbesar?'),
  hal('customers.cs_inbox', 'Inbox CS', '/store/customers/inbox', 'Percakapan WhatsApp pelanggan dengan toko.', 'Bagaimana membalas chat pelanggan?'),
  hal('quotations', 'Penawaran', '/store/customers/quotations', 'Penawaran harga untuk pelanggan.', 'Cara membuat penawaran harga'),
  kepala('expenses', 'Operasional', '/store/expenses'),
  hal('expenses.data', 'Biaya', '/store/expenses/data', 'Pengeluaran operasional toko per jenis biaya.', 'Berapa biaya operasional bulan ini?'),
  hal('expenses.aset', 'Aset Usaha', '/store/aset', 'Aset usaha beserta nilai dan penyusutannya.', 'Bagaimana mencatat aset baru?'),
  kepala('inventory', 'Stok', '/store/stock'),
  hal('stock.data', 'Data Stok', '/store/stock/data', 'Stok setiap barang dan nilainya.', 'Barang apa yang stoknya paling banyak?'),
  hal('stock.low', 'Stok Menipis', '/store/stock/low', 'Barang yang perlu segera dibeli menurut skor stok menipis.', 'Barang apa yang harus saya beli minggu ini?'),
  hal('stock.in', 'Stok Masuk', '/store/stock/in', 'Catatan barang masuk di luar pembelian.', 'Bagaimana mencatat stok masuk?'),
  hal('stock.out', 'Stok Keluar', '/store/stock/out', 'Catatan barang keluar selain penjualan, misalnya rusak.', 'Cara mencatat barang rusak'),
  hal('stock.adjustment', 'Penyesuaian Stok', '/store/stock/adjustment', 'Hasil hitung stok fisik dan selisihnya.', 'Bagaimana melakukan stok opname?'),
  hal('stock.expiring', 'Kadaluarsa', '/store/stock/expiring', 'Barang yang akan atau sudah lewat tanggal kadaluarsa.', 'Barang apa yang kadaluarsa bulan ini?'),
  hal('stock.return', 'Barang Retur', '/store/stock/return', 'Barang yang dikembalikan ke pemasok atau dari pelanggan.', 'Bagaimana mencatat retur ke pemasok?'),
  hal('mutasi_stok', 'Mutasi Stok', '/store/stock/mutation', 'Pergerakan stok masuk dan keluar per barang.', 'Kenapa stok barang ini berkurang?'),
  hal('valuasi', 'Valuasi', '/store/stock/valuation', 'Nilai persediaan menurut harga beli.', 'Berapa nilai stok toko saya?'),
  hal('surat_jalan', 'Surat Jalan', '/store/stock/delivery', 'Surat jalan pengiriman barang ke pelanggan.', 'Bagaimana membuat surat jalan?'),
  hal('stok_sales', 'Stok Salesman', '/store/stock/sales', 'Stok yang sedang dibawa salesman.', 'Berapa stok yang masih dibawa salesman?'),
  kepala('reports', 'Laporan', '/store/reports'),
  hal('reports.profit_loss', 'Laba Rugi', '/store/reports/profit-loss', 'Pendapatan, harga pokok, biaya, dan laba toko.', 'Apakah toko saya untung bulan ini?'),
  hal('reports.pos', 'Laporan Kasir', '/store/reports/pos', 'Penjualan kasir per hari, kasir, dan metode bayar.', 'Berapa penjualan tunai hari ini?'),
  hal('reports.purchases', 'Laporan Pembelian', '/store/reports/purchases', 'Pembelian per pemasok dan periode.', 'Berapa total pembelian bulan lalu?'),
  hal('reports.debts', 'Laporan Hutang', '/store/reports/debts', 'Hutang ke pemasok dan pelunasannya.', 'Berapa sisa hutang ke pemasok?'),
  hal('reports.receivables', 'Laporan Piutang', '/store/reports/receivables', 'Piutang pelanggan dan umurnya.', 'Pelanggan mana yang piutangnya lewat tempo?'),
  hal('reports.operational', 'Laporan Operasional', '/store/reports/operational', 'Biaya operasional per jenis dan periode.', 'Biaya apa yang paling besar bulan ini?'),
  hal('reports.sales_invoice', 'Laporan Sales Invoice', '/store/reports/sales-invoice', 'Invoice penjualan per pelanggan dan salesman.', 'Berapa penjualan invoice minggu ini?'),
  hal('reports.price_history', 'Riwayat Harga', '/store/reports/price-history', 'Perubahan harga jual dan harga beli barang.', 'Kapan harga barang ini terakhir naik?'),
  hal('reports.attendance', 'Laporan Kehadiran', '/store/reports/attendance', 'Kehadiran karyawan per hari dan shift.', 'Siapa yang terlambat minggu ini?'),
  hal('reports.layanan', 'Laporan Layanan', '/store/reports/layanan', 'Penjualan jasa, sesi, dan fee talent.', 'Layanan apa yang paling laris?'),
  hal('reports.meja', 'Laporan Meja', '/store/reports/meja', 'Penjualan per meja dan lama duduk tamu.', 'Meja mana yang paling ramai?'),
  kepala('tools', 'Tools', '/store/ai-studio'),
  hal('tools.ai_studio', 'AI Studio', '/store/ai-studio', 'Alat bantu AI untuk foto dan deskripsi barang.', 'Bagaimana membuat deskripsi barang dengan AI?'),
  hal('tools.reminders', 'Tugas & Pengingat', '/store/reminders', 'Tugas dan pengingat toko, juga lewat WhatsApp.', 'Bagaimana membuat pengingat belanja?'),
  hal('tools.store_analysis', 'Analisis Toko', '/store/analisis', 'Temuan dan saran dari analisis kondisi toko.', 'Bagaimana kondisi toko saya?', 'Apa yang perlu saya perbaiki minggu ini?'),
  hal('tools.abc', 'Analisis ABC', '/store/analisis/abc', 'Barang dikelompokkan menurut sumbangan omzetnya.', 'Barang apa yang paling menyumbang omzet?'),
  hal('tools.layar', 'Layar Toko', '/store/layar', 'Tampilan promosi dan antrean di layar toko.', 'Bagaimana menampilkan promo di layar toko?'),
  hal('tools.website', 'Website Toko', '/store/settings/website', 'Halaman web toko untuk pelanggan.', 'Bagaimana membuat website toko?'),
  kepala('settings', 'Pengaturan', '/store/settings'),
  hal('settings.general', 'Pengaturan Umum', '/store/settings/general', 'Profil toko, struk, pajak, dan cara berjualan.', 'Bagaimana mengubah alamat di struk?'),
  kepala('users', 'Manajemen User', '/store/settings/users'),
  hal('users.list', 'Daftar User', '/store/settings/users', 'Akun anggota tim dan jabatannya.', 'Bagaimana menambah kasir baru?'),
  hal('users.roles', 'Jabatan', '/store/settings/roles', 'Jabatan dan hak akses menu tiap jabatan.', 'Cara membatasi kasir agar tidak bisa memberi diskon'),
  hal('users.shifts', 'Shift', '/store/settings/shifts', 'Jadwal shift kerja dan terminal absensi.', 'Bagaimana mengatur shift karyawan?'),
];

export const SAPAAN_BAWAAN = {
  judul: 'Aplikasi',
  ringkas: 'Saya bisa membantu soal barang, transaksi, stok, dan laporan toko Anda.',
  contoh: ['Bagaimana penjualan hari ini?', 'Barang apa yang stoknya menipis?'],
} as const;

export const ANALISA_GLOBAL: readonly string[] = [
  'Bagaimana kondisi toko hari ini?',
  'Analisa penjualan 7 hari terakhir',
  'Apakah toko saya untung bulan ini?',
  'Barang apa yang stoknya menipis?',
];

export const MULAI_BERJUALAN: readonly string[] = [
  'Apa urutan menyiapkan toko baru?',
  'Bagaimana cara menambah barang pertama?',
  'Bagaimana mengisi stok awal barang?',
  'Kenapa barang saya tidak bisa dijual di kasir?',
];

export const MAKS_CHIP = 5;

export const MODUL_SLUG: Readonly<Record<string, string>> = {
  DASHBOARD: 'dashboard',
  PRODUCTS: 'products',
  PURCHASES: 'purchases',
  SALES: 'sales',
  POS: 'pos',
  CUSTOMERS: 'customers',
  EXPENSES: 'expenses',
  INVENTORY: 'inventory',
  REPORTS: 'reports',
  USER_MANAGEMENT: 'users',
  SETTINGS: 'settings',
  ANNOUNCEMENTS: 'announcements',
  TOOLS: 'tools',
};
