// Adding lines to a bill: the menu grid, the option chooser, then the line sheet that sends one draft line.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { AppSheet, Button, Chip, ChipRow, Field, Screen, SearchBar, Txt, useToast } from '@/components/kit';
import { kolomUbin, useLayout } from '@/components/layout/useLayout';
import { mejaApi } from '@/lib/api';
import { getCategories, getProductUnits, searchProducts, type BarisProduk } from '@/lib/db';
import { useOnlineStatus } from '@/lib/online';
import { idKlien } from '@/lib/perangkat';
import { ProductCard } from '@/features/kasir/ProductCard';
import { OpsiSheet, type SatuanJual } from '@/features/kasir/SheetKasir';
import { grupUntukMenu, tambahanPerUnit, type GrupOpsi, type OpsiTerpilih } from '@/features/keranjang/opsi';
import { useOpsiStore } from '@/features/keranjang/useOpsiStore';
import { useMuatUlangMeja } from './kait';

const CATATAN_CEPAT = ['Less sugar', 'Tanpa es', 'Pedas', 'Tidak pedas', 'Dibungkus'];
const teksRp = (n: number) => 'Rp ' + Math.trunc(n).toLocaleString('id-ID');

function SheetBaris({
  billId,
  produk,
  opsi,
  onClose,
  onMasuk,
}: {
  billId: string;
  produk: BarisProduk | null;
  opsi: OpsiTerpilih[];
  onClose: () => void;
  onMasuk: (nama: string, qty: number) => void;
}) {
  const toast = useToast();
  const online = useOnlineStatus().online;
  const muatUlang = useMuatUlangMeja(billId);
  const [satuan, setSatuan] = useState<SatuanJual[]>([]);
  const [pilih, setPilih] = useState<string | null>(null);
  const [qty, setQty] = useState(1);
  const [catatan, setCatatan] = useState('');
  const [kunci, setKunci] = useState('');
  const [sibuk, setSibuk] = useState(false);
  useEffect(() => {
    if (!produk) return;
    // Made when the sheet opens: a retry after a failure repeats the same line.
    setKunci(idKlien());
    setPilih(null);
    setQty(1);
    setCatatan('');
    getProductUnits(produk.kode)
      .then((u) => setSatuan(u.filter((x) => Number(x.qtyDasar) > 0)))
      .catch(() => setSatuan([]));
  }, [produk]);
  if (!produk) return null;
  const harga = (pilih ? satuan.find((s) => s.namaSatuan === pilih)?.hargaJual ?? produk.hargajual : produk.hargajual) + tambahanPerUnit(opsi);
  const tambah = async () => {
    setSibuk(true);
    try {
      await mejaApi.tambahItem(billId, {
        id: kunci,
        kode: produk.kode,
        satuan: pilih,
        qty,
        catatan: catatan.trim() || null,
        ...(opsi.length ? { opsi: opsi.map((o) => ({ id: o.itemId, qty: o.qty })) } : {}),
      });
      toast.show(`${produk.nama} ×${qty} masuk bill`, 'success');
      onMasuk(produk.nama, qty);
      onClose();
    } catch (e) {
      toast.show((e instanceof Error && e.message) || 'Gagal memproses', 'error');
    } finally {
      setSibuk(false);
      void muatUlang();
    }
  };
  return (
    <AppSheet visible onClose={onClose} title={produk.nama} subtitle={teksRp(harga)} testID="sheet-baris">
      <View style={{ gap: 12, paddingBottom: 8 }}>
        {satuan.length ? (
          <ChipRow>
            <Chip label={produk.satuan || 'Satuan dasar'} active={!pilih} onPress={() => setPilih(null)} />
            {satuan.map((s) => (
              <Chip key={s.namaSatuan} label={s.namaSatuan} active={pilih === s.namaSatuan} onPress={() => setPilih(s.namaSatuan)} />
            ))}
          </ChipRow>
        ) : null}
        <View style={{ gap: 6 }}>
          <Txt v="labelIsian">Jumlah</Txt>
          <View className="flex-row items-center" style={{ gap: 12 }}>
            <Button label="−" size="sm" variant="secondary" fullWidth={false} disabled={qty <= 1} onPress={() => setQty((n) => Math.max(1, n - 1))} accessibilityLabel="Kurangi jumlah" />
            <Txt v="nilaiRingkas" testID="jumlah-baris">
              {String(qty)}
            </Txt>
            <Button label="+" size="sm" variant="secondary" fullWidth={false} disabled={qty >= 999} onPress={() => setQty((n) => Math.min(999, n + 1))} accessibilityLabel="Tambah jumlah" />
          </View>
        </View>
        <View className="flex-row flex-wrap" style={{ gap: 8 }}>
          {CATATAN_CEPAT.map((c) => (
            <Button key={c} label={c} size="sm" variant="outline" fullWidth={false} onPress={() => setCatatan((t) => (t.trim() ? `${t.trim()}, ${c}` : c).slice(0, 120))} />
          ))}
        </View>
        <Field label="Catatan untuk dapur" placeholder="Opsional" value={catatan} onChangeText={setCatatan} maxLength={120} />
        <Button label="Tambah ke bill" loading={sibuk} loadingLabel="Menambah..." disabled={!online} onPress={tambah} testID="tambah-ke-bill" />
      </View>
    </AppSheet>
  );
}

