// Help for the selling screens: cashier, cart, payment, history, tables, services and the cash drawer.
import { r, type InfoHalaman } from './jenis';

export const INFO_JUAL: Readonly<Record<string, InfoHalaman>> = {
  kasir: r(
    'Kasir: tempat mencatat penjualan barang dan menerima pembayaran.',
    ['Cari atau pindai barang lalu tambahkan ke keranjang', 'Ubah jumlah, beri diskon, dan pilih pelanggan', 'Bayar tunai, transfer, atau QRIS — struk bisa dicetak atau dibagikan', 'Simpan transaksi tanpa sinyal; terkirim otomatis begitu online'],
    ['Barang tidak muncul? Cek stok dan status aktif di menu Barang.'],
    [['Nota', 'nomor unik setiap transaksi, dipakai untuk mencari riwayat.']],
  ),
  cart: r('Keranjang: daftar barang yang sedang dijual sebelum dibayar.', ['Ubah jumlah atau satuan tiap baris', 'Beri catatan dan diskon per barang', 'Pilih pelanggan dan jenis pesanan', 'Lanjut ke pembayaran'], ['Geser baris untuk menghapusnya; keranjang tetap tersimpan bila aplikasi ditutup.']),
  payment: r('Pembayaran: terima uang dari pelanggan dan simpan transaksi.', ['Pilih metode bayar: tunai, transfer, QRIS, atau tempo', 'Isi uang diterima atau ketuk uang pas', 'Cetak struk, buka laci, dan cetak tiket dapur'], ['Tekan Enter di kolom kosong untuk uang pas, lalu F9 untuk bayar.'], [['Kembalian', 'selisih uang diterima dengan total belanja.']]),
  history: r('Riwayat: semua transaksi kasir di perangkat ini dan status kirimnya.', ['Cari transaksi menurut nota atau tanggal', 'Lihat rincian dan cetak ulang struk', 'Kirim ulang transaksi yang tertahan'], ['Status "Menunggu" berarti belum terkirim ke server — akan terkirim otomatis saat online.']),
  'transaction-detail': r('Rincian transaksi: barang, pembayaran, dan status satu nota.', ['Lihat barang, diskon, dan total', 'Cetak ulang atau bagikan struk', 'Lihat alasan bila transaksi gagal terkirim']),
  kas: r(
    'Laci Kasir: sesi kas per perangkat, dari modal awal sampai setoran.',
    ['Buka sesi dengan modal awal', 'Catat uang masuk dan keluar di luar penjualan', 'Tutup sesi dan lihat selisih antara hitungan dan isi laci'],
    ['Saldo dihitung dari catatan transaksi, bukan diketik — selisih berarti ada yang belum tercatat.'],
    [['Setoran', 'uang yang Anda serahkan saat menutup sesi.']],
  ),
  meja: r('Layanan Meja: papan meja dengan tagihan yang sedang terbuka.', ['Buka tagihan untuk meja atau pesanan bawa pulang', 'Lihat meja yang terisi, ditagih, atau belum dikirim ke dapur', 'Buka tagihan untuk menambah pesanan'], ['Warna ubin menunjukkan keadaan meja; papan diperbarui sendiri setiap beberapa detik.']),
  'meja-bill': r('Tagihan meja: pesanan satu meja dari dikirim ke dapur sampai dibayar.', ['Tambah barang sebagai draf lalu kirim ke dapur', 'Batalkan baris yang sudah dikirim dengan alasan', 'Pindah, gabung, atau ambil alih tagihan', 'Cetak pre-bill dan tagih'], undefined, [['Ronde', 'satu kali kirim pesanan ke dapur.']]),
  'meja-pilih-item': r('Pilih barang untuk ditambahkan ke tagihan meja.', ['Cari barang dan atur jumlahnya', 'Tambahkan catatan untuk dapur', 'Simpan sebagai draf di tagihan']),
  'meja-tagih': r('Tagih meja: hitung total dengan pajak dan biaya layanan, lalu bayar.', ['Lihat rincian pajak dan biaya layanan', 'Pilih metode bayar', 'Selesaikan tagihan dan cetak struk']),
  'meja-split': r('Pisah tagihan: bayar sebagian barang dari satu meja.', ['Pilih baris yang dibayar sekarang', 'Bagi satu baris ke beberapa pembayaran', 'Sisa tagihan tetap terbuka di meja']),
  'meja-hub': r('Hub cetak dapur: perangkat yang mencetak tiket pesanan untuk stasiun dapur.', ['Pilih stasiun yang dilayani perangkat ini', 'Cetak tiket yang masuk secara otomatis', 'Cetak ulang tiket yang tertahan'], ['Biarkan layar menyala; perangkat ini harus tetap terbuka agar tiket tercetak.']),
  layanan: r('Layanan Jasa: jual jasa, pulsa, token listrik, transfer, dan tarik tunai.', ['Pilih layanan dari daftar preset', 'Isi tujuan seperti nomor HP atau ID meter', 'Tambahkan ke keranjang layanan lalu bayar'], ['Harga akhir dihitung server; keranjang menampilkan perkiraan.']),
  'layanan-cart': r('Keranjang layanan: layanan yang akan dibayar pelanggan.', ['Ubah jumlah dan tujuan tiap layanan', 'Beri diskon dan pilih pelanggan', 'Bayar dan simpan transaksi layanan']),
  'layanan-detail': r('Rincian layanan: isi satu transaksi layanan.', ['Lihat layanan, tujuan, dan biaya admin', 'Cetak ulang struk layanan']),
  'layanan-preset': r('Preset Layanan: daftar layanan siap jual beserta harganya.', ['Tambah atau ubah preset jasa, pulsa, dan token', 'Atur harga jual, modal, dan biaya admin', 'Nonaktifkan preset yang tidak dijual lagi']),
  'order-manage': r('Kelola Order: pesanan layanan terjadwal dan petugasnya.', ['Lihat order baru, berjalan, dan selesai', 'Tugaskan talent dan atur jadwal', 'Tandai order selesai lalu tagih']),
  'order-selesai': r('Order selesai: tutup pesanan layanan dan tagih pelanggan.', ['Periksa rincian pekerjaan', 'Tagih dan cetak struk']),
  'talent-orders': r('Order Saya: pesanan layanan yang ditugaskan kepada Anda.', ['Lihat jadwal order Anda', 'Mulai dan selesaikan sesi kerja']),
  'resep-pilih': r('Tebus resep: pilih resep dokter untuk dimasukkan ke keranjang kasir.', ['Cari resep menurut pasien atau nomor', 'Masukkan obat dari resep ke keranjang']),
  printer: r('Printer: printer struk dan tiket dapur perangkat ini.', ['Pilih printer dan lebar kertas', 'Coba cetak', 'Atur laci kas dan cetak otomatis']),
};
