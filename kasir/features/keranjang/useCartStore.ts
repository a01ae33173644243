// The counter cart: one store shared by the cashier grid, the cart editor and the payment screen. It lives in
// memory for the page's lifetime; its totals are derived from the lines on every read.
import { create } from 'zustand';
import { daftarkanLangkahReset, useAuthStore } from '@/lib/auth';
import { tanggalLokal } from '@/lib/format';
import { skalaAman } from '@/lib/qty';
import { BATAS_CATATAN_ITEM, BATAS_MEJA_LABEL } from '@/features/cetak/pesanan';
import { samaBaris, type CartItem, type IdentitasBaris, type JenisOrder, type Resep } from './jenis';
import { hitungKeranjang, type TotalKeranjang } from './hitung';
import { kunciPilihan, type OpsiTerpilih } from './opsi';

// The server refuses a sale note over 2,000 bytes for good, which would turn a paid sale into a dead one. 500
// UTF-16 units never exceed that (at most 3 bytes each, 4 for a surrogate pair's two); the cut never splits a pair.
export const BATAS_CATATAN_TRANSAKSI = 500;
export function potongCatatan(teks: string): string {
  if (teks.length <= BATAS_CATATAN_TRANSAKSI) return teks;
  const akhir = teks.charCodeAt(BATAS_CATATAN_TRANSAKSI - 1);
  return teks.slice(0, akhir >= 0xd800 && akhir <= 0xdbff ? BATAS_CATATAN_TRANSAKSI - 1 : BATAS_CATATAN_TRANSAKSI);
}

/** What a screen offers to the cart: a product, or one of its sales units, with the options chosen. */
export interface TawaranBarang {
  kode: string;
  nama: string;
  harga: number;
  hargabeli: number;
  sisa: number;
  skalaQty: unknown;
  satuan?: string | null;
  avatar?: string | null;
  unitName?: string | null;
  unitQtyDasar?: number;
  priceType?: string;
  opsi?: OpsiTerpilih[] | null;
}

export interface KeadaanKeranjang {
  items: CartItem[];
  globalDiskonPersen: number;
  globalDiskonNominal: number;
  pajakPersen: number;
  paymentMethod: string;
  paymentAmount: number;
  note: string;
  customerId: string | null;
  customerName: string | null;
  transactionDate: string;
  diskonLoyalitas: number | null;
  jenisOrder: JenisOrder | null;
  mejaLabel: string;
  resep: Resep | null;
}

export interface CartStore extends KeadaanKeranjang {
  subtotal: () => number;
  totalDiskon: () => number;
  totalPajak: () => number;
  biayaRacik: () => number;
  grandTotal: () => number;
  kembalian: () => number;
  totalItems: () => number;
  totalQty: () => number;
  /** Every total at once, from one pass over the lines. */
  totals: () => TotalKeranjang;

  /** True when the cart changed (a new line, or one step more on an existing one). */
  addItem: (offer: TawaranBarang) => boolean;
  updateQty: (id: IdentitasBaris, qty: number) => void;
  removeItem: (id: IdentitasBaris) => void;
  setItemDiscount: (id: IdentitasBaris, persen: number, nominal: number) => void;
  setItemPrice: (id: IdentitasBaris, harga: number, priceType: string) => void;
  setItemCatatan: (id: IdentitasBaris, teks: string) => void;
  setJenisOrder: (v: JenisOrder | null) => void;
  setMejaLabel: (teks: string) => void;
  setGlobalDiskon: (persen: number, nominal: number) => void;
  terapkanDiskonLoyalitas: (persen: number) => void;
  clearDiscounts: () => void;
  setPajak: (persen: number) => void;
  setPaymentMethod: (m: string) => void;
  setPaymentAmount: (n: number) => void;
  setNote: (t: string) => void;
  setTransactionDate: (t: string) => void;
  setResep: (r: Resep | null) => void;
  setCustomer: (id: string | null, name: string | null) => void;
  clearCart: () => void;
}

export function keadaanAwal(): KeadaanKeranjang {
  return {
    items: [],
    globalDiskonPersen: 0,
    globalDiskonNominal: 0,
    pajakPersen: 0,
    paymentMethod: 'TUNAI',
    paymentAmount: 0,
    note: '',
    customerId: null,
    customerName: null,
    transactionDate: tanggalLokal(),
    diskonLoyalitas: null,
    jenisOrder: null,
    mejaLabel: '',
    resep: null,
  };
}

const ubahBaris = (items: CartItem[], id: IdentitasBaris, f: (l: CartItem) => CartItem) =>
  items.map((l) => (samaBaris(l, id) ? f(l) : l));

