// The fixed receipt of the printer settings' test print.
import type { PrinterStore, ReceiptItem, ReceiptTransaction } from './jenis';

export const TOKO_UJI: PrinterStore = {
  name: 'Toko Contoh Kovra',
  tagline: 'Koneksi Sukses!',
  address: 'Jl. Contoh Raya No. 1, Jakarta',
  phone: '0812-0000-0000',
};

export const BARIS_UJI: ReceiptItem[] = [
  { nama: 'Produk Uji A', qty: 2, harga: 15_000 },
  { nama: 'Produk Uji B', qty: 1, harga: 20_000 },
];

export function transaksiUji(waktu: Date = new Date()): ReceiptTransaction {
  return {
    nota: 'T-TEST-0001',
    kasir: 'KASIR TEST',
    createdAt: waktu.toISOString(),
    subtotal: 50_000,
    discount: 5_000,
    tax: 4_500,
    total: 49_500,
    paymentAmount: 50_000,
    kembalian: 500,
  };
}
