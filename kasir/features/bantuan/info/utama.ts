// Help for the main screens: home, module screens, notifications, tasks, customers, expenses and assets.
import { r, type InfoHalaman } from './jenis';

export const INFO_UTAMA: Readonly<Record<string, InfoHalaman>> = {
  index: r(
    'Beranda: ringkasan hari ini dan pintu ke semua menu toko Anda.',
    ['Lihat omzet, transaksi, dan stok menipis hari ini', 'Buka menu dengan mengetuk ikon per modul — yang tampil mengikuti jabatan dan jenis usaha', 'Mulai transaksi cepat lewat tab Kasir atau Layanan di bawah', 'Sinkronkan data bila ada transaksi yang belum terkirim'],
    ['Menu yang Anda cari tidak ada? Menu bisa disembunyikan sesuai jabatan atau cara berjualan — cek Pengaturan → Layanan.'],
  ),
  module: r('Modul: semua menu satu bagian toko di satu tempat.', ['Buka menu modul ini', 'Pindah ke modul lain lewat sidebar'], ['Alt+1 sampai Alt+9 membuka modul sidebar dengan keyboard.']),
  notifications: r('Notifikasi: pemberitahuan stok, transaksi, dan laporan toko.', ['Saring menurut kategori', 'Ketuk notifikasi untuk menandainya dibaca', 'Tandai semua dibaca sekaligus']),
  tasks: r('Tugas & Pengingat: hal yang perlu dikerjakan di toko.', ['Buat tugas dengan jatuh tempo', 'Centang tugas yang selesai', 'Lihat tugas dari analisis toko dan asisten'], ['Tugas yang lewat tempo ditandai merah.']),
  profile: r('Profil: data akun Anda.', ['Ubah nama, nomor HP, dan alamat', 'Ganti kata sandi']),
  attendance: r('Absensi: catat jam masuk dan pulang Anda.', ['Absen masuk dan pulang', 'Lihat riwayat kehadiran Anda']),
  customers: r('Pelanggan: data pelanggan toko.', ['Cari dan tambah pelanggan', 'Atur tipe harga pelanggan', 'Lihat riwayat belanja pelanggan']),
  'customer-form': r('Form pelanggan: data satu pelanggan.', ['Isi nama, nomor HP, dan alamat', 'Pilih tipe harga']),
  'customer-loyalty': r('Biaya Loyalitas: diskon loyalitas yang sudah diberikan.', ['Lihat diskon per pelanggan dan periode', 'Bandingkan biaya dengan omzet pelanggan']),
  'cs-inbox': r('Inbox CS: percakapan WhatsApp pelanggan.', ['Lihat chat yang belum dibalas', 'Buka percakapan untuk membalas']),
  'cs-chat': r('Percakapan: chat dengan satu pelanggan.', ['Balas pesan pelanggan', 'Kirim katalog atau nota']),
  expenses: r('Biaya: pengeluaran operasional toko.', ['Catat biaya baru', 'Saring per jenis dan periode', 'Tanpa sinyal biaya tersimpan dulu dan terkirim nanti']),
  'expense-types': r('Tipe Biaya: jenis pengeluaran seperti listrik atau gaji.', ['Tambah, ubah, atau hapus tipe biaya']),
  assets: r('Aset Usaha: barang milik usaha yang bukan dagangan.', ['Catat aset dan nilainya', 'Lihat penyusutan aset']),
  'asset-form': r('Form aset: data satu aset usaha.', ['Isi nama, kategori, dan nilai beli', 'Atur umur pakai']),
  'asset-detail': r('Rincian aset: nilai dan riwayat satu aset.', ['Lihat nilai buku dan penyusutan', 'Ubah atau hapus aset']),
  'asset-categories': r('Kategori Aset: kelompok aset usaha.', ['Tambah, ubah, atau hapus kategori aset']),
};
