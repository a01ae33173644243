// The cashier screen: the product grid from the local catalogue, quick entry and scanning, and the cart
// beside it on wide windows (a bar that opens the cart screen on narrow ones).
import { memo, startTransition, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Animated, Pressable, RefreshControl, TextInput, View, type LayoutChangeEvent, type NativeSyntheticEvent, type TextInputKeyPressEventData } from 'react-native';
import { FlashList, type FlashListRef } from '@shopify/flash-list';
import { useLocalSearchParams, useNavigation, useRouter } from 'expo-router';
import { EmptyState, HeaderAction, ProductGridSkeleton, Screen, SearchBar, Txt, Uang, useKeadaanPeta, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { useSudahDilukis } from '@/components/layout/useJangkauanBertahap';
import { useLayarFokus } from '@/lib/cache/kait';
import { useAuthStore } from '@/lib/auth';
import { findProductByScanWithUnits, getCategories, searchProducts, siapkanIndeksPindai, type BarisProduk, type SatuanProduk } from '@/lib/db';
import { useSyncStore } from '@/lib/sync/store';
import { barangRugi } from '@/lib/sync/kebijakan';
import { tampilTotalItem } from '@/lib/qty';
import { formatCurrency } from '@/lib/format';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { CartPane } from '@/features/keranjang/CartPane';
import { CartShell, useCartSummaryRows } from '@/features/keranjang/CartShell';
import { useCartStore } from '@/features/keranjang/useCartStore';
import { useOpsiStore } from '@/features/keranjang/useOpsiStore';
import { useAksiSuara } from './aksiSuara';
import { BarcodeScanner } from './BarcodeScanner';
import { useHakJual } from './hak';
import { IkonKeranjang, IkonKeranjangDuo, IkonPindai, IkonTasDuo } from './ikon';
import { bacaAwalCari, barisGrid, pesanDihapus, pesanTidakDitemukan, samakanBaris, stokTerpakai, terpakaiKeranjang, tolakPindai, uraiEntriKasir, type UmpanPindai } from './logika';
import { HINT_KASIR, JEDA_TAHAN_MS, useTombolKasir, type AksiTombol } from './papanKetik';
import { buatHasilCari, useHasilCari, type HasilCari, type KeadaanHasil } from './hasilCari';
import { ProductCard, TINGGI_UBIN, TINGGI_UBIN_LEBAR } from './ProductCard';
import { CategoryFilterButton, CategoryPicker, OpsiSheet, SatuanSheet } from './SheetKasir';
import { useTambahBarang, type HasilTambah } from './useTambahBarang';
import { Tekan } from './Tekan';

export const TUNDA_CARI_MS = 300;
export const UKURAN_HALAMAN = 1_500;
/**
 * The rest of the page is read in slices of this many rows, each sent once the last has answered: the worker does
 * one thing at a time, and a sale's write sent meanwhile waits for one slice, not for the whole page (90-130 ms
 * in WebKitGTK).
 */
const BACA_IRISAN = 250;
const PADDING_DAFTAR = 7;
const JARAK_KOLOM = 10;
const JARAK_BARIS = 10;
/** FlashList's reach past the view (see the list). */
const JANGKAUAN_GAMBAR = 250;

/** Resolves after the next frame has been drawn. */
function setelahGambar(): Promise<void> {
  return new Promise((r) => {
    if (typeof requestAnimationFrame !== 'function') return void setTimeout(r, 0);
    requestAnimationFrame(() => setTimeout(r, 0));
  });
}

/** (list width − 14 − 10 × (columns − 1)) / columns, rounded down. */
export function lebarSel(lebarDaftar: number, kolom: number): number {
  return Math.max(0, Math.floor((lebarDaftar - 2 * PADDING_DAFTAR - JARAK_KOLOM * (kolom - 1)) / kolom));
}

function CartBar({ onPress }: { onPress: () => void }) {
  const jumlah = useCartStore((s) => s.items.length);
  const qty = useCartStore((s) => s.totals().totalQty);
  const total = useCartStore((s) => s.totals().grandTotal);
  const geser = useRef(new Animated.Value(120)).current;
  useEffect(() => {
    Animated.timing(geser, { toValue: jumlah > 0 ? 0 : 120, duration: 220, useNativeDriver: false }).start();
  }, [jumlah, geser]);
  return (
    <Animated.View pointerEvents={jumlah > 0 ? 'auto' : 'none'} style={{ position: 'absolute', left: 12, right: 12, bottom: 12, transform: [{ translateY: geser }] }}>
      <Tekan
        testID="cart-bar"
        role="button"
        accessibilityLabel={`Keranjang, ${tampilTotalItem(qty)} barang, total ${formatCurrency(total)}`}
        onPress={onPress}
        className="flex-row items-center rounded-2xl bg-primary-600 dark:bg-primary-200"
        style={{ gap: 12, paddingHorizontal: 16, paddingVertical: 12, boxShadow: '0px 8px 24px rgba(5, 150, 105, 0.35)' }}
        redupTekan={0.9}
      >
        {/* Emerald 700 in both schemes (the dark scheme reverses the steps): white text stays readable on it. The
            count sits beside the icon, raised, so a long count ("12,5") does not cover the cart. */}
        <View style={{ flexDirection: 'row', alignItems: 'flex-start' }}>
          <IkonKeranjang size={24} color="#FFFFFF" />
          <View testID="cart-bar-jumlah" className="rounded-full bg-white" style={{ marginLeft: 2, marginTop: -7, minWidth: 20, height: 20, paddingHorizontal: 5, alignItems: 'center', justifyContent: 'center' }}>
            <Txt v="lencana" className="text-primary-600 dark:text-primary-200" style={{ fontSize: 11 }}>
              {tampilTotalItem(qty)}
            </Txt>
          </View>
        </View>
        <Txt v="tombol" className="text-white" style={{ flex: 1 }}>
          Keranjang
        </Txt>
        <Uang nilai={total} v="uangTotal" className="text-white" />
      </Tekan>
    </Animated.View>
  );
}

// Kept out of the search field's renders: the panel follows the cart store on its own, and redrawing every
// cart line on each typed key (a wedge scanner types a dozen a scan) delays the key after it.
const PanelKeranjang = memo(function PanelKeranjang({ pajakToko, layananMejaMode }: { pajakToko: number | null; layananMejaMode: string | null }) {
  const router = useRouter();
  const hak = useHakJual();
  const jumlah = useCartStore((s) => s.items.length);
  const total = useCartStore((s) => s.totals().grandTotal);
  const rows = useCartSummaryRows();
  // The same element while the store's settings stay: the panel's body is not rendered again for a scan.
  const isi = useMemo(() => <CartPane pajakToko={pajakToko} layananMejaMode={layananMejaMode} />, [pajakToko, layananMejaMode]);
  return (
    <CartShell
      bentuk="panel"
      isiSiap
      testID="panel-keranjang"
      title="Keranjang"
      icon={IkonKeranjang}
      itemCount={jumlah}
      kosong={{ icon: IkonKeranjangDuo, title: 'Keranjang kosong' }}
      hintKosong="Ketuk produk di kiri untuk mulai menambahkan."
      summaryRows={rows}
      total={total}
      action={{
        testID: 'lanjut-bayar',
        label: hak.checkout ? 'Lanjut ke Pembayaran' : 'Tidak Berwenang',
        disabled: !hak.checkout,
        onPress: () => router.push('/(app)/payment'),
      }}
    >
      {isi}
    </CartShell>
  );
});

// A tile follows the cart on its own: a scan then redraws the one tile whose stock changed, not the grid.
// An empty cell (the last row of an answer not filled) keeps the last product it showed, not drawn and out of
// the screen map, so the next answer updates the tile instead of building it again.
const UbinProduk = memo(function UbinProduk({
  produk,
  sel,
  luas,
  stokMinus,
  tolakRugi,
  diam,
  onPress,
}: {
  produk: BarisProduk | null;
  sel: number;
  luas: boolean;
  stokMinus: boolean;
  tolakRugi: boolean;
  /** The whole grid kept under the empty state. */
  diam: boolean;
  onPress: (p: BarisProduk, n?: number) => void;
}) {
  const terakhir = useRef(produk);
  if (produk) terakhir.current = produk;
  const p = terakhir.current;
  const kode = p?.kode ?? '';
  const terpakai = useCartStore((s) => (kode ? (terpakaiKeranjang(s.items).get(kode) ?? 0) : 0));
  if (!p) return null;
  return (
    <ProductCard
      produk={p}
      lebar={sel}
      luas={luas}
      terpakai={terpakai}
      habis={!stokMinus && p.sisa - terpakai <= 0}
      rugi={tolakRugi && barangRugi(p)}
      diam={diam}
      kosong={!produk}
      onPress={onPress}
    />
  );
});

type PropsDaftar = {
  daftarRef: React.RefObject<FlashListRef<Array<BarisProduk | null>> | null>;
  baris: Array<Array<BarisProduk | null>>;
  sel: number;
  luas: boolean;
  /** The list's height (0 while not measured yet). */
  tinggi: number;
  stokMinus: boolean;
  tolakRugi: boolean;
  paddingBawah: number;
  onPress: (p: BarisProduk, n?: number) => void;
  onAkhir: () => void;
  onSegarkan: () => void;
  /** Kept under the empty state of an answer with no rows: not drawn, not scrolled, out of the map. */
  diam: boolean;
};

type PropsBaris = {
  item: Array<BarisProduk | null>;
  sel: number;
  luas: boolean;
  stokMinus: boolean;
  tolakRugi: boolean;
  onPress: (p: BarisProduk, n?: number) => void;
  /** Below the view in the first frame of another answer: it keeps what it shows until that frame is painted. */
  tunda: boolean;
  diam: boolean;
};

// Row boxes by their part: the same objects for every row and every render.
const GAYA_BARIS = { flexDirection: 'row', gap: JARAK_KOLOM, paddingHorizontal: PADDING_DAFTAR, marginBottom: JARAK_BARIS } as const;
const GAYA_SEL_LENTUR = { flex: 1 } as const;
const GAYA_DAFTAR = { flex: 1, minHeight: 0 } as const;
const GAYA_DAFTAR_DIAM = { flex: 1, minHeight: 0, opacity: 0 } as const;

const BarisUbin = memo(
  function BarisUbin({ item, sel, luas, stokMinus, tolakRugi, diam, onPress }: PropsBaris) {
    return (
      <View style={GAYA_BARIS}>
        {item.map((p, i) => (
          // Keyed by column: a new page updates the tiles in place instead of unmounting and building them again.
          <UbinProduk key={i} produk={p} sel={sel} luas={luas} stokMinus={stokMinus} tolakRugi={tolakRugi} diam={diam} onPress={onPress} />
        ))}
        {/* Cells not measured yet share the row: an empty one still takes its share. */}
        {!sel ? item.map((p, i) => (p ? null : <View key={`s${i}`} style={GAYA_SEL_LENTUR} />)) : null}
      </View>
    );
  },
  // A row held for the frame keeps its tiles; once it is let go it takes the row it was given.
  (a, b) =>
    b.tunda ||
    (a.tunda === b.tunda && a.diam === b.diam && a.item === b.item && a.sel === b.sel && a.luas === b.luas && a.stokMinus === b.stokMinus && a.tolakRugi === b.tolakRugi && a.onPress === b.onPress),
);

const PADDING_ATAS_DAFTAR = 4;

// Kept out of the search field's renders: a key typed in the field (a wedge scanner types a dozen a scan)
// would otherwise re-render the list, which measures itself on every render.
const DaftarProduk = memo(function DaftarProduk({ daftarRef, baris, sel, luas, tinggi, stokMinus, tolakRugi, paddingBawah, onPress, onAkhir, onSegarkan, diam }: PropsDaftar) {
  const w = useColors();
  // A new answer starts at the top of the list. Its first frame builds the rows in view; the rows the list keeps
  // drawn below them show their old tiles for that frame and take the new ones once it is painted (they were 8
  // of the 20 tiles an answer rebuilt at 1280 x 860). Keyed by the first product, so a page appended below, or
  // the rest of the same answer, holds nothing back.
  const dilukis = useSudahDilukis(baris[0]?.[0] ?? null);
  const tampak = tinggi > 0 ? Math.ceil((tinggi - PADDING_ATAS_DAFTAR) / ((luas ? TINGGI_UBIN_LEBAR : TINGGI_UBIN) + JARAK_BARIS)) : Infinity;
  const renderBaris = useCallback(
    ({ item, index }: { item: Array<BarisProduk | null>; index: number }) => (
      <BarisUbin item={item} sel={sel} luas={luas} stokMinus={stokMinus} tolakRugi={tolakRugi} diam={diam} onPress={onPress} tunda={!dilukis && index >= tampak} />
    ),
    [sel, luas, stokMinus, tolakRugi, diam, onPress, dilukis, tampak],
  );
  const ekstra = useMemo(() => ({ sel, luas, stokMinus, tolakRugi, diam, dilukis }), [sel, luas, stokMinus, tolakRugi, diam, dilukis]);
  const gayaIsi = useMemo(() => ({ paddingTop: PADDING_ATAS_DAFTAR, paddingBottom: paddingBawah }), [paddingBawah]);
  return (
    // Kept out of the pointer's reach by the cover laid over it, not by `pointer-events`: every box inside
    // inherits that, so each change worked out the whole grid's style again: in WebKitGTK an answer going into
    // the empty state took 8-15 ms of forced layout, its answer to the empty state drawn 21 ms (median), now 12.
    <View style={diam ? GAYA_DAFTAR_DIAM : GAYA_DAFTAR} aria-hidden={diam || undefined}>
      <FlashList
        ref={daftarRef}
        data={baris}
        maintainVisibleContentPosition={{ disabled: true }}
        renderItem={renderBaris}
        keyExtractor={kunciBaris}
        extraData={ekstra}
        // Rows are drawn 250 px past the view (FlashList's reach on phones; its web default is 500): a search's
        // answer then builds the tiles in view and a row or two more, not 500 px of tiles no one sees yet.
        drawDistance={JANGKAUAN_GAMBAR}
        contentContainerStyle={gayaIsi}
        onEndReachedThreshold={0.5}
        onEndReached={onAkhir}
        refreshControl={<RefreshControl refreshing={false} onRefresh={onSegarkan} colors={[w.brand]} tintColor={w.brand} />}
        keyboardShouldPersistTaps="handled"
      />
    </View>
  );
});

const kunciBaris = (r: Array<BarisProduk | null>, i: number) => (r[0] ? r[0].kode : `b${i}`);

const pilihProduk = (k: KeadaanHasil<BarisProduk>) => k.produk;
const pilihMemuat = (k: KeadaanHasil<BarisProduk>) => k.memuat;
// Only whether there is a query: the empty state words that alone, so the next word typed over an empty
// answer renders nothing until its own answer.
const pilihAdaQuery = (k: KeadaanHasil<BarisProduk>) => k.query !== '';
const GAYA_GRID = { flex: 1, minHeight: 0 } as const;
// Over the whole grid: a list kept under the empty state is covered, so no pointer reaches its tiles.
const GAYA_TIMPA = { position: 'absolute', top: 0, left: 0, right: 0, bottom: 0 } as const;

type PropsGrid = Omit<PropsDaftar, 'baris' | 'sel' | 'tinggi' | 'diam'> & {
  hasil: HasilCari<BarisProduk>;
  /** The list's measured height, for the screen's searches (0 while not measured yet). */
  tinggiRef: React.RefObject<number>;
  kolom: number;
  kategori: string;
  bisaTambah: boolean;
  onReset: () => void;
  onTambah: () => void;
};

// The grid follows the search's answer on its own: an answer renders this and the tiles it changes, not the
// screen around it. Once it has shown rows the list stays mounted: an answer with none keeps the rows before
// it under the empty state (not drawn, out of the map and of the tests' reach), so the answer after it fills
// the tiles it kept instead of mounting the list and every tile again.
const GridKasir = memo(function GridKasir({ hasil, kolom, kategori, bisaTambah, onReset, onTambah, tinggiRef, ...daftar }: PropsGrid) {
  const produk = useHasilCari(hasil, pilihProduk);
  const memuat = useHasilCari(hasil, pilihMemuat);
  const adaQuery = useHasilCari(hasil, pilihAdaQuery);
  const [lebar, setLebar] = useState(0);
  const [tinggi, setTinggi] = useState(0);
  const baris = useMemo(() => barisGrid(produk, kolom), [produk, kolom]);
  const terakhir = useRef(baris);
  if (baris.length) terakhir.current = baris;
  const diam = !baris.length;
  const sel = lebarSel(lebar, kolom);
  const onLayout = useCallback((e: LayoutChangeEvent) => {
    setLebar(e.nativeEvent.layout.width);
    setTinggi(e.nativeEvent.layout.height);
    tinggiRef.current = e.nativeEvent.layout.height;
  }, [tinggiRef]);
  const kosong = !memuat && produk.length === 0;
  const skeleton =
    memuat && produk.length === 0 ? (
      <View style={{ padding: PADDING_DAFTAR }}>
        <ProductGridSkeleton count={kolom * 2} columns={kolom} />
      </View>
    ) : null;
  const kosongan = kosong ? (
    <EmptyState
      icon={IkonTasDuo}
      title="Belum ada barang"
      description="Tambahkan barang beserta stok awalnya supaya bisa dijual di sini."
      menyaring={adaQuery || kategori !== 'all'}
      titleMenyaring="Produk tidak ditemukan"
      descriptionMenyaring="Coba kata kunci lain"
      resetLabel="Hapus pencarian"
      onReset={onReset}
      action={bisaTambah ? { label: 'Tambah Barang', onPress: onTambah } : undefined}
      footer={
        <Txt v="redup" style={{ textAlign: 'center', marginTop: 12, maxWidth: 360 }}>
          Barang sudah diisi dari web? Ketuk "Perbarui Data dari Server" di Pengaturan.
        </Txt>
      }
    />
  ) : null;
  return (
    <View style={GAYA_GRID} onLayout={onLayout}>
      {terakhir.current.length ? (
        <>
          <DaftarProduk {...daftar} baris={terakhir.current} sel={sel} tinggi={tinggi} diam={diam} />
          {skeleton || kosongan ? <View style={GAYA_TIMPA}>{skeleton ?? kosongan}</View> : null}
        </>
      ) : (
        (skeleton ?? kosongan)
      )}
    </View>
  );
});

/**
 * The search field's text, kept outside the screen's state and outside React: a typed key (a wedge scanner
 * types a dozen a scan) renders nothing, and the screen hears of the text only as the search it asks for.
 */
export function buatTeksCari(awal = '') {
  let nilai = awal;
  const pendengar = new Set<() => void>();
  return {
    baca: () => nilai,
    atur: (t: string) => {
      if (t === nilai) return;
      nilai = t;
      for (const f of pendengar) f();
    },
    ikuti: (f: () => void) => {
      pendengar.add(f);
      return () => {
        pendengar.delete(f);
      };
    },
  };
}
type TeksCari = ReturnType<typeof buatTeksCari>;

const KolomCari = memo(function KolomCari({
  teksCari,
  inputRef,
  onKeyPress,
}: {
  teksCari: TeksCari;
  inputRef: React.RefObject<TextInput | null>;
  onKeyPress: (e: NativeSyntheticEvent<TextInputKeyPressEventData>) => void;
}) {
  return (
    <SearchBar
      testID="cari-kasir"
      inputRef={inputRef}
      sumber={teksCari}
      placeholder="Cari barang atau scan barcode…"
      padded={false}
      onKeyPress={onKeyPress}
    />
  );
});

/** Selects the field's text on the next frame (the field already holds it). */
function pilihTeksCari(el: TextInput | null, panjang: number) {
  const pilih = () => {
    const input = el as unknown as HTMLInputElement | null;
    if (!input || typeof input.setSelectionRange !== 'function') return;
    input.focus();
    input.setSelectionRange(0, panjang);
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(pilih);
  else setTimeout(pilih, 0);
}

/** The screen map's count of cart lines, outside the screen's own renders. */
function PetaKeranjang() {
  useKeadaanPeta('keranjang', useCartStore((s) => s.items.length));
  return null;
}

export function LayarKasir() {
  const w = useColors();
  const fokus = useLayarFokus();
  // Asked of the navigator itself: a screen left behind is frozen and renders no more, so no render of its own
  // would tell it that it lost the focus.
  const navigasi = useNavigation();
  const router = useRouter();
  const toast = useToast();
  const hak = useHakJual();
  const layout = useLayout();
  const params = useLocalSearchParams<{ cari?: string; t?: string }>();
  const namaToko = useAuthStore((s) => s.storeName);
  const profil = useReceiptStore();
  const versi = useSyncStore((s) => s.catalogVersion);
  const t = useTambahBarang();

  const [teksCari] = useState(() => buatTeksCari());
  // The query of the text, set once the text has rested for the search's wait.
  const [hasil] = useState(() => buatHasilCari<BarisProduk>());
  const [kategori, setKategori] = useState('all');
  const [daftarKategori, setDaftarKategori] = useState<string[]>([]);
  // Whether the page of rows shown was full (more may follow it): read only at the list's end.
  const adaLagi = useRef(false);
  const [pilihKategori, setPilihKategori] = useState(false);
  const [pindai, setPindai] = useState(false);
  const [umpan, setUmpan] = useState<UmpanPindai | null>(null);
  const [stokMinus, setStokMinus] = useState(false);
  const [tolakRugi, setTolakRugi] = useState(true);
  const cariRef = useRef<TextInput>(null);
  const halaman = useRef(0);
  const permintaan = useRef(0);
  const daftar = useRef<FlashListRef<Array<BarisProduk | null>>>(null);
  // The grid's height and shape as a search reads them (its first read is what the grid draws).
  const tinggiGrid = useRef(0);

  const kolom = layout.productColumns;
  const luas = layout.isWide;
  const bentukGrid = useRef({ kolom, luas });
  bentukGrid.current = { kolom, luas };
  const adaSheet = Boolean(t.satuanUntuk || t.opsiUntuk || pilihKategori || pindai);

  useEffect(() => {
    void useOpsiStore.getState().muat();
    // Scans answer from the page's copy of the catalogue once it is read (and after every change, read again).
    siapkanIndeksPindai();
  }, []);

  // The policy, the categories and (after the first) the products are read again whenever the screen is shown.
  const pernahFokus = useRef(false);
  useEffect(() => {
    // A hidden screen keeps no focus: keys typed on the next screen would land in this search field
    // (and Enter would add a product to the cart out of sight).
    if (!fokus) {
      cariRef.current?.blur();
      return;
    }
    void t.muatKebijakan().then(() => {
      setStokMinus(t.kebijakan.current.stokMinus === 'IZINKAN');
      setTolakRugi(t.kebijakan.current.hargaBawahModal === 'TOLAK');
    });
    getCategories()
      .then(setDaftarKategori)
      .catch(() => {});
    if (pernahFokus.current) cari(0);
    pernahFokus.current = true;
    setTimeout(() => cariRef.current?.focus(), 0);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fokus]);

  // Loading, for the end-of-list guard; the screen itself shows it only while it has no rows at all (a
  // new search keeps the old rows in view until its own arrive, so it needs no render of its own).
  const memuatRef = useRef(true);
  // The query and category of the search on the screen (or on its way): set when a search starts, a step
  // ahead of the screen's state, so the text's wait can send its search without a render first.
  const cariAktif = useRef({ query: '', kategori: 'all' });
  // Whether the grid holds the first page of that very search, read in full: the field coming back to the
  // text that is already shown (emptied after every scan) then needs no search.
  const cariUtuh = useRef(false);
  // The grid has shown an answer (rows or its empty state).
  const dijawab = useRef(false);
  const cari = useCallback(
    (hal: number) => {
      const { query, kategori } = cariAktif.current;
      const n = ++permintaan.current;
      const berlaku = () => n === permintaan.current;
      const gagal = () => {
        if (berlaku()) toast.show('Gagal memuat produk dari database lokal', 'error');
      };
      const selesai = () => {
        if (!berlaku()) return;
        memuatRef.current = false;
        hasil.atur({ memuat: false });
      };
      if (hal > 0) {
        searchProducts(query, kategori, UKURAN_HALAMAN, hal * UKURAN_HALAMAN)
          .then((rows) => {
            if (!berlaku()) return;
            halaman.current = hal;
            adaLagi.current = rows.length === UKURAN_HALAMAN;
            hasil.aturProduk((lama) => {
              const ada = new Set(lama.map((p) => p.kode));
              return [...lama, ...rows.filter((p) => !ada.has(p.kode))];
            });
          })
          .catch(gagal)
          .finally(selesai);
        return;
      }
      memuatRef.current = true;
      cariUtuh.current = false;
      // The skeleton stands in only until the grid's first answer. After an answer with no rows the empty state
      // stays until the next answer replaces it, as rows do: mounting the skeleton (and its pulse) for the few
      // ms of a search held the main thread just as the answer came, and flashed it between two answers.
      if (!hasil.baca().produk.length && !dijawab.current) hasil.atur({ memuat: true });
      // The first screenful of the page is read and drawn first; the rest of the page (same query, same
      // order) is read after that paint. The page's rows arrive in one setting either way. The screenful is
      // the rows the grid draws at the top of an answer (20 products at 1280 x 860, not 96): the worker reads
      // them, and the page takes them up, before the answer can render.
      const g = bentukGrid.current;
      const nAwal = Math.min(UKURAN_HALAMAN, bacaAwalCari(tinggiGrid.current, (g.luas ? TINGGI_UBIN_LEBAR : TINGGI_UBIN) + JARAK_BARIS, JANGKAUAN_GAMBAR, g.kolom));
      searchProducts(query, kategori, nAwal, 0)
        .then(async (awal) => {
          if (!berlaku()) return;
          dijawab.current = true;
          // New results start at their top: the list would otherwise keep the old offset (or anchor on
          // an old row) and show the cashier the middle of what was just searched.
          daftar.current?.scrollToOffset({ offset: 0, animated: false });
          // The old page beginning with these very rows (the empty search after each scan) stays as it is
          // until the rest is known, so no tile redraws.
          hasil.aturProduk((lama) => {
            const b = samakanBaris(lama, awal);
            return b.length && b.every((p, i) => p === lama[i]) ? lama : b;
          });
          let rows = awal;
          if (awal.length === nAwal) {
            await setelahGambar();
            rows = [...awal];
            for (let dari = nAwal; dari < UKURAN_HALAMAN; dari += BACA_IRISAN) {
              // A screen left meanwhile (the payment screen opened) reads no more: it searches again when shown,
              // and its reads would only hold the worker while the next screen writes.
              if (!berlaku() || !navigasi.isFocused()) return;
              const n = Math.min(BACA_IRISAN, UKURAN_HALAMAN - dari);
              const irisan = await searchProducts(query, kategori, n, dari);
              if (!berlaku()) return;
              rows.push(...irisan);
              if (irisan.length < n) break;
            }
          }
          halaman.current = 0;
          cariUtuh.current = true;
          adaLagi.current = rows.length === UKURAN_HALAMAN;
          hasil.aturProduk((lama) => samakanBaris(lama, rows));
        })
        .catch(gagal)
        .finally(selesai);
    },
    [toast, hasil, navigasi],
  );

  // A new search 300 ms after the last change of the text's query or of the category. The text's wait runs
  // outside the screen's renders and sends its search itself when it is over, so the database works while
  // the screen renders the new query, not after.
  useEffect(() => {
    let h: ReturnType<typeof setTimeout> | undefined;
    let terakhir = uraiEntriKasir(teksCari.baca()).query;
    const lepas = teksCari.ikuti(() => {
      const q = uraiEntriKasir(teksCari.baca()).query;
      if (q === terakhir) return;
      terakhir = q;
      clearTimeout(h);
      h = setTimeout(() => {
        // Back at the search on the screen (a scan's code typed and taken out again): the catalogue changes
        // only by a pull, which searches again itself, so reading the same 1,500 rows again would only hold
        // the worker while the next scan waits for its look-up.
        if (q !== cariAktif.current.query || !cariUtuh.current) {
          cariAktif.current = { query: q, kategori: cariAktif.current.kategori };
          keadaanAkhir.current.cari(0);
        }
        // The screen's render of the new query (its empty-state wording) gives way to the search's answer: the
        // answer's rows are what the cashier waits for.
        startTransition(() => hasil.atur({ query: q }));
      }, TUNDA_CARI_MS);
    });
    return () => {
      clearTimeout(h);
      lepas();
    };
  }, [teksCari, hasil]);
  const kategoriLalu = useRef<string | null>(null);
  // A category chosen: its search after the same wait, with the query the grid answers (the text's wait sends
  // the searches of the text itself).
  useEffect(() => {
    const tunggu = kategoriLalu.current !== kategori;
    kategoriLalu.current = kategori;
    if (!tunggu) return;
    const h = setTimeout(() => {
      cariAktif.current = { query: hasil.baca().query, kategori };
      cari(0);
    }, TUNDA_CARI_MS);
    return () => clearTimeout(h);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [kategori]);

  useEffect(() => {
    if (versi <= 0) return;
    cari(0);
    getCategories()
      .then(setDaftarKategori)
      .catch(() => {});
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [versi]);

  useEffect(() => {
    if (typeof params.cari === 'string') teksCari.atur(params.cari);
  }, [params.cari, params.t]);

  const ketukProduk = useCallback(
    async (p: BarisProduk, n?: number) => {
      const hasil = await t.tambah(p);
      if (hasil === 'dasar' && n && n > 1) t.naikkan(p, n);
    },
    [t.tambah, t.naikkan],
  );

  /**
   * Quick entry: the exact barcode or code, else the first of the search with stock, else the first. Answers how
   * the attempt ended ('kosong' for a text with no query).
   */
  const entriCepatHasil = async (masukan: string): Promise<HasilTambah | 'kosong'> => {
    const { qty, query: q } = uraiEntriKasir(masukan);
    if (!q) return 'kosong';
    let p: BarisProduk | null = null;
    let satuan: SatuanProduk[] | undefined;
    try {
      const pindai = await findProductByScanWithUnits(q);
      p = pindai?.produk ?? null;
      satuan = pindai?.satuan;
      if (!p) {
        const hasil = await searchProducts(q, kategori, 20, 0);
        p = hasil.find((x) => x.sisa > 0) ?? hasil[0] ?? null;
      }
    } catch {
      p = null;
    }
    if (!p) {
      toast.show(pesanTidakDitemukan(q), 'error');
      return 'ditolak';
    }
    const hasil = await t.tambah(p, undefined, { satuan });
    if (hasil === 'dasar') t.naikkan(p, qty);
    return hasil;
  };
  const entriCepat = useCallback(
    async (masukan: string): Promise<boolean> => {
      const h = await entriCepatHasil(masukan);
      return h !== 'ditolak' && h !== 'kosong';
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [kategori, t, toast],
  );
  const entriRef = useRef(entriCepatHasil);
  entriRef.current = entriCepatHasil;

  // Scans that arrived while a sheet was open, run in order once it is closed; one that opens a sheet again
  // leaves the rest waiting for that one.
  const tertahan = useRef<string[]>([]);
  /** When the last entry left the search field. */
  const entriTerakhir = useRef(-Infinity);
  const adaSheetRef = useRef(adaSheet);
  adaSheetRef.current = adaSheet;
  const tahanPindai = useCallback(
    (ekor: string, dariIsian?: boolean) => {
      // Right after an entry opened the sheet, the search field holds what of the burst came before the sheet took
      // the focus (the field empties as each entry leaves it); text there from before is the cashier's own.
      const kepala = !dariIsian && performance.now() - entriTerakhir.current < JEDA_TAHAN_MS ? teksCari.baca() : '';
      if (kepala) teksCari.atur('');
      tertahan.current.push(kepala + ekor);
    },
    [teksCari],
  );
  const menjalankanTertahan = useRef(false);
  useEffect(() => {
    if (adaSheet || !fokus || menjalankanTertahan.current || !tertahan.current.length) return;
    menjalankanTertahan.current = true;
    void (async () => {
      try {
        while (tertahan.current.length && !adaSheetRef.current) {
          const kode = tertahan.current.shift()!;
          const h = await entriRef.current(kode);
          if (h === 'pilih-satuan' || h === 'pilih-opsi') break;
        }
      } finally {
        menjalankanTertahan.current = false;
      }
    })();
  }, [adaSheet, fokus]);

  const kirimEntri = useCallback(
    async (fokusLagi: boolean) => {
      const teks = teksCari.baca();
      if (!uraiEntriKasir(teks).query) {
        if (fokusLagi) cariRef.current?.focus();
        return;
      }
      // The field empties as the entry leaves it: a wedge's next scan, arriving while this one is looked up,
      // starts on an empty field instead of being appended to this code.
      teksCari.atur('');
      entriTerakhir.current = performance.now();
      const ok = await entriCepat(teks);
      // A refused entry comes back selected, so the next keys replace it; unless new keys came meanwhile.
      if (!ok && !teksCari.baca()) {
        teksCari.atur(teks);
        pilihTeksCari(cariRef.current, teks.length);
      }
      if (fokusLagi) cariRef.current?.focus();
    },
    [entriCepat, teksCari],
  );

  const hapusTerakhir = useCallback(() => {
    const s = useCartStore.getState();
    const l = s.items[s.items.length - 1];
    if (!l) return;
    s.removeItem(l);
    toast.show(pesanDihapus(l.nama), 'info');
  }, [toast]);

  const kirimRef = useRef(kirimEntri);
  kirimRef.current = kirimEntri;
  const tekanKunci = useCallback(
    (e: NativeSyntheticEvent<TextInputKeyPressEventData>) => {
      const k = e.nativeEvent.key;
      if (k === 'Enter') {
        (e as unknown as Event).preventDefault();
        void kirimRef.current(false);
      } else if (k === 'Tab' && teksCari.baca().trim() && !(e.nativeEvent as unknown as { shiftKey?: boolean }).shiftKey) {
        (e as unknown as Event).preventDefault();
        void kirimRef.current(true);
      }
    },
    [teksCari],
  );

  const keBayar = useCallback(() => {
    if (useCartStore.getState().items.length && hak.checkout) router.push('/(app)/payment');
  }, [hak.checkout, router]);

  useTombolKasir(
    fokus,
    (a: AksiTombol) => {
      if (a === 'cari') cariRef.current?.focus();
      else if (a === 'bayar') keBayar();
      else hapusTerakhir();
    },
    (kode) => {
      void entriCepat(kode).then((ok) => {
        // A scan that went in leaves no filter behind, whatever the field held.
        if (ok) teksCari.atur('');
      });
    },
    adaSheet,
    tahanPindai,
  );

  // ---- camera scanning ----
  const dariKamera = useCallback(
    async (kode: string) => {
      let p: BarisProduk | null = null;
      let satuan: SatuanProduk[] | undefined;
      try {
        const pindai = await findProductByScanWithUnits(kode);
        p = pindai?.produk ?? null;
        satuan = pindai?.satuan;
      } catch {
        p = null;
      }
      const tolak = tolakPindai(kode, p, stokTerpakai(useCartStore.getState().items), t.stokMinusBoleh());
      if (tolak) {
        setUmpan(tolak);
        return;
      }
      const hasil = await t.tambah(p!, undefined, { lewatiStok: true, satuan });
      if (hasil === 'pilih-satuan' || hasil === 'pilih-opsi') setPindai(false);
      else if (hasil === 'dasar') setUmpan({ nada: 'ok', pesan: `Ditambahkan: ${p!.nama || p!.kode}` });
    },
    [t],
  );

  // ---- voice, screen map ----
  useAksiSuara('kasir', [
    { kunci: 'buka-keranjang', label: 'Buka keranjang', frasa: ['buka keranjang', 'lihat keranjang', 'keranjang'], jalankan: () => router.push('/(app)/cart') },
    {
      kunci: 'kosongkan',
      label: 'Kosongkan keranjang',
      frasa: ['kosongkan keranjang', 'hapus semua', 'batalkan transaksi'],
      merusak: true,
      butuh: 'keranjang',
      jalankan: () => useCartStore.getState().clearCart(),
    },
  ]);

  const keadaanAkhir = useRef({ cari });
  keadaanAkhir.current = { cari };
  const onAkhir = useCallback(() => {
    if (adaLagi.current && !memuatRef.current) keadaanAkhir.current.cari(halaman.current + 1);
  }, []);
  const onSegarkan = useCallback(() => keadaanAkhir.current.cari(0), []);
  const onReset = useCallback(() => {
    teksCari.atur('');
    setKategori('all');
  }, [teksCari]);
  const onTambah = useCallback(() => router.push('/(app)/product-form' as never), [router]);

  const grid = (
    <GridKasir
      hasil={hasil}
      kolom={kolom}
      kategori={kategori}
      bisaTambah={hak.levelBarang >= 2}
      onReset={onReset}
      onTambah={onTambah}
      daftarRef={daftar}
      tinggiRef={tinggiGrid}
      luas={luas}
      stokMinus={stokMinus}
      tolakRugi={tolakRugi}
      paddingBawah={layout.hasCartPanel ? 16 : 96}
      onPress={ketukProduk}
      onAkhir={onAkhir}
      onSegarkan={onSegarkan}
    />
  );

  return (
    <Screen
      testID="layar-kasir"
      scroll={false}
      bottomInset={false}
      header={{
        title: 'Kasir',
        subtitle: namaToko ?? undefined,
        right: <HeaderAction icon={IkonPindai} label="Pindai barcode barang" teks="Pindai" onPress={() => { setUmpan(null); setPindai(true); }} testID="buka-pemindai" />,
      }}
    >
      <View style={{ flex: 1, flexDirection: 'row', minHeight: 0 }}>
        <View style={{ flex: 1, minWidth: 0 }}>
          <View style={{ paddingHorizontal: 12, paddingTop: 12, paddingBottom: 6, gap: 6 }}>
            <View style={{ flexDirection: 'row', gap: 8, alignItems: 'center' }}>
              <View style={{ flex: 1 }}>
                <KolomCari teksCari={teksCari} inputRef={cariRef} onKeyPress={tekanKunci} />
              </View>
              <CategoryFilterButton kategori={kategori} onPress={() => setPilihKategori(true)} />
            </View>
            {/* A phone's narrow row would wrap the keys' line onto two; below 600 px it is left out. */}
            {layout.isCompact ? null : (
              <Txt testID="hint-kasir" v="mungil" numberOfLines={2}>
                {HINT_KASIR}
              </Txt>
            )}
          </View>
          {grid}
        </View>
        {layout.hasCartPanel ? (
          <View style={{ width: 380 }}>
            <PanelKeranjang pajakToko={profil.pajakPersen} layananMejaMode={profil.layananMejaMode} />
          </View>
        ) : null}
      </View>
      {!layout.hasCartPanel ? <CartBar onPress={() => router.push('/(app)/cart')} /> : null}

      <CategoryPicker
        visible={pilihKategori}
        kategori={kategori}
        daftar={daftarKategori}
        onClose={() => setPilihKategori(false)}
        onPilih={(k) => {
          setKategori(k);
          setPilihKategori(false);
        }}
      />
      <SatuanSheet
        produk={t.satuanUntuk?.produk ?? null}
        satuan={t.satuanUntuk?.satuan ?? []}
        stokMinusBoleh={stokMinus}
        onClose={t.tutupSatuan}
        onPilih={(u) => {
          const p = t.satuanUntuk?.produk;
          t.tutupSatuan();
          if (!p) return;
          if (u) t.tambahSatuan(p, u);
          else t.tambahDasar(p);
        }}
      />
      <OpsiSheet
        produk={t.opsiUntuk?.produk ?? null}
        grup={t.opsiUntuk?.grup ?? []}
        onClose={t.tutupOpsi}
        onTambah={(pilihan) => {
          const p = t.opsiUntuk?.produk;
          t.tutupOpsi();
          if (p) t.tambahDasar(p, pilihan);
        }}
      />
      <PetaKeranjang />
      <BarcodeScanner visible={pindai} onClose={() => setPindai(false)} onKode={(k) => void dariKamera(k)} umpan={umpan} />
    </Screen>
  );
}
