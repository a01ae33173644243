// The pay sequence: fold, number, queue, then the success record; the sale reaches the server from the queue.
import { startTransition, useCallback, useRef, useState } from 'react';
import { haptics, useToast } from '@/components/kit';
import { bacaDasarNota, type DasarNota } from '@/lib/db';
import { periksaBatasUang } from '@/lib/qty';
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
import { awalanNota, generateNota } from './nota';
import { setelahDigambar } from '@/lib/bingkai';
import { nomoriDanSimpan } from './simpan';

/** How long a payment runs before the pay button says it is busy. */
const TUNDA_SIBUK_MS = 200;

export const PESAN_GAGAL_SIMPAN = 'Gagal menyimpan transaksi. Coba lagi.';
export const PESAN_RESEP_OFFLINE = 'Penebusan resep butuh koneksi internet. Lepas resep atau tunggu online.';

const MASUKAN_DITAHAN = ['keydown', 'keypress', 'keyup', 'pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'touchstart', 'touchend', 'contextmenu'] as const;

/**
 * The page takes no keys and no presses until the answer is given back: what the sale's modal overlay did
 * while it waited, done without changing anything on the page, so no frame has to be drawn for it before
 * the write's answer is taken up. Shortcut listeners still hear the keys first (F9 again meets the guard).
 */
function tahanMasukan(): () => void {
  if (typeof window === 'undefined') return () => {};
  const tahan = (e: Event) => {
    e.preventDefault();
    e.stopImmediatePropagation();
  };
  for (const j of MASUKAN_DITAHAN) window.addEventListener(j, tahan, true);
  return () => {
    for (const j of MASUKAN_DITAHAN) window.removeEventListener(j, tahan, true);
  };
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

/**
 * A value followed by the success dialog alone (useSyncExternalStore): the sale's record, and whether it is of a
 * sale already written. Setting either renders the dialog, not the payment screen behind it, and in the same
 * task as the change.
 */
export interface Nilai<T> {
  baca(): T;
  atur(v: T): void;
  langgan(f: () => void): () => void;
}
export type TandaTertulis = Nilai<boolean>;
export type SimpananSukses = Nilai<RekamanSukses | null>;
function buatNilai<T>(awal: T): Nilai<T> {
  let nilai = awal;
  const pendengar = new Set<() => void>();
  return {
    baca: () => nilai,
    atur(v: T) {
      if (v === nilai) return;
      nilai = v;
      for (const f of pendengar) f();
    },
    langgan(f: () => void) {
      pendengar.add(f);
      return () => void pendengar.delete(f);
    },
  };
}

export function useBayar(o: { bolehBayar: boolean; namaPengguna: string | null; layananMejaMode: string | null }) {
  const toast = useToast();
  const jalan = useRef(false);
  const [sibuk, setSibuk] = useState(false);
  // Not the screen's state: the screen reads it when it renders for a change of the cart (emptied behind the
  // dialog), so that building the dialog does not render the whole screen too.
  const [sukses] = useState(() => buatNilai<RekamanSukses | null>(null));
  // The dialog is built ahead, hidden, and shown only once the sale is written: showing it is a style change
  // instead of the modal's first render. Nothing of it renders while the worker writes: WebKitGTK's worker
  // reaches IndexedDB through the page's thread, and in Chromium a render then held the write's answer.
  const [tertulis] = useState(() => buatNilai(false));
  // The number the next sale will most likely get, known once the numbers are read ahead: the dialog is built
  // with it (hidden) while the cashier is still counting the money, so that paying leaves it only to be shown.
  const [notaDuga] = useState(() => buatNilai<string | null>(null));
  const kosongkanNanti = useRef<(() => void) | null>(null);
  const ref = useRef(o);
  ref.current = o;
  // The numbers the next sale is made from, read while the cashier is still counting the money; the write
  // checks that they are still the stored ones.
  const dasarDulu = useRef<Promise<DasarNota | null> | null>(null);
  const siapkanNota = useCallback(() => {
    const dibaca = getSeatNo().then(async (kursi) => {
      const kini = new Date();
      const dasar = await bacaDasarNota(awalanNota(kini, kursi));
      return { dasar, nota: generateNota([dasar.terakhir, dasar.lokal], kini, kursi) };
    });
    dasarDulu.current = dibaca.then((x) => x.dasar).catch(() => null);
    // Without a guess the dialog is still built ahead; the sale's own number then replaces the empty one.
    void dibaca.then(
      (x) => notaDuga.atur(x.nota),
      () => notaDuga.atur(''),
    );
  }, [notaDuga]);

  const bayar = useCallback(async () => {
    // One payment at a time: F9 pressed twice, Enter and the button together all make one sale; and none
    // while a written sale's dialog is up (its cart may not be emptied yet).
    if (jalan.current || tertulis.baca()) return;
    const s = useCartStore.getState();
    const t = s.totals();
    if (!ref.current.bolehBayar || s.items.length === 0 || s.paymentAmount < t.grandTotal) return;
    jalan.current = true;
    // Shown only when paying takes long enough to be seen: a busy label drawn for the few frames of a
    // normal write only flickers, and the frame that draws it delays the one that shows the dialog. Drawn
    // after the write is on its way (a transition), so that the write never waits for its render.
    const tandaiSibuk = setTimeout(() => startTransition(() => setSibuk(true)), TUNDA_SIBUK_MS);
    let lepasMasukan: (() => void) | null = null;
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
      // A sale beyond the server's money bounds would be refused for good once queued: refused here instead,
      // before it is numbered or written.
      const lewatBatas = periksaBatasUang(
        susunCheckoutPayload({ keranjang: s, total: t, baris: lipat.baris, nota: '', transactionId: '', sesiId: null }),
      );
      if (lewatBatas) {
        haptics.error();
        toast.show(lewatBatas, 'error');
        return;
      }
      try {
        const kini = new Date();
        const kursi = await getSeatNo();
        const dasar = await dasarDulu.current;
        dasarDulu.current = null;
        const sesiId = await getCashSessionId();
        const kasir = namaKasir(ref.current.namaPengguna);
        tertulis.atur(false);
        lepasMasukan = tahanMasukan();
        let rekaman: RekamanSukses | null = null;
        await nomoriDanSimpan({
          kini,
          kursi,
          dasar,
          susun: (nota, transactionId) => susunCheckoutPayload({ keranjang: s, total: t, baris: lipat.baris, nota, transactionId, sesiId, kini }),
          padaSusun: (nota, payload) => {
            const transaksi = transaksiStrukDari(payload, { nota, kasir, createdAt: payload.createdAt, pelanggan: s.customerName });
            rekaman = {
              nota,
              total: transaksi.total,
              kembalian: transaksi.kembalian,
              transaksi,
              baris: barisStrukDari(payload),
              tunai: isCashMethod(payload.paymentMethod),
              tiket: pakaiPesananCounter(ref.current.layananMejaMode) ? tiketDapurDari(payload, kasir) : null,
              keranjang: s,
              totalKeranjang: t,
            };
          },
        });
        // The record and the flag together, so that the dialog renders once: the record of a sale paid as it
        // stood when the dialog was built changes nothing in it.
        sukses.atur(rekaman);
        tertulis.atur(true);
        // The cart is emptied once the dialog is drawn: emptying it renders every screen that shows the cart,
        // the cashier screen behind this one included, and that would hold the dialog's frame. Until then the
        // guard above keeps the sale from being paid again; closing the dialog empties it at once.
        let kosong = false;
        const kosongkan = () => {
          if (kosong) return;
          kosong = true;
          kosongkanNanti.current = null;
          useCartStore.getState().clearCart();
        };
        kosongkanNanti.current = kosongkan;
        haptics.success();
        // The sale is safe in the queue; sending it is the queue's business and never holds the cashier. It
        // starts once the dialog is drawn, so that its work does not hold the frame that shows it.
        setelahDigambar(() => {
          kosongkan();
          void isOnline()
            .then((on) => (on ? syncPendingTransactions() : null))
            .catch((e) => console.warn('[bayar] sinkron latar gagal', e));
        });
      } catch (e) {
        console.error('[bayar] transaksi tidak tersimpan', e);
        sukses.atur(null);
        haptics.error();
        toast.show(PESAN_GAGAL_SIMPAN, 'error');
      }
    } finally {
      lepasMasukan?.();
      clearTimeout(tandaiSibuk);
      jalan.current = false;
      startTransition(() => setSibuk(false));
    }
  }, [toast, tertulis, sukses]);

  const lupakanSukses = useCallback(() => {
    kosongkanNanti.current?.();
    tertulis.atur(false);
    sukses.atur(null);
  }, [tertulis, sukses]);
  return { bayar, siapkanNota, sibuk, sukses, tertulis, notaDuga, lupakanSukses };
}
