// Opening the assistant from the frame's toggle and the home tile: refused with a toast while the cashier is
// serving a customer.
import { useAsistenStore, type HasilBuka } from './useAsistenStore';

export const PESAN_KASIR_SIBUK = 'Selesaikan transaksi di kasir dulu, baru buka asisten.';

export function bukaAsisten(toast: (pesan: string, jenis: 'info') => void, opsi: { alih?: boolean; pertanyaan?: string } = {}): HasilBuka {
  const h = useAsistenStore.getState().buka(opsi);
  if (h === 'kasir-sibuk') toast(PESAN_KASIR_SIBUK, 'info');
  return h;
}
