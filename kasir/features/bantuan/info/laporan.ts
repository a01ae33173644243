// Help for the reports and the store analysis.
import { r, type InfoHalaman } from './jenis';

export const INFO_LAPORAN: Readonly<Record<string, InfoHalaman>> = {
  reports: r('Laba Rugi: pendapatan, harga pokok, biaya, dan laba toko.', ['Pilih periode laporan', 'Lihat laba kotor dan laba bersih', 'Ekspor ke Excel atau PDF'], undefined, [['Laba kotor', 'penjualan dikurangi harga pokok barang yang terjual.']]),
  'report-view': r('Laporan: angka satu jenis laporan untuk periode yang dipilih.', ['Pilih periode dan saringan', 'Urutkan kolom', 'Ekspor ke Excel atau PDF']),
  'report-pos': r('Laporan Kasir: penjualan kasir per hari, kasir, dan metode bayar.', ['Lihat omzet dan jumlah transaksi', 'Bandingkan kasir dan metode bayar', 'Ekspor laporan']),
  'report-purchases': r('Laporan Pembelian: pembelian per pemasok dan periode.', ['Lihat total pembelian per pemasok', 'Ekspor laporan']),
  'report-debts': r('Laporan Hutang: hutang ke pemasok dan pelunasannya.', ['Lihat sisa hutang per pemasok', 'Ekspor laporan']),
  'report-receivables': r('Laporan Piutang: piutang pelanggan dan umurnya.', ['Lihat piutang per pelanggan', 'Temukan piutang yang lewat tempo']),
  'report-operational': r('Laporan Operasional: biaya per jenis dan periode.', ['Lihat biaya terbesar', 'Bandingkan dengan periode sebelumnya']),
  'report-sales-invoice': r('Laporan Sales Invoice: invoice per pelanggan dan salesman.', ['Lihat nilai invoice per salesman', 'Ekspor laporan']),
  'report-attendance': r('Laporan Kehadiran: jam masuk dan pulang karyawan.', ['Lihat kehadiran per hari dan shift', 'Temukan keterlambatan']),
  'report-layanan': r('Laporan Layanan: penjualan jasa dan layanan lainnya.', ['Lihat layanan paling laris', 'Bandingkan margin per jenis layanan']),
  'report-sesi-talent': r('Sesi Talent: sesi kerja setiap talent.', ['Lihat durasi dan jumlah sesi', 'Saring per talent dan periode']),
  'report-performa-talent': r('Performa Talent: hasil kerja setiap talent.', ['Bandingkan order dan omzet per talent', 'Ekspor laporan']),
  'report-fee-talent': r('Fee Talent: bagian talent dari layanan yang dikerjakan.', ['Lihat fee per talent dan periode', 'Ekspor untuk pembayaran']),
  'report-meja': r('Laporan Meja: penjualan per meja dan lama duduk.', ['Lihat meja paling ramai', 'Bandingkan omzet per area']),
  'store-analysis': r('Analisis Toko: temuan dan saran dari kondisi toko.', ['Baca temuan terbaru', 'Jadikan saran sebagai tugas', 'Tanyakan rinciannya ke Kovra']),
  abc: r('Analisis ABC: barang menurut sumbangan omzetnya.', ['Lihat barang kelas A, B, dan C', 'Utamakan stok barang kelas A'], undefined, [['Kelas A', 'sedikit barang yang menyumbang sebagian besar omzet.']]),
};
