// The pay sequence: fold, number, queue, then the success record; the sale reaches the server from the queue.
import { startTransition, useCallback, useRef, useState } from 'react';
import { haptics, useToast } from '@/components/kit';
import { bacaDasarNota, type DasarNota } from '@/lib/db';
import { getCashSessionId, getSeatNo } from '@/lib/perangkat';
import { isOnline } from '@/lib/sync/penuh';
import { syncPendingTransactions } from '@/lib/sync/kirim';
import { pakaiPesananCounter } from '@/features/cetak/pesanan';
import type { KitchenTicket, KitchenTicketItem, ReceiptItem, ReceiptTransaction } from '@/features/cetak/jenis';
import { isCashMethod } from '@/features/cetak/printerService';
import { uraikanKeranjang } from '@/features/keranjang/lipat';
import type { TotalKeranjang } from '@/features/keranjang/hitung';
import { useCartStore, type CartStore } from '@/features/keranjang/useCartStore';
import { barisStrukDari, namaKasir, susunCheckoutPayload, tiketDapurDari, transaksiStrukDari } from './logika';
import { awalanNota } from './nota';
import { nomoriDanSimpan } from './simpan';

export const PESAN_GAGAL_SIMPAN = 'Gagal menyimpan transaksi. Coba lagi.';
export const PESAN_RESEP_OFFLINE = 'Penebusan resep butuh koneksi internet. Lepas resep atau tunggu online.';

/** After the next frame is drawn; a page that draws no frames (hidden) gets it after a short wait all the same. */
function setelahDigambar(fn: () => void): void {
  let sudah = false;
  const sekali = () => {
    if (sudah) return;
    sudah = true;
    fn();
  };
  const cadangan = setTimeout(sekali, 250);
  if (typeof requestAnimationFrame !== 'function') return;
  requestAnimationFrame(() =>
    setTimeout(() => {
      clearTimeout(cadangan);
      sekali();
    }, 0),
  );
}

export interface RekamanSukses {
  nota: string;
  total: number;
  kembalian: number;
  transaksi: ReceiptTransaction;
  baris: ReceiptItem[];
  tunai: boolean;
  tiket: { header: KitchenTicket; lines: KitchenTicketItem[] } | null;
  /** The cart as it was paid, with its totals: what the screen shows behind the dialog once the store is empty. */
  keranjang: CartStore;
  totalKeranjang: TotalKeranjang;
}

export function useBayar(o: { bolehBayar: boolean; namaPengguna: string | null; layananMejaMode: string | null }) {
  const toast = useToast();
  const jalan = useRef(false);
  const [sibuk, setSibuk] = useState(false);
  const [sukses, setSukses] = useState<RekamanSukses | null>(null);
  const ref = useRef(o);
  ref.current = o;
  // The numbers the next sale is made from, read while the cashier is still counting the money; the write
  // checks that they are still the stored ones.
  const dasarDulu = useRef<Promise<DasarNota | null> | null>(null);
  const siapkanNota = useCallback(() => {
    dasarDulu.current = getSeatNo()
      .then((kursi) => bacaDasarNota(awalanNota(new Date(), kursi)))
      .catch(() => null);
  }, []);

  const bayar = useCallback(async () => {
    // One payment at a time: F9 pressed twice, Enter and the button together all make one sale.
    if (jalan.current) return;
    const s = useCartStore.getState();
    const t = s.totals();
    if (!ref.current.bolehBayar || s.items.length === 0 || s.paymentAmount < t.grandTotal) return;
    jalan.current = true;
    // Drawn after the sale's write is on its way, not before it: the key's own update would render the
    // screen ahead of everything else, and the write would wait for that render.
    startTransition(() => setSibuk(true));
    try {
      if (s.resep && !(await isOnline().catch(() => false))) {
        toast.show(PESAN_RESEP_OFFLINE, 'error');
        return;
      }
      const lipat = uraikanKeranjang(s.items);
      if (!lipat.ok) {
        haptics.error();
        toast.show(lipat.pesan, 'error');
        return;
      }
      try {
        const kini = new Date();
        const kursi = await getSeatNo();
        const dasar = await dasarDulu.current;
        dasarDulu.current = null;
        const sesiId = await getCashSessionId();
        const { nota, payload } = await nomoriDanSimpan({
          kini,
          kursi,
          dasar,
          susun: (nota, transactionId) => susunCheckoutPayload({ keranjang: s, total: t, baris: lipat.baris, nota, transactionId, sesiId, kini }),
        });
        const kasir = namaKasir(ref.current.namaPengguna);
        const transaksi = transaksiStrukDari(payload, { nota, kasir, createdAt: payload.createdAt, pelanggan: s.customerName });
        setSukses({
          nota,
          total: transaksi.total,
          kembalian: transaksi.kembalian,
          transaksi,
          baris: barisStrukDari(payload),
          tunai: isCashMethod(payload.paymentMethod),
          tiket: pakaiPesananCounter(ref.current.layananMejaMode) ? tiketDapurDari(payload, kasir) : null,
          keranjang: s,
          totalKeranjang: t,
        });
        useCartStore.getState().clearCart();
        haptics.success();
        // The sale is safe in the queue; sending it is the queue's business and never holds the cashier. It
        // starts once the dialog is drawn, so that its work does not hold the frame that shows it.
        setelahDigambar(() =>
          void isOnline()
            .then((on) => (on ? syncPendingTransactions() : null))
            .catch((e) => console.warn('[bayar] sinkron latar gagal', e)),
        );
      } catch (e) {
        console.error('[bayar] transaksi tidak tersimpan', e);
        haptics.error();
        toast.show(PESAN_GAGAL_SIMPAN, 'error');
      }
    } finally {
      jalan.current = false;
      setSibuk(false);
    }
  }, [toast]);

  return { bayar, siapkanNota, sibuk, sukses, lupakanSukses: () => setSukses(null) };
}
