// The records a sale hands to the receipt and ticket builders (thermal, HTML and on-screen alike).

/** "58mm" gives 32 columns; any other value 48. */
export type PaperWidth = '58mm' | '80mm';

/** The printed header and footer of a receipt, made from the store's receipt profile by `toPrinterStore`. */
export interface PrinterStore {
  name: string;
  tagline?: string | null;
  address?: string | null;
  phone?: string | null;
  /** Closing lines; the default goods lines when absent or empty. */
  penutup?: string[] | null;
  /** false hides the customer row. */
  tampilkanPelanggan?: boolean;
}

export interface ReceiptTransaction {
  nota: string;
  /** Callers pass the cashier's name in capitals. */
  kasir: string;
  /** ISO time; an unreadable value prints the current time. */
  createdAt: string;
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
  paymentAmount: number;
  kembalian: number;
  /** Service charge and its label (default "Biaya"). */
  biaya?: number | null;
  biayaNama?: string | null;
  /** Tax label (default "Pajak (PPN)"). */
  labelPajak?: string | null;
  /** Signed rounding amount. */
  pembulatan?: number | null;
  /**
   * The sale's payment method as chosen ("TUNAI", "QRIS", "TRANSFER", a store method). With it the
   * receipt prints "Metode" and labels the amount paid "Bayar"; without it the amount reads "Tunai",
   * so every non-cash sale must pass its method.
   */
  metode?: string | null;
  /** Remaining debt of a credit sale (0 included) and its due date ("yyyy-MM-dd" or free text). */
  sisaHutang?: number | null;
  jatuhTempo?: string | null;
  catatan?: string | null;
  pelanggan?: string | null;
  jenisOrder?: string | null;
  mejaLabel?: string | null;
}

export interface ReceiptItem {
  nama: string;
  /** Payload quantity: a number, or wire text such as "1.5". */
  qty: number | string;
  /** Unit price before the line discount. */
  harga: number;
  catatan?: string | null;
  /** The line's whole discount in rupiah, printed under the line so the lines add up to the subtotal. */
  diskon?: number | null;
}

export interface KitchenTicket {
  nota: string;
  kasir: string;
  createdAt: string;
  jenisOrder?: string | null;
  mejaLabel?: string | null;
  catatan?: string | null;
}

export interface KitchenTicketItem {
  nama: string;
  qty: number;
  /** Sales unit name, or empty. */
  satuan?: string | null;
  catatan?: string | null;
}

export interface ReceiptOptions {
  reprint?: boolean;
}
