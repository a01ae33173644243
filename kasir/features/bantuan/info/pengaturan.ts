// Help for the settings screens, roles and team accounts.
import { r, type InfoHalaman } from './jenis';

export const INFO_PENGATURAN: Readonly<Record<string, InfoHalaman>> = {
  settings: r('Pengaturan: semua setelan toko, perangkat, dan akun.', ['Buka setelan toko, pembayaran, dan perangkat', 'Atur printer dan laci kas', 'Kelola tim dan jabatan'], ['Menu yang tampil di sini mengikuti jabatan Anda.']),
  'settings-general': r('Pengaturan Umum: profil toko, struk, dan pajak.', ['Ubah nama, alamat, dan telepon toko', 'Atur kepala dan kaki struk', 'Atur pajak dan pembulatan']),
  'settings-payment': r('Metode Pembayaran: cara bayar yang diterima kasir.', ['Aktifkan tunai, transfer, QRIS, atau tempo', 'Unggah gambar QRIS toko']),
  'settings-devices': r('Perangkat: perangkat kasir yang terhubung ke toko.', ['Lihat kursi kasir yang terpakai', 'Lepaskan perangkat yang tidak dipakai']),
  'settings-laci': r('Laci Kas: setelan laci uang yang terhubung ke printer.', ['Aktifkan pembukaan laci otomatis', 'Coba buka laci']),
  'settings-layanan': r('Cara Berjualan: menu yang dipakai toko.', ['Nyalakan atau matikan barang, jasa, dan meja', 'Sembunyikan menu yang tidak dipakai']),
  'settings-layanan-jasa': r('Layanan Jasa: setelan penjualan jasa dan order terjadwal.', ['Atur jenis layanan yang dijual', 'Aktifkan order terjadwal dan talent']),
  'settings-layanan-meja': r('Layanan Meja: setelan meja, area, dan dapur.', ['Atur area dan meja', 'Atur stasiun dapur dan tiketnya', 'Atur biaya layanan']),
  'settings-layanan-sales': r('Mode Sales: setelan penjualan lapangan.', ['Aktifkan mode sales', 'Atur harga salesman']),
  'settings-loyalitas': r('Loyalitas: poin dan diskon untuk pelanggan setia.', ['Atur syarat dan besar diskon loyalitas', 'Lihat biaya loyalitas']),
  'settings-backup': r('Cadangan Data: simpan salinan data toko.', ['Unduh cadangan sebagai berkas ZIP', 'Pilih tabel yang dicadangkan']),
  'settings-assistant': r('Asisten: setelan Kovra untuk toko ini.', ['Atur gaya jawaban asisten', 'Atur perintah suara']),
  'settings-cs-whatsapp': r('WhatsApp CS: sambungan WhatsApp untuk layanan pelanggan.', ['Hubungkan nomor WhatsApp toko', 'Atur balasan otomatis']),
  roles: r('Jabatan: hak akses menu untuk setiap jabatan.', ['Lihat dan ubah jabatan', 'Buat jabatan baru']),
  'role-form': r('Form jabatan: menu dan aksi yang boleh dipakai satu jabatan.', ['Atur tingkat akses per modul', 'Matikan submenu tertentu', 'Izinkan aksi seperti diskon'], undefined, [['Level', 'tingkat akses 1 lihat, 2 tambah, 3 ubah, 4 hapus, 5 semua.']]),
  users: r('Daftar User: akun anggota tim toko.', ['Lihat anggota dan jabatannya', 'Undang anggota baru']),
  'users-admin': r('Daftar User: akun anggota tim dan jabatannya.', ['Tambah anggota tim', 'Ubah jabatan atau nonaktifkan akun']),
  'user-form': r('Form user: data dan jabatan satu anggota tim.', ['Isi nama, email, dan jabatan', 'Atur hak khusus untuk anggota ini']),
  shifts: r('Shift: jadwal kerja karyawan.', ['Buat dan ubah shift', 'Tetapkan karyawan ke shift']),
  'attendance-terminals': r('Terminal Absensi: perangkat untuk absen karyawan.', ['Daftarkan perangkat absensi', 'Cabut perangkat yang tidak dipakai']),
};
