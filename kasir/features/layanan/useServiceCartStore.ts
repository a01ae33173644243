// The service cart: lines sold from presets, top-ups, manual entries and charged orders, with its customer and
// discount. It lives in memory until a sale is recorded, the cart is cleared or the page resets on sign-out.
import { create } from 'zustand';
import { daftarkanLangkahReset } from '@/lib/auth';
import { estimateServiceTotal, isMarginJenis } from './estimasi';
import { kuantisasiQtyLayanan, skalaLayanan } from './kuantitas';
import { bolehGabungBaris, presetBerjadwal } from './rute';
import type { BarisLayanan, OrderJadwal, PresetLayanan } from './jenis';

export const PESAN_ORDER_SUDAH_DI_KERANJANG = 'Order ini sudah ada di keranjang.';

/** An order as the order lists answer it, as far as charging it needs. */
export interface OrderTagih {
  id: string;
  kode?: string;
  namaLayanan: string;
  produkId?: string | null;
  jadwal?: string | null;
  pelanggan?: string | null;
  items?: Array<{ id: string; nama: string; qty: number; harga: number; produkId?: string | null; jenis?: string | null; fee?: number | null; feeMode?: string | null; modal?: number | null }>;
}

export interface IsiPulsa {
  nomor: string;
  provider: string | null;
  nominal: number;
  modal: number;
  hargajual: number;
  nama: string;
  produkId?: string | null;
}

export interface KeadaanKeranjangLayanan {
  items: BarisLayanan[];
  pelangganKode: string | null;
  pelangganNama: string | null;
  diskonPersen: number;
  diskonNominal: number;
  diskonLoyalitas: number | null;
  setPelanggan: (kode: string | null, nama: string | null) => void;
  setDiskonPersen: (p: number) => void;
  setDiskonNominal: (n: number) => void;
  terapkanDiskonLoyalitas: (p: number) => void;
  addPreset: (p: PresetLayanan) => void;
  addScheduled: (p: PresetLayanan, order: OrderJadwal) => void;
  /** Refuses with the message when a line already charges the order. */
  addTagihan: (o: OrderTagih, presets?: readonly PresetLayanan[]) => void;
  addPulsa: (x: IsiPulsa) => void;
  addManual: (l: Omit<BarisLayanan, 'key'>) => void;
  updateQty: (key: string, n: number) => void;
  updatePokok: (key: string, n: number) => void;
  updateFee: (key: string, n: number) => void;
  updateOrderMeta: (key: string, order: OrderJadwal) => void;
  removeItem: (key: string) => void;
  clearCart: () => void;
  grandTotal: () => number;
  totalItems: () => number;
}

const baris = (x: Partial<BarisLayanan> & Pick<BarisLayanan, 'key' | 'jenis' | 'nama'>): BarisLayanan => ({
  produkId: null,
  qty: 1,
  skalaQty: 1,
  nominalPokok: 0,
  modal: 0,
  hargajual: 0,
  fee: 0,
  feeMode: null,
  perluJadwal: false,
  order: null,
  tujuan: null,
  provider: null,
  ...x,
});

const dariPreset = (p: PresetLayanan, key: string, order: OrderJadwal | null): BarisLayanan =>
  baris({
    key,
    jenis: p.jenis,
    produkId: p.id,
    nama: p.nama,
    skalaQty: skalaLayanan(p.skalaQty),
    nominalPokok: p.nominalPokok,
    modal: p.modal,
    hargajual: p.hargajual,
    fee: p.fee,
    feeMode: isMarginJenis(p.jenis) ? null : p.feeMode ?? 'SEPARATE',
    perluJadwal: presetBerjadwal(p),
    order,
  });

const bulat = (n: number) => (Number.isFinite(n) ? Math.max(0, Math.round(n)) : 0);