export function LayarPilihItem() {
  const { id = '' } = useLocalSearchParams<{ id: string }>();
  const router = useRouter();
  const toast = useToast();
  const online = useOnlineStatus().online;
  const { width, isWide } = useLayout();
  const katalogOpsi = useOpsiStore((s) => s.katalog);
  const [teks, setTeks] = useState('');
  const [cari, setCari] = useState('');
  const [kategori, setKategori] = useState<string | null>(null);
  const [kategoriList, setKategoriList] = useState<string[]>([]);
  const [hasil, setHasil] = useState<BarisProduk[] | null>(null);
  const [opsiUntuk, setOpsiUntuk] = useState<{ produk: BarisProduk; grup: GrupOpsi[] } | null>(null);
  const [baris, setBaris] = useState<{ produk: BarisProduk; opsi: OpsiTerpilih[] } | null>(null);
  const [masuk, setMasuk] = useState(0);

  useEffect(() => {
    const h = setTimeout(() => setCari(teks.trim()), 250);
    return () => clearTimeout(h);
  }, [teks]);
  // The option catalogue is read once per page load; a bill opened straight after a reload has not read it yet.
  useEffect(() => {
    void useOpsiStore.getState().muat();
  }, []);
  useEffect(() => {
    getCategories().then(setKategoriList).catch(() => setKategoriList([]));
  }, []);
  useEffect(() => {
    let hidup = true;
    searchProducts(cari || null, kategori, 1500, 0)
      .then((r) => hidup && setHasil(r))
      .catch((e) => {
        if (!hidup) return;
        setHasil([]);
        toast.show((e instanceof Error && e.message) || 'Gagal mencari barang', 'error');
      });
    return () => {
      hidup = false;
    };
  }, [cari, kategori, toast]);

  const ruang = Math.max(0, width - (isWide ? 64 : 0) - 32);
  const kolom = kolomUbin(ruang, { lebarMin: 150, min: 2, maks: 6 });
  const lebar = Math.floor((ruang - (kolom - 1) * 8) / kolom);
  const ketuk = (p: BarisProduk) => {
    if (!online) return toast.show('Menambah item butuh koneksi internet.', 'info');
    const grup = grupUntukMenu(katalogOpsi, p.kode);
    if (grup.length) setOpsiUntuk({ produk: p, grup });
    else setBaris({ produk: p, opsi: [] });
  };
  return (
    <Screen testID="layar-pilih-item" header={{ title: 'Tambah item', subtitle: 'Masuk bill sebagai belum dikirim', showBack: true }}>
      <View style={{ padding: 16, gap: 12 }}>
        <SearchBar value={teks} onChangeText={setTeks} placeholder="Cari menu" />
        {kategoriList.length ? (
          <ChipRow>
            <Chip label="Semua" active={!kategori} onPress={() => setKategori(null)} />
            {kategoriList.map((k) => (
              <Chip key={k} label={k} active={kategori === k} onPress={() => setKategori(k)} />
            ))}
          </ChipRow>
        ) : null}
        {hasil && hasil.length === 0 ? <Txt v="sekunder">Menu tidak ditemukan.</Txt> : null}
        <View className="flex-row flex-wrap" style={{ gap: 8 }}>
          {(hasil ?? []).map((p) => (
            <View key={p.kode} style={{ width: lebar }}>
              <ProductCard produk={p} lebar={lebar} luas={isWide} terpakai={0} habis={false} rugi={false} onPress={() => ketuk(p)} />
            </View>
          ))}
        </View>
        <Button label={masuk ? `Selesai · ${masuk} item masuk bill` : 'Kembali ke bill'} variant={masuk ? 'primary' : 'secondary'} onPress={() => (router.canGoBack() ? router.back() : router.replace({ pathname: '/(app)/meja-bill', params: { id: String(id) } }))} testID="selesai-pilih" />
      </View>
      <OpsiSheet
        produk={opsiUntuk?.produk ?? null}
        grup={opsiUntuk?.grup ?? []}
        onClose={() => setOpsiUntuk(null)}
        onTambah={(pilihan) => {
          const p = opsiUntuk!.produk;
          setOpsiUntuk(null);
          setBaris({ produk: p, opsi: pilihan });
        }}
      />
      <SheetBaris billId={String(id)} produk={baris?.produk ?? null} opsi={baris?.opsi ?? []} onClose={() => setBaris(null)} onMasuk={() => setMasuk((n) => n + 1)} />
    </Screen>
  );
}
