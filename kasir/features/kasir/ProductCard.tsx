// A product tile of the cashier grid.
import { createContext, memo, useCallback, useContext, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Image, StyleSheet, View } from 'react-native';
import { teksUang, Txt, TxtSusut } from '@/components/kit';
import { ISI_BAHAYA, ISI_BRAND } from '@/components/ui/Button';
import { useElemenPeta } from '@/components/peta/kait';
import { useColors } from '@/components/theme';
import { getProductImageSource, initialsFromName } from '@/lib/format';
import { tampilStok, tampilTotalItem } from '@/lib/qty';
import type { BarisProduk } from '@/lib/db';
import { Tekan } from './Tekan';

/** Pressed state for custom tiles. */
export function useTekan() {
  const [ditekan, setDitekan] = useState(false);
  return { ditekan, onPressIn: () => setDitekan(true), onPressOut: () => setDitekan(false) };
}

export const TINGGI_UBIN = 216;
export const TINGGI_UBIN_LEBAR = 252;

export const ProductCard = memo(function ProductCard({
  produk,
  lebar,
  luas,
  terpakai,
  habis,
  rugi,
  diam = false,
  kosong = false,
  onPress,
}: {
  produk: BarisProduk;
  /** The cell's width (0 while not measured yet). */
  lebar: number;
  /** A wide layout: taller tiles, and the large text style when the cell is at least 210 wide. */
  luas: boolean;
  /** Stored quantity of this product already in the cart. */
  terpakai: number;
  /** Disabled and dimmed: nothing left to sell and negative stock not allowed. */
  habis: boolean;
  /** Below cost while the policy refuses such sales. */
  rugi: boolean;
  /** Kept for the grid's next answer under a screen that covers it: out of the screen map and the tab order,
   * without its test ids. */
  diam?: boolean;
  /** Kept in an empty cell of the grid (past a short answer's end): not drawn, and out as `diam` is. */
  kosong?: boolean;
  onPress: (p: BarisProduk, qty?: number) => void;
}) {
  const w = useColors();
  // The failed picture is remembered by its address: the grid hands a tile to another product on a new page,
  // and that product's own picture gets its own try.
  const alamatGambar = `${produk.avatar ?? ''}|${produk.avatar_thumb_url ?? ''}`;
  const [gagalUntuk, setGagalUntuk] = useState<string | null>(null);
  const gambarGagal = gagalUntuk === alamatGambar;
  const gagalGambar = useCallback(() => setGagalUntuk(alamatGambar), [alamatGambar]);
  const nama = produk.nama || produk.kode;
  const luar = diam || kosong;
  const skala = Number(produk.skala_qty) || 1;
  const sisa = Math.max(0, produk.sisa - terpakai);
  const besar = luas && (lebar === 0 || lebar >= 210);
  // A product card is a "produk" of the screen map: a voice command adds it with the quantity said; putting it in
  // the cart saves nothing, so it runs without asking.
  useElemenPeta(luar ? null : { peran: 'produk', label: nama, aktif: !habis, kelas: 'aman' }, (v) => {
    const n = v ? Number(v) : NaN;
    onPress(produk, Number.isFinite(n) && n > 0 ? n : undefined);
  });
  // One press handler for the tile's life, reading the product of the last commit: a new one each render set the
  // pressable's press handling up again (an effect) for every tile of every answer.
  const kini = useRef({ produk, onPress });
  useLayoutEffect(() => {
    kini.current = { produk, onPress };
  });
  const tekan = useCallback(() => kini.current.onPress(kini.current.produk), []);
  return (
    <Tekan
      testID={luar ? undefined : `produk-${produk.kode}`}
      // Pressable's own tab stop (it leaves `focusable` aside): a kept tile is never reached by Tab.
      tabIndex={luar || habis ? -1 : 0}
      role="button"
      accessibilityLabel={`${nama}, ${habis ? 'habis' : `stok ${tampilStok(sisa, skala)}`}${terpakai > 0 ? `, ${tampilTotalItem(terpakai / skala)} di keranjang` : ''}`}
      aria-disabled={habis}
      disabled={habis}
      onPress={tekan}
      className="rounded-2xl border border-outline-200 bg-background-0"
      // The cell's width is the tile's own (no box around it); an unmeasured cell shares the row. A tile of a
      // known size is laid out on its own (`contain`): a new answer's text lays out its tiles, not the grid and
      // the screen around them. What every tile shares is compiled once (a class), the rest stays its own.
      style={[luas ? G.ubinLuas : G.ubin, { width: lebar || undefined, flex: lebar ? undefined : 1, borderRadius: 16, opacity: habis ? 0.45 : 1, display: kosong ? 'none' : 'flex', ...({ contain: lebar ? 'strict' : 'layout paint' } as object) }]}
      redupTekan={1}
      gayaTekan={{ transform: [{ scale: 0.97 }] }}
      gayaLayang={{ borderColor: w.brand }}
    >
      {/* The badge's test id is the only thing inside that follows `luar`: a tile without one is not rendered inside for it. */}
      <IsiUbin produk={produk} terpakai={terpakai} rugi={rugi} luas={luas} besar={besar} gambarGagal={gambarGagal} tandaUji={terpakai > 0 ? !luar : true} onGagalGambar={gagalGambar} />
    </Tekan>
  );
});

