// The cart editor: order type and label, customer, lines, discount and tax.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, TextInput, View } from 'react-native';
import { AmountInput, Chip, ChipRow, InputIsian, PengalihDiskon, PercentField, Txt, Uang } from '@/components/kit';
import { IkonPanahBawah } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { FONTS } from '@/components/theme/teks';
import { TANPA_OUTLINE } from '@/components/pintasan/fokus';
import { formatPrice } from '@/lib/format';
import { formatQty, totalBaris } from '@/lib/qty';
import { LABEL_JENIS_ORDER, pakaiPesananCounter, type JenisOrder } from '@/features/cetak/pesanan';
import { useHakJual } from '@/features/kasir/hak';
import { IkonBuang, IkonHarga, IkonKurang, IkonPelanggan, IkonTambahPolos } from '@/features/kasir/ikon';
import { komitQty, saringKetikQty } from '@/features/kasir/logika';
import { CartSection } from './CartShell';
import { CustomerPicker } from './CustomerPicker';
import { HargaSheet } from './HargaSheet';
import { cartUsesDiscount, pajakPresets, tipeHargaKetikan } from './hitung';
import type { CartItem } from './jenis';
import { susunCatatanPilihan, tambahanPerUnit } from './opsi';
import { useCartStore } from './useCartStore';
import { Tekan } from '@/features/kasir/Tekan';
import { hitungRender } from '@/lib/hitungRender';

export const PRESET_DISKON = [0, 5, 10, 15];

function TombolBulat({ label, onPress, disabled, children, testID }: { label: string; onPress: () => void; disabled?: boolean; children: React.ReactNode; testID?: string }) {
  return (
    <Tekan
      testID={testID}
      role="button"
      accessibilityLabel={label}
      aria-disabled={Boolean(disabled)}
      disabled={disabled}
      onPress={onPress}
      className="items-center justify-center rounded-full border border-outline-200 bg-background-0"
      style={{ width: 34, height: 34, opacity: disabled ? 0.35 : 1 }}
      redupTekan={0.6}
    >
      {children}
    </Tekan>
  );
}

/** The quantity field: shows the quantity without thousands dots; an unreadable entry reverts when left. */
function IsianQty({ baris }: { baris: CartItem }) {
  const w = useColors();
  const tampil = formatQty(baris.qty, baris.skala, { tanpaRibuan: true });
  const [teks, setTeks] = useState(tampil);
  const [sah, setSah] = useState(true);
  const [fokus, setFokus] = useState(false);
  // Out of focus the field shows the cart's quantity: taken up in the same render that brings a new one (a
  // scan of a product already in the cart), not in an effect that shows it a frame later.
  const ikut = fokus ? null : tampil;
  const [ikutLalu, setIkutLalu] = useState(ikut);
  if (ikut !== ikutLalu) {
    setIkutLalu(ikut);
    if (ikut !== null) setTeks(ikut);
  }
  const komit = () => {
    const n = sah ? komitQty(teks, baris) : null;
    if (n !== null && n !== baris.qty) useCartStore.getState().updateQty(baris, n);
    setTeks(n === null ? tampil : formatQty(Math.min(n, Math.max(baris.skala, baris.maxQty)), baris.skala, { tanpaRibuan: true }));
    setSah(true);
  };
  return (
    <TextInput
      testID={`qty-${baris.kode}`}
      value={teks}
      onChangeText={(t) => {
        const r = saringKetikQty(t, baris.skala);
        setTeks(r.teks);
        setSah(r.sah);
      }}
      onFocus={(e) => {
        setFokus(true);
        (e.target as unknown as HTMLInputElement)?.select?.();
      }}
      onBlur={() => {
        setFokus(false);
        komit();
      }}
      onSubmitEditing={komit}
      inputMode={baris.skala === 1 ? 'numeric' : 'decimal'}
      accessibilityLabel={`Jumlah ${baris.nama}`}
      aria-invalid={!sah}
      className={`rounded-lg border ${sah ? (fokus ? 'border-primary-500' : 'border-outline-200') : 'border-error-500'} bg-background-0`}
      style={[{ width: 64, height: 34, textAlign: 'center', fontFamily: FONTS.monoBold, fontSize: 15, color: w.text }, TANPA_OUTLINE]}
    />
  );
}

