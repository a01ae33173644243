// Selling from the consigned stock: the catalogue grid and the cart with a price of the salesman's choosing.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useRouter } from 'expo-router';
import {
  Button, Card, Chip, ChipRow, EmptyState, InputIsian, ProductGridSkeleton, Screen, SearchBar, TombolTampilkanLagi, Txt, Uang, haptics, useBatasTampil, useToast,
} from '@/components/kit';
import { IkonHapus } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { formatAmountInput, formatCurrency, parseAmountInput } from '@/lib/format';
import { useQueryLayar } from '@/lib/cache/kait';
import { SEGAR_MS, ambilAntreanLokal, ambilKatalog, pesanDari, useMuatSaatKembali, type ProdukKatalog } from './data';
import { cekLanjut, komisiBaris, ringkas, stokTersisa, type BarisSales } from './logika';
import { useSalesCartStore } from './useSalesCartStore';

const angkaQty = (n: number) => String(n).replace('.', ',');

/** Cards drawn at once: a salesman may carry thousands of products, and a keystroke must not redraw them all. */
export const KARTU_SEKALIGUS = 40;

export function LayarJualSales() {
  const router = useRouter();
  const toast = useToast();
  const katalog = useQueryLayar({ queryKey: ['sales-catalog'], queryFn: ambilKatalog, staleTime: SEGAR_MS });
  const antrean = useQueryLayar({ queryKey: ['sales-local-queue'], queryFn: ambilAntreanLokal });
  useMuatSaatKembali([['sales-catalog'], ['sales-local-queue']]);
  const [tab, setTab] = useState<'produk' | 'keranjang'>('produk');
  const items = useSalesCartStore((s) => s.items);
  useEffect(() => {
    if (katalog.error) toast.show(pesanDari(katalog.error, 'Gagal memuat katalog'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [katalog.error]);

  const lanjut = () => {
    const alasan = cekLanjut(useSalesCartStore.getState().items);
    if (alasan) {
      toast.show(alasan, 'error');
      return;
    }
    router.push({ pathname: '/(sales)/payment', params: { nota: katalog.data?.nextNota ?? '' } });
  };

  return (
    <Screen testID="layar-sales-jual" header={{ title: 'Transaksi Baru', subtitle: katalog.data?.nextNota ?? 'Memuat…' }} contentStyle={{ padding: 16, gap: 12 }}>
      <ChipRow label="Tampilan">
        <Chip label="Produk" active={tab === 'produk'} onPress={() => setTab('produk')} testID="tab-produk" />
        <Chip label={`Keranjang (${items.length})`} active={tab === 'keranjang'} onPress={() => setTab('keranjang')} testID="tab-keranjang" />
      </ChipRow>
      {tab === 'produk' ? (
        <Produk
          produk={katalog.data?.products ?? null}
          kategori={katalog.data?.categories ?? []}
          sisa={(p) => stokTersisa(p.stock, p.kode, antrean.data ?? [], katalog.dataUpdatedAt)}
        />
      ) : (
        <Keranjang items={items} onLanjut={lanjut} />
      )}
    </Screen>
  );
}

function Produk({ produk, kategori, sisa }: { produk: ProdukKatalog[] | null; kategori: string[]; sisa: (p: ProdukKatalog) => number }) {
  const toast = useToast();
  const { cardColumns } = useLayout();
  const [cari, setCari] = useState('');
  const [kat, setKat] = useState<string | null>(null);
  const tampil = useMemo(() => {
    const c = cari.trim().toLowerCase();
    return (produk ?? []).filter((p) => (!kat || p.kategori === kat) && (!c || p.nama.toLowerCase().includes(c) || p.kode.toLowerCase().includes(c)));
  }, [produk, cari, kat]);
  const batas = useBatasTampil(tampil, KARTU_SEKALIGUS);
  const sisaRef = useRef(sisa);
  sisaRef.current = sisa;
  const tambah = useCallback(
    (p: ProdukKatalog) => {
      const r = useSalesCartStore.getState().addItem({
        kode: p.kode,
        nama: p.nama,
        setorPrice: p.setorPrice ?? p.price,
        maxQty: sisaRef.current(p),
        satuan: p.satuan,
        avatar: p.avatar,
        sellable: p.sellable,
      });
      if (r.ok) {
        haptics.tap();
        toast.show('Ditambahkan ke keranjang', 'success');
      } else {
        haptics.warn();
        toast.show(r.reason || 'Tidak bisa ditambahkan', 'error');
      }
    },
    [toast],
  );
  if (!produk) return <ProductGridSkeleton columns={cardColumns} />;
  return (
    <View style={{ gap: 12 }}>
      <SearchBar value={cari} onChangeText={setCari} placeholder="Cari barang…" padded={false} />
      <ChipRow label="Kategori">
        <Chip label="Semua" active={kat === null} onPress={() => setKat(null)} />
        {kategori.map((k) => (
          <Chip key={k} label={k} active={kat === k} onPress={() => setKat(k)} />
        ))}
      </ChipRow>
      {tampil.length === 0 ? (
        <EmptyState title="Tidak ada barang" />
      ) : (
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', marginHorizontal: -6 }}>
          {batas.tampil.map((p) => (
            <KartuProduk key={p.kode} p={p} sisa={sisa(p)} kolom={cardColumns} onTambah={tambah} />
          ))}
        </View>
      )}
      <TombolTampilkanLagi sisa={batas.sisa} onPress={batas.tampilkanLagi} satuan="barang" />
    </View>
  );
}

const KartuProduk = memo(function KartuProduk({ p, sisa, kolom, onTambah }: { p: ProdukKatalog; sisa: number; kolom: number; onTambah: (p: ProdukKatalog) => void }) {
  const w = useColors();
  const jual = p.sellable && (p.setorPrice ?? p.price ?? 0) > 0;
  return (
    <View style={{ width: `${100 / kolom}%`, padding: 6 }}>
      <Pressable
        testID={`produk-sales-${p.kode}`}
        role="button"
        accessibilityLabel={`Tambah ${p.nama}`}
        onPress={() => onTambah(p)}
        style={{ opacity: jual ? 1 : 0.55, borderRadius: 16, borderWidth: 1, borderColor: w.border, backgroundColor: w.bg, padding: 12, gap: 4, minHeight: 104 }}
      >
        <Txt v="judulKartu" numberOfLines={2}>
          {p.nama}
        </Txt>
        {jual ? <Uang nilai={p.setorPrice ?? p.price ?? 0} /> : <Txt style={{ color: w.error }}>Belum ada harga SALES</Txt>}
        <Txt v="redup" testID={`sisa-${p.kode}`}>{`Sisa ${angkaQty(sisa)} ${p.satuan || 'pcs'}`}</Txt>
      </Pressable>
    </View>
  );
});

function Keranjang({ items, onLanjut }: { items: BarisSales[]; onLanjut: () => void }) {
  const w = useColors();
  const s = useSalesCartStore.getState();
  const r = ringkas(items);
  if (items.length === 0) return <EmptyState title="Keranjang kosong" />;
  return (
    <View style={{ gap: 12 }}>
      {items.map((i) => {
        const bawah = i.harga < i.setorPrice;
        const kom = komisiBaris(i);
        return (
          <Card key={i.kode} testID={`baris-sales-${i.kode}`} style={{ gap: 8 }}>
            <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
              <Txt v="judulKartu" style={{ flex: 1 }} numberOfLines={2}>
                {i.nama}
              </Txt>
              <Button label="" icon={IkonHapus} variant="ghost" size="sm" fullWidth={false} accessibilityLabel={`Hapus ${i.nama} dari keranjang`} onPress={() => s.removeItem(i.kode)} />
            </View>
            <Txt v="sekunder">{`Setor ${formatCurrency(i.setorPrice)} / ${i.satuan}`}</Txt>
            <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12, flexWrap: 'wrap' }}>
              <View style={{ flex: 1, minWidth: 160, gap: 4 }}>
                <Txt v="labelIsian">Jual</Txt>
                <InputIsian
                  testID={`harga-${i.kode}`}
                  accessibilityLabel={`Harga jual ${i.nama}`}
                  leading={<Txt v="sekunder" style={{ marginRight: 6 }}>Rp</Txt>}
                  keyboardType="number-pad"
                  value={formatAmountInput(String(i.harga))}
                  onChangeText={(t) => s.setHarga(i.kode, parseAmountInput(t))}
                  error={bawah}
                />
              </View>
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                <Button label="−" variant="secondary" size="sm" fullWidth={false} accessibilityLabel={`Kurangi jumlah ${i.nama}`} onPress={() => s.updateQty(i.kode, i.qty - 1)} />
                <Txt testID={`qty-${i.kode}`} v="badanTegas" style={{ minWidth: 28, textAlign: 'center' }}>
                  {angkaQty(i.qty)}
                </Txt>
                <Button
                  label="+"
                  variant="secondary"
                  size="sm"
                  fullWidth={false}
                  accessibilityLabel={`Tambah jumlah ${i.nama}`}
                  disabled={i.qty >= i.maxQty}
                  onPress={() => s.updateQty(i.kode, i.qty + 1)}
                />
              </View>
            </View>
            <View style={{ flexDirection: 'row', justifyContent: 'space-between', alignItems: 'center' }}>
              {bawah ? (
                <Txt style={{ color: w.error }}>Di bawah setor!</Txt>
              ) : kom > 0 ? (
                <Txt style={{ color: w.okText }}>{`Komisi ${formatCurrency(kom)}`}</Txt>
              ) : (
                <View />
              )}
              <Uang nilai={i.harga * i.qty} v="uangBesar" />
            </View>
          </Card>
        );
      })}
      <KartuTotal jual={r.totalJual} setor={r.wajibSetor} komisi={r.komisi} />
      <Button testID="lanjut-bayar" label="Lanjut ke Pembayaran" size="lg" onPress={onLanjut} />
    </View>
  );
}

export function KartuTotal({ jual, setor, komisi }: { jual: number; setor: number; komisi: number }) {
  const w = useColors();
  return (
    <Card testID="kartu-total-sales" style={{ gap: 6 }}>
      <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
        <Txt v="sekunder">Total Jual</Txt>
        <Uang testID="total-jual" nilai={jual} v="uangBesar" />
      </View>
      <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
        <Txt v="sekunder">Wajib Setor</Txt>
        <Uang nilai={setor} />
      </View>
      <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
        <Txt v="judulKartu">Komisi Anda</Txt>
        <Uang testID="komisi-anda" nilai={komisi} v="uangTotal" style={{ color: w.brand }} />
      </View>
    </Card>
  );
}