// What a tile shows, apart from its box: the same element while its product and counts stay, so the tile's
// box changing alone (hidden under the empty state, pressed, hovered) renders no text again. Another product
// renders the texts it changes and nothing around them: the boxes (`KerangkaUbin`) follow only the tile's
// shape, and each text reads its part of the tile from `KonteksUbin` and keeps its element while that part
// stays. React Native Web's View and Text were most of an answer's render, 6 boxes and 4 texts a tile.
const IsiUbin = memo(function IsiUbin({
  produk,
  terpakai,
  rugi,
  luas,
  besar,
  gambarGagal,
  tandaUji,
  onGagalGambar,
}: {
  produk: BarisProduk;
  terpakai: number;
  rugi: boolean;
  luas: boolean;
  besar: boolean;
  gambarGagal: boolean;
  /** The badge carries its test id. */
  tandaUji: boolean;
  onGagalGambar: () => void;
}) {
  const sumber = gambarGagal ? null : getProductImageSource(produk.avatar, produk.avatar_thumb_url);
  const nama = produk.nama || produk.kode;
  const skala = Number(produk.skala_qty) || 1;
  const sisa = Math.max(0, produk.sisa - terpakai);
  const isi: IsiTeksUbin = {
    nama,
    sumber,
    onGagalGambar,
    harga: produk.hargajual,
    stok: sisa > 0 ? tampilStok(sisa, skala) : 'Habis',
    adaStok: sisa > 0,
    lencana: terpakai > 0 ? tampilTotalItem(terpakai / skala) : '',
    idLencana: tandaUji ? `lencana-${produk.kode}` : undefined,
  };
  return (
    <KonteksUbin.Provider value={isi}>
      <KerangkaUbin luas={luas} besar={besar} gambar={!!sumber} lencana={terpakai > 0} rugi={rugi} />
    </KonteksUbin.Provider>
  );
});

type IsiTeksUbin = {
  nama: string;
  sumber: ReturnType<typeof getProductImageSource>;
  onGagalGambar: () => void;
  harga: number | string;
  stok: string;
  adaStok: boolean;
  /** The cart's quantity of the product ('' when none). */
  lencana: string;
  idLencana: string | undefined;
};
const KonteksUbin = createContext<IsiTeksUbin | null>(null);
const useIsiUbin = () => useContext(KonteksUbin) as IsiTeksUbin;

const KerangkaUbin = memo(function KerangkaUbin({ luas, besar, gambar, lencana, rugi }: { luas: boolean; besar: boolean; gambar: boolean; lencana: boolean; rugi: boolean }) {
  return (
    <>
      {/* Clipped only around a picture: a rounded clip is one more paint step of every tile for each frame. */}
      <View className="items-center justify-center bg-background-50" style={luas ? (gambar ? G.gambarLuasKlip : G.gambarLuas) : gambar ? G.gambarKlip : G.gambar}>
        {gambar ? <GambarUbin /> : <InisialUbin besar={besar} />}
        {lencana ? <LencanaUbin /> : null}
        {rugi ? RUGI : null}
      </View>
      {/* The name at the top, the two rows at the bottom (the first row's margin takes the space between). */}
      <View style={G.keterangan}>
        <NamaUbin besar={besar} />
        <View className="flex-row items-center justify-between" style={G.barisAtas}>
          {HARGA}
          <HargaUbin besar={besar} />
        </View>
        <View className="flex-row items-center justify-between" style={G.baris}>
          {STOK}
          <StokUbin />
        </View>
      </View>
    </>
  );
});

