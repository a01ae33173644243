// Receipts, tickets and printing: thermal texts and ESC/POS jobs, print dispatch, the receipt profile,
// the HTML receipt with its preview, PDF and image sharing.
export * from './jenis';
export * from './escpos';
export * from './tata';
export * from './struk';
export * from './logo';
export * from './logoStruk';
export * from './pesanan';
export * from './profil';
export * from './printerService';
export * from './html';
export * from './dokumen';
export * from './bagikan';
export * from './gambar';
export * from './strukUji';
export { useReceiptStore } from './useReceiptStore';
export { ReceiptPreview, type ReceiptPreviewProps } from './ReceiptPreview';