// The parts of a line follow only their own fields: a repeated scan (one step more) renders the quantity, the
// plus button's limit and the amount, not the name, the price field or the buttons around them. The handlers
// read the line as it is now through a ref, so they stay the same functions for the line's life.
type RefBaris = { readonly current: CartItem };

const KepalaBaris = memo(function KepalaBaris({ nama, unitName, opsi, barisRef }: { nama: string; unitName: string | null; opsi: CartItem['opsi']; barisRef: RefBaris }) {
  const w = useColors();
  hitungRender(`keranjang-kepala:${barisRef.current.kode}`);
  const tambahan = tambahanPerUnit(opsi);
  const catatanOpsi = susunCatatanPilihan(opsi);
  return (
    <View className="flex-row items-start" style={GAYA_BARIS_ATAS}>
      <View style={GAYA_BARIS_NAMA}>
        <Txt v="judulKartu" numberOfLines={2}>
          {nama}
        </Txt>
        {unitName ? <Txt v="redup">Satuan: {unitName}</Txt> : null}
        {catatanOpsi ? (
          <Txt v="redup" className="text-typography-500" numberOfLines={2}>
            {catatanOpsi}
            {tambahan > 0 ? `  (+${formatPrice(tambahan)})` : ''}
          </Txt>
        ) : null}
      </View>
      <Tekan
        role="button"
        accessibilityLabel={`Hapus ${nama} dari keranjang`}
        onPress={() => useCartStore.getState().removeItem(barisRef.current)}
        style={GAYA_TOMBOL_HAPUS}
        redupTekan={0.6}
      >
        <IkonBuang size={18} color={w.error} />
      </Tekan>
    </View>
  );
});

const CatatanBaris = memo(function CatatanBaris({ catatan, barisRef }: { catatan: string; barisRef: RefBaris }) {
  return (
    <InputIsian
      value={catatan}
      onChangeText={(t) => useCartStore.getState().setItemCatatan(barisRef.current, t)}
      placeholder="Catatan untuk dapur (mis. less sugar)"
      maxLength={120}
      ringkas
      // Compact like the line's other fields, but a sentence reads from the left.
      style={GAYA_CATATAN}
    />
  );
});

const HargaBaris = memo(function HargaBaris({
  nama,
  kode,
  harga,
  priceType,
  hakHarga,
  namaTipe,
  onPilihHarga,
  barisRef,
}: {
  nama: string;
  kode: string;
  harga: number;
  priceType: string;
  hakHarga: boolean;
  namaTipe: (kode: string) => string;
  onPilihHarga: (b: CartItem) => void;
  barisRef: RefBaris;
}) {
  const w = useColors();
  hitungRender(`keranjang-harga:${kode}`);
  return (
    <View className="flex-row items-center" style={GAYA_BARIS_HARGA}>
      {hakHarga ? (
        <>
          <Tekan
            role="button"
            accessibilityLabel={`Tipe harga ${nama}: ${namaTipe(priceType)}`}
            onPress={() => onPilihHarga(barisRef.current)}
            className="flex-row items-center rounded-full border border-outline-200 bg-background-50"
            style={GAYA_CHIP_HARGA}
          >
            <IkonHarga size={14} color={w.brand} />
            <Txt v="tombolKecil" className="text-typography-700">
              {namaTipe(priceType)}
            </Txt>
            <IkonPanahBawah size={12} color={w.textMuted} />
          </Tekan>
          <View style={GAYA_KOLOM_HARGA}>
            <AmountInput
              value={harga}
              onChangeValue={(n) => useCartStore.getState().setItemPrice(barisRef.current, n, tipeHargaKetikan(n, barisRef.current.hargaAsli))}
              accessibilityLabel={`Harga ${nama}`}
              testID={`harga-${kode}`}
            />
          </View>
        </>
      ) : (
        <Txt v="sekunder" accessibilityLabel={`Harga ${nama}`}>
          @ <Uang nilai={harga} v="uangKecil" />
        </Txt>
      )}
    </View>
  );
});

