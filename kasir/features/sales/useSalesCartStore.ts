// The salesman's cart: it survives moving between the selling and payment screens, and is emptied after a saved
// sale, by `clear`, and on sign-out or a store switch.
import { create } from 'zustand';
import { daftarkanLangkahReset } from '@/lib/auth/reset';
import { useAuthStore } from '@/lib/auth/useAuthStore';
import {
  aturHarga,
  jatuhTempoBawaan,
  tambahBaris,
  ubahQty,
  type BarisSales,
  type HasilTambah,
  type MetodeBayarAwal,
  type MetodeSales,
  type ProdukTambah,
} from './logika';

interface KeadaanKeranjangSales {
  items: BarisSales[];
  pelanggan: string;
  metode: MetodeSales;
  bayarAwal: number;
  metodeBayarAwal: MetodeBayarAwal;
  jatuhTempo: string;
  bank: string;
  keterangan: string;
  addItem: (p: ProdukTambah) => HasilTambah;
  updateQty: (kode: string, qty: number) => void;
  setHarga: (kode: string, harga: number) => void;
  removeItem: (kode: string) => void;
  clear: () => void;
  setPelanggan: (v: string) => void;
  setMetode: (v: MetodeSales) => void;
  setBayarAwal: (v: number) => void;
  setMetodeBayarAwal: (v: MetodeBayarAwal) => void;
  setJatuhTempo: (v: string) => void;
  setBank: (v: string) => void;
  setKeterangan: (v: string) => void;
}

const awal = () => ({
  items: [] as BarisSales[],
  pelanggan: '',
  metode: 'TUNAI' as MetodeSales,
  bayarAwal: 0,
  metodeBayarAwal: 'TUNAI' as MetodeBayarAwal,
  jatuhTempo: jatuhTempoBawaan(),
  bank: '',
  keterangan: '',
});

export const useSalesCartStore = create<KeadaanKeranjangSales>((set, get) => ({
  ...awal(),
  addItem: (p) => {
    const { items, hasil } = tambahBaris(get().items, p);
    if (hasil.ok) set({ items });
    return hasil;
  },
  updateQty: (kode, qty) => set({ items: ubahQty(get().items, kode, qty) }),
  setHarga: (kode, harga) => set({ items: aturHarga(get().items, kode, harga) }),
  removeItem: (kode) => set({ items: get().items.filter((i) => i.kode !== kode) }),
  clear: () => set(awal()),
  setPelanggan: (pelanggan) => set({ pelanggan }),
  setMetode: (metode) => set({ metode }),
  setBayarAwal: (v) => set({ bayarAwal: Number.isFinite(v) ? Math.max(0, v) : 0 }),
  setMetodeBayarAwal: (metodeBayarAwal) => set({ metodeBayarAwal }),
  setJatuhTempo: (jatuhTempo) => set({ jatuhTempo }),
  setBank: (bank) => set({ bank }),
  setKeterangan: (keterangan) => set({ keterangan }),
}));

daftarkanLangkahReset('kosongkanKeranjang', () => useSalesCartStore.getState().clear());
// Signing out empties it too: the next person on the device does not find the last salesman's lines.
useAuthStore.subscribe((s, lalu) => {
  if (lalu.user && !s.user) useSalesCartStore.getState().clear();
});
