// A product tile of the cashier grid.
import { memo, useCallback, useState } from 'react';
import { Image, Pressable, View } from 'react-native';
import { Txt, Uang } from '@/components/kit';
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
  const tinggi = luas ? TINGGI_UBIN_LEBAR : TINGGI_UBIN;
  // A product card is a "produk" of the screen map: a voice command adds it with the quantity said; putting it in
  // the cart saves nothing, so it runs without asking.
  useElemenPeta(luar ? null : { peran: 'produk', label: nama, aktif: !habis, kelas: 'aman' }, (v) => {
    const n = v ? Number(v) : NaN;
    onPress(produk, Number.isFinite(n) && n > 0 ? n : undefined);
  });
  return (
    <Tekan
      testID={luar ? undefined : `produk-${produk.kode}`}
      // Pressable's own tab stop (it leaves `focusable` aside): a kept tile is never reached by Tab.
      tabIndex={luar || habis ? -1 : 0}
      role="button"
      accessibilityLabel={`${nama}, ${habis ? 'habis' : `stok ${tampilStok(sisa, skala)}`}${terpakai > 0 ? `, ${tampilTotalItem(terpakai / skala)} di keranjang` : ''}`}
      aria-disabled={habis}
      disabled={habis}
      onPress={() => onPress(produk)}
      className="rounded-2xl border border-outline-200 bg-background-0"
      // The cell's width is the tile's own (no box around it); an unmeasured cell shares the row. A tile of a
      // known size is laid out on its own (`contain`): a new answer's text lays out its tiles, not the grid and
      // the screen around them.
      style={{ width: lebar || undefined, flex: lebar ? undefined : 1, height: tinggi, padding: 6, borderRadius: 16, opacity: habis ? 0.45 : 1, overflow: 'hidden', display: kosong ? 'none' : 'flex', ...({ contain: lebar ? 'strict' : 'layout paint' } as object) }}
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
// box changing alone (hidden under the empty state, pressed, hovered) renders no text again.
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
  const tinggiGambar = luas ? 148 : 120;
  return (
    <>
      {/* Clipped only around a picture: a rounded clip is one more paint step of every tile for each frame. */}
      <View className="items-center justify-center bg-background-50" style={{ height: tinggiGambar, borderRadius: 12, overflow: sumber ? 'hidden' : 'visible' }}>
        {sumber ? (
          <Image source={sumber} style={{ width: '100%', height: '100%' }} resizeMode="cover" onError={onGagalGambar} accessibilityIgnoresInvertColors />
        ) : (
          <Txt v="judulBagian" className="text-primary-600" style={{ fontSize: besar ? 28 : 24, lineHeight: besar ? 34 : 30 }}>
            {initialsFromName(nama)}
          </Txt>
        )}
        {terpakai > 0 ? (
          <View testID={tandaUji ? `lencana-${produk.kode}` : undefined} className={`absolute rounded-full ${ISI_BRAND}`} style={{ top: 6, right: 6, minWidth: 24, height: 24, paddingHorizontal: 7, alignItems: 'center', justifyContent: 'center' }}>
            <Txt v="lencana" style={{ fontSize: 12, lineHeight: 14 }}>
              {tampilTotalItem(terpakai / skala)}
            </Txt>
          </View>
        ) : null}
        {rugi ? (
          <View className={`absolute rounded-md ${ISI_BAHAYA}`} style={{ top: 6, left: 6, paddingHorizontal: 6, paddingVertical: 2 }}>
            <Txt v="lencana">Rugi</Txt>
          </View>
        ) : null}
      </View>
      <View style={{ flex: 1, paddingHorizontal: 4, paddingTop: 6, justifyContent: 'space-between' }}>
        <Txt v={besar ? 'judulKartu' : 'badanTegas'} numberOfLines={2} style={besar ? undefined : { fontSize: 13, lineHeight: 17 }}>
          {nama}
        </Txt>
        <View>
          <View className="flex-row items-center justify-between" style={{ gap: 4 }}>
            <Txt v="mungil">Harga</Txt>
            <Uang nilai={produk.hargajual} v={besar ? 'uangTegas' : 'uang'} className="text-primary-600" style={{ flexShrink: 1 }} />
          </View>
          <View className="flex-row items-center justify-between" style={{ gap: 4 }}>
            <Txt v="mungil">Stok</Txt>
            <Txt v="kodeMungil" className={sisa > 0 ? 'text-typography-600' : 'text-error-600'} numberOfLines={1}>
              {sisa > 0 ? tampilStok(sisa, skala) : 'Habis'}
            </Txt>
          </View>
        </View>
      </View>
    </>
  );
});