const TombolKurang = memo(function TombolKurang({ nama, barisRef }: { nama: string; barisRef: RefBaris }) {
  const w = useColors();
  return (
    <TombolBulat
      label={`Kurangi ${nama}`}
      onPress={() => {
        const b = barisRef.current;
        useCartStore.getState().updateQty(b, b.qty - b.skala);
      }}
    >
      <IkonKurang size={16} color={w.text} />
    </TombolBulat>
  );
});

const TombolTambah = memo(function TombolTambah({ nama, bisa, barisRef }: { nama: string; bisa: boolean; barisRef: RefBaris }) {
  const w = useColors();
  return (
    <TombolBulat
      label={`Tambah ${nama}`}
      disabled={!bisa}
      onPress={() => {
        const b = barisRef.current;
        useCartStore.getState().updateQty(b, b.qty + b.skala);
      }}
    >
      <IkonTambahPolos size={16} color={w.text} />
    </TombolBulat>
  );
});

const GAYA_BARIS = { padding: 12, gap: 8 };
const GAYA_BARIS_ATAS = { gap: 8 };
const GAYA_BARIS_NAMA = { flex: 1, minWidth: 0 };
const GAYA_TOMBOL_HAPUS = { width: 32, height: 32, alignItems: 'center', justifyContent: 'center', borderRadius: 16 } as const;
const GAYA_CATATAN = { textAlign: 'left' } as const;
const GAYA_BARIS_HARGA = { gap: 8, flexWrap: 'wrap' } as const;
const GAYA_CHIP_HARGA = { gap: 4, paddingHorizontal: 10, height: 30 };
const GAYA_KOLOM_HARGA = { width: 130 };
const GAYA_BARIS_QTY = { gap: 6 };
const GAYA_SATUAN = { marginLeft: 2 };
const GAYA_LENTUR = { flex: 1 };

const BarisKeranjang = memo(function BarisKeranjang({
  baris,
  hakHarga,
  pakaiCatatan,
  namaTipe,
  onPilihHarga,
}: {
  baris: CartItem;
  hakHarga: boolean;
  pakaiCatatan: boolean;
  namaTipe: (kode: string) => string;
  onPilihHarga: (b: CartItem) => void;
}) {
  hitungRender(`keranjang-baris:${baris.kode}`);
  const barisRef = useRef(baris);
  barisRef.current = baris;
  const tambahan = tambahanPerUnit(baris.opsi);
  const jumlah = totalBaris(baris.harga + tambahan, baris.qty, baris.skala);
  const bisaTambah = baris.qty + baris.skala <= baris.maxQty;
  return (
    <View testID={`baris-${baris.kode}${baris.unitName ? `-${baris.unitName}` : ''}${baris.opsiKey ? `-${baris.opsiKey}` : ''}`} className="rounded-2xl border border-outline-200 bg-background-0" style={GAYA_BARIS}>
      <KepalaBaris nama={baris.nama} unitName={baris.unitName} opsi={baris.opsi} barisRef={barisRef} />
      {pakaiCatatan ? <CatatanBaris catatan={baris.catatan} barisRef={barisRef} /> : null}
      <HargaBaris
        nama={baris.nama}
        kode={baris.kode}
        harga={baris.harga}
        priceType={baris.priceType}
        hakHarga={hakHarga}
        namaTipe={namaTipe}
        onPilihHarga={onPilihHarga}
        barisRef={barisRef}
      />
      <View className="flex-row items-center" style={GAYA_BARIS_QTY}>
        <TombolKurang nama={baris.nama} barisRef={barisRef} />
        <IsianQty baris={baris} />
        <TombolTambah nama={baris.nama} bisa={bisaTambah} barisRef={barisRef} />
        <Txt v="redup" style={GAYA_SATUAN} numberOfLines={1}>
          {baris.satuan}
        </Txt>
        <View style={GAYA_LENTUR} />
        <Uang testID={`jumlah-${baris.kode}`} nilai={jumlah} v="uangTegas" />
      </View>
    </View>
  );
});

