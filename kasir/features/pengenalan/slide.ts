// The four intro slides and the pager's arithmetic.
export interface Slide {
  ikon: 'keranjang' | 'grafik' | 'tanpaSinyal' | 'roket';
  eyebrow: string;
  judul: [string, string];
  deskripsi: string;
}

export const SLIDES: readonly Slide[] = [
  {
    ikon: 'keranjang',
    eyebrow: 'Kasir',
    judul: ['Transaksi cepat,', 'online maupun offline'],
    deskripsi:
      'Scan barcode, pilih produk, terima pembayaran. Saat sinyal hilang, penjualan tetap tercatat dan tersinkron begitu kembali online.',
  },
  {
    ikon: 'grafik',
    eyebrow: 'Manajemen',
    judul: ['Stok, pembelian & laporan', 'dalam genggaman'],
    deskripsi: 'Pantau stok menipis, catat pembelian dan hutang, lihat laba rugi — semua yang ada di dashboard, kini dari HP.',
  },
  {
    ikon: 'tanpaSinyal',
    eyebrow: 'Andal',
    judul: ['Cetak struk & jalan terus', 'tanpa internet'],
    deskripsi: 'Hubungkan printer Bluetooth, buka laci kas, dan tetap melayani pelanggan walau koneksi terputus.',
  },
  {
    ikon: 'roket',
    eyebrow: 'Langkah Berikutnya',
    judul: ['Siapkan toko Anda,', 'sekitar 3 menit'],
    deskripsi:
      'Kami menanyakan nama toko, jenis usaha, dan cara Anda berjualan — lalu menyiapkan jabatan, metode bayar, dan menu secara otomatis. Satu langkah meminta verifikasi WhatsApp pemilik, jadi siapkan HP dengan WhatsApp aktif.',
  },
];

/** The slide under the pager: the scroll offset divided by the page width, rounded, kept within the slides. */
export function indeksSlide(offset: number, lebar: number, jumlah: number = SLIDES.length): number {
  if (!(lebar > 0) || !Number.isFinite(offset)) return 0;
  return Math.min(jumlah - 1, Math.max(0, Math.round(offset / lebar)));
}

/** The upper part's height: the larger of 260 and the window height times 0.42 (wide) or 0.5. */
export function tinggiAtas(tinggiJendela: number, lebar: boolean): number {
  return Math.max(260, tinggiJendela * (lebar ? 0.42 : 0.5));
}