export const useServiceCartStore = create<KeadaanKeranjangLayanan>()((set, get) => ({
  items: [],
  pelangganKode: null,
  pelangganNama: null,
  diskonPersen: 0,
  diskonNominal: 0,
  diskonLoyalitas: null,

  setPelanggan: (kode, nama) =>
    set((s) => {
      if (kode === s.pelangganKode) return { pelangganNama: nama };
      // A loyalty percent belongs to the customer it was offered to.
      const lepasLoyal = s.diskonLoyalitas !== null && s.diskonLoyalitas > 0;
      return {
        pelangganKode: kode,
        pelangganNama: nama,
        diskonLoyalitas: null,
        ...(lepasLoyal && s.diskonPersen === s.diskonLoyalitas ? { diskonPersen: 0 } : {}),
      };
    }),
  setDiskonPersen: (p) => set({ diskonPersen: Number.isFinite(p) ? Math.min(100, Math.max(0, p)) : 0, diskonNominal: 0 }),
  setDiskonNominal: (n) => set({ diskonNominal: bulat(n), diskonPersen: 0 }),
  terapkanDiskonLoyalitas: (p) => set({ diskonPersen: p, diskonNominal: 0, diskonLoyalitas: p }),

  addPreset: (p) =>
    set((s) => {
      if (isMarginJenis(p.jenis)) {
        const ada = s.items.find((l) => bolehGabungBaris(l, p));
        if (ada) return { items: s.items.map((l) => (l === ada ? { ...l, qty: kuantisasiQtyLayanan(l.qty + 1, l.skalaQty) } : l)) };
      }
      const key = isMarginJenis(p.jenis) && !s.items.some((l) => l.key === p.id) ? p.id : `${p.id}-${Date.now()}`;
      return { items: [...s.items, dariPreset(p, key, null)] };
    }),
  addScheduled: (p, order) => set((s) => ({ items: [...s.items, dariPreset(p, `order-${p.id}-${Date.now()}`, order)] })),
  addTagihan: (o, presets = []) => {
    const s = get();
    if (s.items.some((l) => l.order?.existingOrderId === o.id)) throw new Error(PESAN_ORDER_SUDAH_DI_KERANJANG);
    const p = presets.find((x) => x.id === o.produkId);
    const utama = baris({
      key: `tagih-${o.id}`,
      jenis: 'JASA',
      produkId: o.produkId ?? null,
      nama: o.namaLayanan,
      modal: p?.modal ?? 0,
      hargajual: p?.hargajual ?? 0,
      perluJadwal: true,
      order: { jadwal: o.jadwal ?? '', pelanggan: o.pelanggan ?? null, existingOrderId: o.id },
    });
    const tambahan = (o.items ?? []).map((it) => {
      const jenis = it.jenis || 'JASA';
      const key = `tagih-item-${it.id}`;
      if (!isMarginJenis(jenis))
        return baris({ key, jenis, produkId: it.produkId ?? null, nama: it.nama, nominalPokok: it.harga, fee: it.fee ?? 0, feeMode: it.feeMode || 'SEPARATE', tagihOrderId: o.id });
      // A line at scale 1 is whole: an extra item of 2,5 is charged as 3.
      const p2 = presets.find((x) => x.id === it.produkId);
      const skala = skalaLayanan(p2?.skalaQty ?? 1);
      return baris({ key, jenis, produkId: it.produkId ?? null, nama: it.nama, skalaQty: skala, qty: kuantisasiQtyLayanan(Math.max(1, it.qty), skala), hargajual: it.harga, modal: it.modal ?? 0, tagihOrderId: o.id });
    });
    set({ items: [...s.items, utama, ...tambahan] });
  },
  addPulsa: (x) =>
    set((s) => ({
      items: [
        ...s.items,
        baris({
          key: `pulsa-${Date.now()}-${s.items.length}`,
          jenis: 'PULSA',
          produkId: x.produkId ?? null,
          nama: x.nama,
          nominalPokok: x.nominal,
          modal: x.modal,
          hargajual: x.hargajual,
          tujuan: x.nomor,
          provider: x.provider,
        }),
      ],
    })),
  addManual: (l) => set((s) => ({ items: [...s.items, { ...l, key: `manual-${Date.now()}` }] })),
  updateQty: (key, n) => set((s) => ({ items: s.items.map((l) => (l.key === key ? { ...l, qty: kuantisasiQtyLayanan(n, l.skalaQty) } : l)) })),
  updatePokok: (key, n) => set((s) => ({ items: s.items.map((l) => (l.key === key ? { ...l, nominalPokok: bulat(n) } : l)) })),
  updateFee: (key, n) => set((s) => ({ items: s.items.map((l) => (l.key === key ? { ...l, fee: bulat(n) } : l)) })),
  updateOrderMeta: (key, order) =>
    set((s) => ({
      items: s.items.map((l) => (l.key === key ? { ...l, order: { ...order, existingOrderId: l.order?.existingOrderId ?? order.existingOrderId ?? null } } : l)),
    })),
  removeItem: (key) => set((s) => ({ items: s.items.filter((l) => l.key !== key) })),
  clearCart: () => set({ items: [], pelangganKode: null, pelangganNama: null, diskonPersen: 0, diskonNominal: 0, diskonLoyalitas: null }),
  grandTotal: () => estimateServiceTotal(get().items),
  totalItems: () => get().items.length,
}));

daftarkanLangkahReset('kosongkanKeranjang', () => useServiceCartStore.getState().clearCart());