/** Order type and label: read from the cart on their own, so a new line does not redraw them. */
const SeksiPesanan = memo(function SeksiPesanan() {
  const jenisOrder = useCartStore((x) => x.jenisOrder);
  const mejaLabel = useCartStore((x) => x.mejaLabel);
  const { setJenisOrder, setMejaLabel } = useCartStore.getState();
  return (
    <CartSection title="Pesanan">
      <ChipRow wrap label="Jenis pesanan">
        {(Object.keys(LABEL_JENIS_ORDER) as JenisOrder[]).map((j) => (
          <Chip key={j} label={LABEL_JENIS_ORDER[j]} active={jenisOrder === j} onPress={() => setJenisOrder(jenisOrder === j ? null : j)} />
        ))}
      </ChipRow>
      <InputIsian
        value={mejaLabel}
        onChangeText={setMejaLabel}
        maxLength={40}
        placeholder={jenisOrder === 'TAKEAWAY' ? 'Nama pemesan' : 'Nomor meja atau nama pemesan'}
      />
    </CartSection>
  );
});

const SeksiPelanggan = memo(function SeksiPelanggan() {
  const w = useColors();
  const customerId = useCartStore((x) => x.customerId);
  const customerName = useCartStore((x) => x.customerName);
  const [pilihPelanggan, setPilihPelanggan] = useState(false);
  return (
    <>
      <CartSection title="Pelanggan">
        <Tekan
          testID="pilih-pelanggan"
          role="button"
          accessibilityLabel={`Pelanggan: ${customerName ?? 'Pelanggan Umum'}. Ketuk untuk mengganti`}
          onPress={() => setPilihPelanggan(true)}
          className="flex-row items-center rounded-2xl border border-outline-200 bg-background-0"
          style={{ gap: 10, padding: 12 }}
        >
          <View className="items-center justify-center rounded-full bg-primary-50" style={{ width: 36, height: 36 }}>
            <IkonPelanggan size={18} color={w.brand} />
          </View>
          <View style={{ flex: 1 }}>
            <Txt v="badanTegas" numberOfLines={1}>
              {customerName ?? 'Pelanggan Umum'}
            </Txt>
            <Txt v="redup">{customerId ?? 'Tanpa nama'}</Txt>
          </View>
          <IkonPanahBawah size={16} color={w.textMuted} />
        </Tekan>
      </CartSection>
      <CustomerPicker
        visible={pilihPelanggan}
        terpilih={customerId}
        onClose={() => setPilihPelanggan(false)}
        onPick={(c) => {
          setPilihPelanggan(false);
          if (c) useCartStore.getState().setCustomer(c.kode, c.nama || c.kode);
          else useCartStore.getState().setCustomer(null, null);
        }}
      />
    </>
  );
});

/** The lines: a scan redraws this list, in which only the new or changed line renders. */
const SeksiItem = memo(function SeksiItem({
  hakHarga,
  pakaiCatatan,
  namaTipe,
  onPilihHarga,
}: {
  hakHarga: boolean;
  pakaiCatatan: boolean;
  namaTipe: (kode: string) => string;
  onPilihHarga: (b: CartItem) => void;
}) {
  const items = useCartStore((x) => x.items);
  return (
    <CartSection title={`Item (${items.length})`}>
      {items.map((b) => (
        <BarisKeranjang
          key={`${b.kode}|${b.unitName ?? ''}|${b.opsiKey ?? ''}`}
          baris={b}
          hakHarga={hakHarga}
          pakaiCatatan={pakaiCatatan}
          namaTipe={namaTipe}
          onPilihHarga={onPilihHarga}
        />
      ))}
    </CartSection>
  );
});

