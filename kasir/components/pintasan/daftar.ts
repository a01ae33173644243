// The shortcuts shown to users: the help sheet's sections and the short list of a heads-up display.

export interface BarisPintasan {
  tombol: string;
  arti: string;
}
export interface BagianPintasan {
  judul: string;
  baris: readonly BarisPintasan[];
}

export const DAFTAR_PINTASAN: readonly BagianPintasan[] = [
  {
    judul: 'Di mana saja',
    baris: [
      { tombol: 'Ctrl+K', arti: 'Palet perintah — cari menu, aksi, atau barang' },
      { tombol: 'F1 atau ?', arti: 'Daftar pintasan ini' },
      { tombol: 'F2', arti: 'Buka Kasir' },
      { tombol: 'Alt+1 … Alt+9', arti: 'Menu sidebar ke-1 … ke-9' },
      { tombol: 'Ctrl+Spasi', arti: 'Kovra Voice: tekan = mulai/kirim · tahan = bicara, lepas = kirim' },
      { tombol: 'Esc (saat mendengar)', arti: 'Batalkan perintah suara — tidak ada yang dikirim' },
      { tombol: 'Enter', arti: 'Di kolom isian: pindah ke kolom berikutnya' },
    ],
  },
  {
    judul: 'Kasir',
    baris: [
      { tombol: 'Enter', arti: 'Tambahkan barang (barcode/kode persis, atau hasil cari teratas yang berstok)' },
      { tombol: '3*kode', arti: 'Tambahkan 3 buah sekaligus' },
      { tombol: 'Tab (kolom cari berisi)', arti: 'Sama dengan Enter — untuk pemindai bersufiks Tab' },
      { tombol: 'F3 / Ctrl+F', arti: 'Kembali ke kolom cari' },
      { tombol: 'F4 / Ctrl+B', arti: 'Ke Pembayaran' },
      { tombol: 'F8 / Ctrl+D', arti: 'Hapus baris terakhir keranjang' },
    ],
  },
  {
    judul: 'Pembayaran',
    baris: [
      { tombol: 'Enter', arti: 'Kolom kosong: isi uang pas · berikutnya: bayar' },
      { tombol: 'F9 / Ctrl+S', arti: 'Bayar & simpan' },
      { tombol: 'Enter / Esc', arti: 'Tutup dialog transaksi berhasil' },
    ],
  },
  {
    judul: 'Tambah / Edit Barang',
    baris: [
      { tombol: 'Ctrl+S', arti: 'Simpan' },
      { tombol: 'Ctrl+Shift+Enter', arti: 'Simpan & tambah lagi' },
      { tombol: '↑ ↓ Enter Tab Esc', arti: 'Pilihan kategori/brand yang bisa diketik' },
    ],
  },
];

export const PINTASAN_HUD: readonly { kombinasi: string; arti: string }[] = [
  { kombinasi: 'mod+k', arti: 'Palet perintah' },
  { kombinasi: 'f1', arti: 'Daftar pintasan' },
  { kombinasi: 'f2', arti: 'Buka Kasir' },
  { kombinasi: 'mod+f', arti: 'Ke kolom cari' },
  { kombinasi: 'mod+b', arti: 'Ke Pembayaran' },
  { kombinasi: 'mod+d', arti: 'Hapus baris terakhir' },
  { kombinasi: 'mod+s', arti: 'Simpan / Bayar' },
  { kombinasi: 'mod+shift+enter', arti: 'Simpan & tambah lagi' },
];