function GambarUbin() {
  const { sumber, onGagalGambar } = useIsiUbin();
  const auth = sumber?.headers?.Authorization;
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the same address and header is the same picture
  return useMemo(() => <Image source={sumber!} style={G.penuh} resizeMode="cover" onError={onGagalGambar} accessibilityIgnoresInvertColors />, [sumber?.uri, sumber?.cacheKey, auth, onGagalGambar]);
}

function InisialUbin({ besar }: { besar: boolean }) {
  const { nama } = useIsiUbin();
  const inisial = initialsFromName(nama);
  return useMemo(
    () => (
      <Txt v="judulBagian" className="text-primary-600" style={besar ? G.inisialBesar : G.inisial}>
        {inisial}
      </Txt>
    ),
    [inisial, besar],
  );
}

function LencanaUbin() {
  const { lencana, idLencana } = useIsiUbin();
  return useMemo(
    () => (
      <View testID={idLencana} className={`absolute rounded-full ${ISI_BRAND}`} style={G.lencana}>
        <Txt v="lencana" style={G.teksLencana}>
          {lencana}
        </Txt>
      </View>
    ),
    [lencana, idLencana],
  );
}

function NamaUbin({ besar }: { besar: boolean }) {
  const { nama } = useIsiUbin();
  return useMemo(
    () => (
      <Txt v={besar ? 'judulKartu' : 'badanTegas'} numberOfLines={2} style={besar ? undefined : G.nama}>
        {nama}
      </Txt>
    ),
    [nama, besar],
  );
}

function StokUbin() {
  const { stok, adaStok } = useIsiUbin();
  return useMemo(
    () => (
      <Txt v="kodeMungil" className={adaStok ? 'text-typography-600' : 'text-error-600'} numberOfLines={1}>
        {stok}
      </Txt>
    ),
    [stok, adaStok],
  );
}

// The price as `Uang` sets it (shrunk to fit its width): its text kept per amount, since the same products come
// back search after search, and formatting an amount is among the dearer parts of a tile's render.
const teksHarga = new Map<number | string, string>();
function HargaUbin({ besar }: { besar: boolean }) {
  const nilai = useIsiUbin().harga;
  let t = teksHarga.get(nilai);
  if (t === undefined) {
    if (teksHarga.size >= 5_000) teksHarga.clear();
    t = teksUang(nilai);
    teksHarga.set(nilai, t);
  }
  return useMemo(
    () => (
      <TxtSusut v={besar ? 'uangTegas' : 'uang'} className="text-primary-600" style={GAYA_HARGA} susut={0.6}>
        {t}
      </TxtSusut>
    ),
    [t, besar],
  );
}
const GAYA_HARGA = { flexShrink: 1 } as const;

// The same elements for every tile and render: what never changes in a tile is not rendered again.
const HARGA = <Txt v="mungil">Harga</Txt>;
const STOK = <Txt v="mungil">Stok</Txt>;

const G = StyleSheet.create({
  ubin: { height: TINGGI_UBIN, padding: 6, overflow: 'hidden' },
  ubinLuas: { height: TINGGI_UBIN_LEBAR, padding: 6, overflow: 'hidden' },
  gambar: { height: 120, borderRadius: 12, overflow: 'visible' },
  gambarKlip: { height: 120, borderRadius: 12, overflow: 'hidden' },
  gambarLuas: { height: 148, borderRadius: 12, overflow: 'visible' },
  gambarLuasKlip: { height: 148, borderRadius: 12, overflow: 'hidden' },
  penuh: { width: '100%', height: '100%' },
  inisial: { fontSize: 24, lineHeight: 30 },
  inisialBesar: { fontSize: 28, lineHeight: 34 },
  lencana: { top: 6, right: 6, minWidth: 24, height: 24, paddingHorizontal: 7, alignItems: 'center', justifyContent: 'center' },
  teksLencana: { fontSize: 12, lineHeight: 14 },
  rugi: { top: 6, left: 6, paddingHorizontal: 6, paddingVertical: 2 },
  keterangan: { flex: 1, paddingHorizontal: 4, paddingTop: 6 },
  nama: { fontSize: 13, lineHeight: 17 },
  baris: { gap: 4 },
  barisAtas: { gap: 4, marginTop: 'auto' },
});

const RUGI = (
  <View className={`absolute rounded-md ${ISI_BAHAYA}`} style={G.rugi}>
    <Txt v="lencana">Rugi</Txt>
  </View>
);
