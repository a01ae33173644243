// Adding a product to the cart (tap, quick entry, scan and voice share these steps): stock, sales units,
// below-cost prices, menu options, then the cart.
import { useCallback, useRef, useState } from 'react';
import { useToast } from '@/components/kit';
import { getProductUnits, type BarisProduk } from '@/lib/db';
import { bacaKebijakanPos, barangRugi, KEBIJAKAN_POS_BAWAAN, sisaUntukKeranjang, type KebijakanPos } from '@/lib/sync/kebijakan';
import { skalaAman } from '@/lib/qty';
import { grupUntukMenu, type GrupOpsi, type OpsiTerpilih } from '@/features/keranjang/opsi';
import { useCartStore } from '@/features/keranjang/useCartStore';
import { useOpsiStore } from '@/features/keranjang/useOpsiStore';
import { pesanMasuk, pesanRugi, stokTerpakai, tolakStok } from './logika';
import type { SatuanJual } from './SheetKasir';

/** What an attempt ended in: added as the base unit, a chooser opened, or refused. */
export type HasilTambah = 'dasar' | 'satuan' | 'pilih-satuan' | 'pilih-opsi' | 'ditolak';

export function useTambahBarang() {
  const toast = useToast();
  const kebijakan = useRef<KebijakanPos>({ ...KEBIJAKAN_POS_BAWAAN });
  const [satuanUntuk, setSatuanUntuk] = useState<{ produk: BarisProduk; satuan: SatuanJual[] } | null>(null);
  const [opsiUntuk, setOpsiUntuk] = useState<{ produk: BarisProduk; grup: GrupOpsi[] } | null>(null);

  const muatKebijakan = useCallback(async () => {
    kebijakan.current = await bacaKebijakanPos();
  }, []);
  const stokMinusBoleh = () => kebijakan.current.stokMinus === 'IZINKAN';
  const tolakRugi = (p: BarisProduk) => kebijakan.current.hargaBawahModal === 'TOLAK' && barangRugi(p);

  const gagal = (pesan: string) => {
    toast.show(pesan, 'error');
    return 'ditolak' as const;
  };

  /** Step 3: the base unit, with the options chosen (or the option chooser when the product has some). */
  const tambahDasar = useCallback(
    (p: BarisProduk, opsi?: OpsiTerpilih[] | null): HasilTambah => {
      if (tolakRugi(p)) return gagal(pesanRugi(p));
      if (!opsi) {
        const grup = grupUntukMenu(useOpsiStore.getState().katalog, p.kode);
        if (grup.length) {
          setOpsiUntuk({ produk: p, grup });
          return 'pilih-opsi';
        }
      }
      const berubah = useCartStore.getState().addItem({
        kode: p.kode,
        nama: p.nama,
        harga: p.hargajual,
        hargabeli: p.hargabeli,
        sisa: sisaUntukKeranjang(p.sisa, stokMinusBoleh()),
        skalaQty: p.skala_qty,
        satuan: p.satuan || 'pcs',
        avatar: p.avatar,
        opsi: opsi && opsi.length ? opsi : null,
      });
      if (!berubah) return gagal(`"${p.nama || p.kode}" — semua stok sudah di keranjang`);
      toast.show(pesanMasuk(p), 'success');
      return 'dasar';
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [toast],
  );

  /** Step 4: one sales unit of the product. */
  const tambahSatuan = useCallback(
    (p: BarisProduk, u: SatuanJual): HasilTambah => {
      if (tolakRugi(p)) return gagal(pesanRugi(p));
      const berubah = useCartStore.getState().addItem({
        kode: p.kode,
        nama: p.nama,
        harga: u.hargaJual,
        hargabeli: p.hargabeli * u.qtyDasar,
        sisa: sisaUntukKeranjang(Math.floor(p.sisa / u.qtyDasar), stokMinusBoleh()),
        skalaQty: p.skala_qty,
        satuan: u.namaSatuan,
        avatar: p.avatar,
        unitName: u.namaSatuan,
        unitQtyDasar: u.qtyDasar,
      });
      if (!berubah) return gagal(`"${p.nama || p.kode}" — semua stok sudah di keranjang`);
      toast.show(pesanMasuk(p, u.namaSatuan), 'success');
      return 'satuan';
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [toast],
  );

  /**
   * Steps 1-2: stock, then the sales units (a failing read counts as none). `satuan`: the units already read
   * with the product (a scan's look-up), so that they are not read again.
   */
  const tambah = useCallback(
    async (p: BarisProduk, opsi?: OpsiTerpilih[] | null, o: { lewatiStok?: boolean; satuan?: readonly SatuanJual[] } = {}): Promise<HasilTambah> => {
      if (!o.lewatiStok) {
        const tolak = tolakStok(p, stokTerpakai(useCartStore.getState().items), stokMinusBoleh());
        if (tolak) return gagal(tolak);
      }
      let satuan: SatuanJual[] = [];
      try {
        satuan = (o.satuan ?? (await getProductUnits(p.kode))).filter((u) => Number(u.qtyDasar) > 0);
      } catch {
        satuan = [];
      }
      if (satuan.length) {
        setSatuanUntuk({ produk: p, satuan });
        return 'pilih-satuan';
      }
      // A scan right after the page opened can outrun the screen's first read of the option catalogue: the
      // product's options are offered all the same, not skipped because they were not read yet.
      if (!opsi && !useOpsiStore.getState().siap) await useOpsiStore.getState().muat();
      return tambahDasar(p, opsi);
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [tambahDasar],
  );

  /** After a direct base add, n − 1 more steps on the product's plain base line (still within its limit). */
  const naikkan = useCallback((p: BarisProduk, n: number) => {
    if (n <= 1) return;
    const s = useCartStore.getState();
    const l = s.items.find((x) => x.kode === p.kode && x.unitName === null && !x.opsiKey);
    if (l) s.updateQty(l, l.qty + (n - 1) * skalaAman(p.skala_qty));
  }, []);

  return {
    kebijakan,
    muatKebijakan,
    stokMinusBoleh,
    tambah,
    tambahDasar,
    tambahSatuan,
    naikkan,
    satuanUntuk,
    tutupSatuan: () => setSatuanUntuk(null),
    opsiUntuk,
    tutupOpsi: () => setOpsiUntuk(null),
  };
}