export const useCartStore = create<CartStore>((set, get) => ({
  ...keadaanAwal(),

  totals: () => hitungKeranjang(get()),
  subtotal: () => get().totals().subtotal,
  totalDiskon: () => get().totals().totalDiskon,
  totalPajak: () => get().totals().totalPajak,
  biayaRacik: () => get().totals().biayaRacik,
  grandTotal: () => get().totals().grandTotal,
  kembalian: () => get().totals().kembalian,
  totalItems: () => get().items.length,
  totalQty: () => get().totals().totalQty,

  addItem: (o) => {
    const opsi = o.opsi && o.opsi.length ? o.opsi : null;
    const id: IdentitasBaris = { kode: o.kode, unitName: o.unitName ?? null, opsiKey: kunciPilihan(opsi) };
    const items = get().items;
    const ada = items.find((l) => samaBaris(l, id));
    if (ada) {
      if (ada.qty + ada.skala > ada.maxQty) return false;
      set({ items: ubahBaris(items, id, (l) => ({ ...l, qty: l.qty + l.skala })) });
      return true;
    }
    const skala = skalaAman(o.skalaQty);
    const maxQty = Number.isFinite(o.sisa) ? o.sisa : 0;
    const baris: CartItem = {
      kode: o.kode,
      nama: o.nama,
      harga: o.harga,
      hargabeli: o.hargabeli,
      skala,
      // One step, or what is left of a weighed product when that is less: the line never starts above its
      // own limit.
      qty: maxQty > 0 && maxQty < skala ? maxQty : skala,
      maxQty,
      satuan: o.satuan || 'pcs',
      unitName: o.unitName ?? null,
      unitQtyDasar: o.unitQtyDasar ?? 1,
      priceType: o.priceType ?? 'UMUM',
      diskonPersen: 0,
      diskonNominal: 0,
      hargaAsli: o.harga,
      avatar: o.avatar ?? '',
      catatan: '',
      ...(opsi ? { opsi, opsiKey: id.opsiKey! } : {}),
    };
    set({ items: [...items, baris] });
    return true;
  },

  updateQty: (id, qty) =>
    set((s) => ({
      items: ubahBaris(s.items, id, (l) => ({ ...l, qty: Math.min(qty, l.maxQty) })).filter((l) => l.qty > 0),
    })),

  removeItem: (id) => set((s) => ({ items: s.items.filter((l) => !samaBaris(l, id)) })),

  setItemDiscount: (id, persen, nominal) =>
    set((s) => ({ items: ubahBaris(s.items, id, (l) => ({ ...l, diskonPersen: persen, diskonNominal: nominal })) })),

  // The general price stays where it was: the price sheet must still offer it as "Umum", and the server
  // tells an override from the catalogue's price by it.
  setItemPrice: (id, harga, priceType) =>
    set((s) => ({ items: ubahBaris(s.items, id, (l) => ({ ...l, harga, priceType })) })),

  setItemCatatan: (id, teks) =>
    set((s) => ({ items: ubahBaris(s.items, id, (l) => ({ ...l, catatan: teks.slice(0, BATAS_CATATAN_ITEM) })) })),

  setJenisOrder: (jenisOrder) => set({ jenisOrder }),
  setMejaLabel: (teks) => set({ mejaLabel: teks.slice(0, BATAS_MEJA_LABEL) }),
  setGlobalDiskon: (globalDiskonPersen, globalDiskonNominal) => set({ globalDiskonPersen, globalDiskonNominal }),
  terapkanDiskonLoyalitas: (p) => set({ globalDiskonPersen: p, globalDiskonNominal: 0, diskonLoyalitas: p }),
  clearDiscounts: () =>
    set((s) => ({
      globalDiskonPersen: 0,
      globalDiskonNominal: 0,
      diskonLoyalitas: null,
      items: s.items.map((l) => (l.diskonPersen || l.diskonNominal ? { ...l, diskonPersen: 0, diskonNominal: 0 } : l)),
    })),
  setPajak: (pajakPersen) => set({ pajakPersen }),
  setPaymentMethod: (paymentMethod) => set({ paymentMethod }),
  setPaymentAmount: (paymentAmount) => set({ paymentAmount }),
  setNote: (note) => set({ note: potongCatatan(note) }),
  setTransactionDate: (transactionDate) => set({ transactionDate }),
  setResep: (resep) => set({ resep }),
  setCustomer: (id, name) =>
    set((s) => ({ customerId: id, customerName: name, diskonLoyalitas: id === s.customerId ? s.diskonLoyalitas : null })),
  clearCart: () => set(keadaanAwal()),
}));

// A store switch empties the cart with the rest of the previous store's state, and so does signing out:
// the next cashier at this till must not find the last one's goods.
daftarkanLangkahReset('kosongkanKeranjang', () => useCartStore.getState().clearCart());
useAuthStore.subscribe((s, sebelum) => {
  if (sebelum.isAuthenticated && !s.isAuthenticated) useCartStore.getState().clearCart();
});
