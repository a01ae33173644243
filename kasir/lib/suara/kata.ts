// The word lists of voice commands, compared after normalisation.

export const FRASA_KEMBALI = ['kembali', 'balik', 'mundur', 'kembali ke belakang', 'balik lagi'];
export const VERBA_NAVIGASI = [
  'pergi ke', 'masuk ke', 'buka halaman', 'buka menu', 'tampilkan', 'bukakan', 'lihatkan', 'bukalah', 'buka', 'lihat', 'menu', 'halaman', 'ke',
];
export const VERBA_TULIS = ['catat', 'catatkan', 'tulis', 'tuliskan', 'input', 'masukkan', 'masukin'];
export const KATA_TANYA = [
  'berapa', 'berapakah', 'apa', 'apakah', 'kenapa', 'mengapa', 'bagaimana', 'gimana', 'kapan', 'siapa', 'dimana', 'adakah', 'bisakah',
];
export const VERBA_CARI = ['carikan', 'cariin', 'cari'];
export const VERBA_TEKAN = ['tekan', 'klik', 'pencet', 'ketuk', 'sentuh', 'tap'];
export const VERBA_PILIH = ['pilihkan', 'pilih'];
export const VERBA_NYALA = ['nyalakan', 'aktifkan', 'hidupkan'];
export const VERBA_MATI = ['matikan', 'nonaktifkan', 'padamkan'];
export const VERBA_ISI = ['isikan', 'isi', 'ketik', 'masukkan'];
export const PENGHUBUNG_ISI = ['jadi', 'menjadi', 'dengan', 'sebesar'];
export const FRASA_TUTUP = ['tutup', 'tutup ini', 'tutup lembar', 'batal', 'batalkan', 'ga jadi', 'gak jadi', 'nggak jadi', 'tidak jadi'];
export const FRASA_HAPUS_CARI = ['hapus pencarian', 'kosongkan pencarian', 'bersihkan pencarian', 'hapus cari', 'reset pencarian'];
export const URUTAN: Record<string, number> = {
  pertama: 1, kesatu: 1, kedua: 2, ketiga: 3, keempat: 4, kelima: 5, keenam: 6, ketujuh: 7, kedelapan: 8, kesembilan: 9, kesepuluh: 10,
};
export const VERBA_TAMBAH = ['tambahkan', 'tambah', 'ambil'];
export const KATA_HITUNG = ['buah', 'biji', 'pcs', 'item', 'lagi'];
export const PEMISAH_RANGKAIAN = ['lalu', 'terus', 'kemudian', 'habis itu', 'setelah itu', 'sesudah itu', 'abis itu'];
export const VERBA_EKSPLISIT = [...VERBA_CARI, ...VERBA_TEKAN, ...VERBA_PILIH, 'tutup'];
export const PERAN_TEKAN = ['tombol', 'baris', 'chip', 'opsi', 'tutup', 'produk'];
export const PERAN_PILIH = ['chip', 'opsi', 'baris', 'tombol'];
export const LAYAR_BERPRODUK = ['kasir'];

/** Other names of screens, by registry key. */
export const NAMA_LAIN: Record<string, readonly string[]> = {
  kasir: ['jualan', 'transaksi baru', 'penjualan baru'],
  history: ['riwayat transaksi', 'nota', 'penjualan hari ini'],
  products: ['data barang', 'produk', 'daftar barang'],
  stock: ['gudang', 'persediaan'],
  expenses: ['pengeluaran'],
  customers: ['konsumen', 'data pelanggan'],
  kas: ['laci', 'kas'],
  attendance: ['absen'],
  tasks: ['tugas saya', 'pengingat'],
  debts: ['utang'],
  'report-pos': ['laporan penjualan', 'laporan jualan', 'laporan transaksi'],
};