const SeksiDiskonPajak = memo(function SeksiDiskonPajak({
  hakDiskon,
  presetPajak,
  mode,
  setMode,
}: {
  hakDiskon: boolean;
  presetPajak: number[];
  mode: 'persen' | 'rupiah';
  setMode: (m: 'persen' | 'rupiah') => void;
}) {
  const globalDiskonPersen = useCartStore((x) => x.globalDiskonPersen);
  const globalDiskonNominal = useCartStore((x) => x.globalDiskonNominal);
  const pajakPersen = useCartStore((x) => x.pajakPersen);
  const { setGlobalDiskon, setPajak } = useCartStore.getState();
  return (
    <CartSection title={hakDiskon ? 'Diskon & Pajak' : 'Pajak'}>
      {hakDiskon ? (
        mode === 'persen' ? (
          <PercentField
            label="Diskon nota"
            value={globalDiskonPersen}
            onChangeValue={(n) => setGlobalDiskon(n, 0)}
            presets={PRESET_DISKON}
            desimal
            aksesori={<PengalihDiskon mode={mode} onUbah={(m) => { setMode(m); setGlobalDiskon(0, 0); }} />}
          />
        ) : (
          <View style={{ marginBottom: 16 }}>
            <View className="flex-row items-center justify-between" style={{ marginBottom: 6 }}>
              <Txt v="labelIsian" className="normal-case">
                Diskon nota
              </Txt>
              <PengalihDiskon mode={mode} onUbah={(m) => { setMode(m); setGlobalDiskon(0, 0); }} />
            </View>
            <AmountInput value={globalDiskonNominal} onChangeValue={(n) => setGlobalDiskon(0, n)} accessibilityLabel="Diskon nota dalam rupiah" />
          </View>
        )
      ) : null}
      {presetPajak.length ? <PercentField label="Pajak" value={pajakPersen} onChangeValue={setPajak} presets={presetPajak} desimal /> : null}
    </CartSection>
  );
});

/**
 * Each section follows its own part of the cart, and the editor itself none: a scan renders the item list
 * (and in it the one new or changed line), not the customer, the order type or the discount fields.
 */
export const CartPane = memo(function CartPane({ pajakToko, layananMejaMode, tipeHarga }: { pajakToko: number | null; layananMejaMode: string | null; tipeHarga?: Map<string, string> }) {
  const hak = useHakJual();
  const [barisHarga, setBarisHarga] = useState<CartItem | null>(null);
  const [mode, setMode] = useState<'persen' | 'rupiah'>(() => {
    const s = useCartStore.getState();
    return s.globalDiskonNominal > 0 && !s.globalDiskonPersen ? 'rupiah' : 'persen';
  });
  const pesanan = pakaiPesananCounter(layananMejaMode);
  const presetPajak = useMemo(() => pajakPresets(pajakToko), [pajakToko]);

  // Without the discount right, no discount stays in the cart, whoever put it there.
  const adaDiskon = useCartStore((x) => cartUsesDiscount(x));
  useEffect(() => {
    if (!hak.diskon && adaDiskon) useCartStore.getState().clearDiscounts();
  }, [hak.diskon, adaDiskon]);

  // The same function while the price types stay: the lines are memoised, and a new one each render would
  // redraw every line whenever one is added.
  const namaTipe = useCallback(
    (kode: string) => (kode === 'UMUM' ? 'Umum' : kode === 'MANUAL' ? 'Manual' : (tipeHarga?.get(kode) ?? kode)),
    [tipeHarga],
  );

  return (
    <View style={{ gap: 16 }} testID="cart-pane">
      {pesanan ? <SeksiPesanan /> : null}
      <SeksiPelanggan />
      <SeksiItem hakHarga={hak.ubahHarga} pakaiCatatan={pesanan} namaTipe={namaTipe} onPilihHarga={setBarisHarga} />
      {hak.diskon || presetPajak.length ? <SeksiDiskonPajak hakDiskon={hak.diskon} presetPajak={presetPajak} mode={mode} setMode={setMode} /> : null}
      <HargaSheet
        baris={barisHarga}
        onClose={() => setBarisHarga(null)}
        onPick={(p) => {
          if (barisHarga) useCartStore.getState().setItemPrice(barisHarga, p.harga, p.kode);
          setBarisHarga(null);
        }}
      />
    </View>
  );
});
