// The line editor of stock in, stock out and counts (and later purchases and invoices): a product search that
// works offline, then one line per product with its quantity at the product's scale.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, Switch, TextInput, View } from 'react-native';
import { Card, DatePickerModal, IkonHapus, IkonHapusTeks, IkonKalender, MuatGalat, SearchBar, Txt, Uang } from '@/components/kit';
import { useColors } from '@/components/theme';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatPrice, tanggalLokal, tanggalSingkat } from '@/lib/format';
import { formatQty, skalaAman, tampilStok } from '@/lib/qty';
import { GambarBarang } from '@/features/barang/GambarBarang';
import { hitungRender } from '@/lib/hitungRender';
import { cariBarangStok } from './cariBarangStok';
import {
  barisDariProduk, infoBaris, pesanLebihStok, subtotalTampil, ubahHarga, ubahJumlah, ubahSubtotal, type ArahStok, type BarisStok, type ProdukStok,
} from './logika';

const stokTampil = (sisa: number, skala: number) => (skalaAman(skala) === 1 ? tampilStok(sisa, 1) : formatQty(Math.trunc(sisa), skalaAman(skala)));

// Memoised: a form's own state (its save button turning to "loading", a supplier chosen) must not redraw every
// line; with 50 lines that redraw held the save's toast back by about a tenth of a second.
export const StockCart = memo(function StockCart({
  lines,
  onChange,
  withBatch,
  withPrice,
  withSubtotal,
  hargaBawaan,
  labelHarga,
  withBuyPriceSwitch,
  arah,
}: {
  lines: BarisStok[];
  onChange: (lines: BarisStok[]) => void;
  withBatch?: boolean;
  withPrice?: boolean;
  withSubtotal?: boolean;
  hargaBawaan?: (p: ProdukStok) => number | null | undefined;
  labelHarga?: string;
  /** A purchase line's "Perbarui harga beli" switch (on unless switched off). */
  withBuyPriceSwitch?: boolean;
  arah: ArahStok;
}) {
  const w = useColors();
  const [ketik, setKetik] = useState('');
  const [cari, setCari] = useState('');
  const [lebar, setLebar] = useState(0);
  const [tanggalUntuk, setTanggalUntuk] = useState<string | null>(null);
  useEffect(() => {
    const t = setTimeout(() => setCari(ketik.trim()), 300);
    return () => clearTimeout(t);
  }, [ketik]);
  const q = useQueryLayar({
    queryKey: ['stock-cart-search', cari],
    queryFn: () => cariBarangStok(cari),
    enabled: cari.length >= 2,
    staleTime: 30_000,
  });
  const hasil = useMemo(() => {
    const semua = q.data?.products ?? [];
    return (withPrice ? semua.filter((p) => skalaAman(p.skalaQty) === 1) : semua).slice(0, 8);
  }, [q.data, withPrice]);

  const tambah = (p: ProdukStok) => {
    const b = barisDariProduk(p, lines, { arah, withPrice, hargaBawaan });
    if (b) onChange([...lines, b]);
    setKetik('');
    setCari('');
  };
  // Read through a ref so that the lines' callbacks stay the same across renders (each line is memoised): a
  // line added, or a quantity typed, then redraws that line alone instead of all of them.
  const terbaru = useRef({ lines, onChange });
  terbaru.current = { lines, onChange };
  const ganti = useCallback((kode: string, f: (b: BarisStok) => BarisStok) => {
    const { lines: l, onChange: ubah } = terbaru.current;
    ubah(l.map((b) => (b.kode === kode ? f(b) : b)));
  }, []);
  const hapus = useCallback((kode: string) => {
    const { lines: l, onChange: ubah } = terbaru.current;
    ubah(l.filter((x) => x.kode !== kode));
  }, []);
  const tabel = lebar >= 640;

  return (
    <View testID="stock-cart" onLayout={(e) => setLebar(e.nativeEvent.layout.width)} style={{ gap: 12 }}>
      <SearchBar value={ketik} onChangeText={setKetik} placeholder="Cari barang untuk ditambahkan…" testID="cari-barang-stok" />
      {cari.length >= 2 ? (
        <Card testID="hasil-cari-stok" style={{ gap: 4, padding: 8 }}>
          {q.isLoading ? (
            <Txt v="sekunder" style={{ padding: 8 }}>Mencari…</Txt>
          ) : q.isError ? (
            <MuatGalat compact error={q.error} onRetry={() => void q.refetch()} />
          ) : hasil.length === 0 ? (
            <Txt v="sekunder" style={{ padding: 8 }}>Tidak ada barang cocok</Txt>
          ) : (
            <>
              {q.data?.lokal ? <Txt v="mungil" style={{ paddingHorizontal: 8 }}>Offline — hasil dari katalog di perangkat ini.</Txt> : null}
              {hasil.map((p) => {
                const sisa = Number(p.sisa) || 0;
                const bawaan = hargaBawaan?.(p);
                const harga = typeof bawaan === 'number' ? ` · ${formatPrice(bawaan)}` : withPrice && typeof p.hargabeli === 'number' ? ` · beli ${formatPrice(p.hargabeli)}` : typeof p.hargajual === 'number' ? ` · ${formatPrice(p.hargajual)}` : '';
                return (
                  <Pressable key={p.kode} role="button" accessibilityLabel={`Tambah ${p.nama}`} onPress={() => tambah(p)}
                    style={(s) => ({ flexDirection: 'row', gap: 10, alignItems: 'center', padding: 8, borderRadius: 12, backgroundColor: (s as { hovered?: boolean }).hovered ? w.surfaceAlt : 'transparent' })}>
                    <GambarBarang kode={p.kode} nama={p.nama} avatar={p.avatar as string | null} avatarThumbUrl={p.avatarThumbUrl as string | null} size={36} />
                    <View style={{ flex: 1 }}>
                      <Txt v="badanTegas" numberOfLines={1}>{p.nama}</Txt>
                      <Txt v="mungil">
                        {`${p.kode} · stok `}
                        <Txt v="mungil" style={sisa <= 0 ? { color: w.error } : undefined}>{stokTampil(sisa, Number(p.skalaQty) || 1)}</Txt>
                        {harga}
                      </Txt>
                    </View>
                  </Pressable>
                );
              })}
            </>
          )}
        </Card>
      ) : null}
      {lines.length === 0 ? (
        <Txt v="sekunder" testID="stock-cart-kosong" style={{ textAlign: 'center', paddingVertical: 16 }}>Belum ada barang. Cari lalu ketuk untuk menambahkan.</Txt>
      ) : null}
      {tabel && lines.length ? (
        <View style={{ flexDirection: 'row', gap: 8, paddingHorizontal: 12 }}>
          <Txt v="labelBagian" style={{ flex: 1 }}>Barang</Txt>
          <Txt v="labelBagian" style={{ width: 80 }}>{arah === 'OPNAME' ? 'Fisik' : 'Qty'}</Txt>
          {withPrice ? <Txt v="labelBagian" style={{ width: 128 }}>{labelHarga ?? 'Harga'}</Txt> : null}
          {withPrice ? <Txt v="labelBagian" style={{ width: 128 }}>Subtotal</Txt> : null}
          <View style={{ width: 32 }} />
        </View>
      ) : null}
      {lines.map((b) => (
        <BarisKeranjang key={b.kode} b={b} arah={arah} tabel={tabel} withBatch={withBatch} withPrice={withPrice} withSubtotal={withSubtotal}
          labelHarga={labelHarga} withBuyPriceSwitch={withBuyPriceSwitch} ganti={ganti} hapus={hapus} pilihTanggal={setTanggalUntuk} />
      ))}
      <DatePickerModal
        visible={tanggalUntuk !== null}
        currentDate={lines.find((b) => b.kode === tanggalUntuk)?.expired || null}
        minimumDate={tanggalLokal()}
        onSelect={(t) => {
          const k = tanggalUntuk;
          setTanggalUntuk(null);
          if (k) ganti(k, (x) => ({ ...x, expired: t }));
        }}
        onClose={() => setTanggalUntuk(null)}
      />
    </View>
  );
});

interface PropsBaris {
  b: BarisStok;
  arah: ArahStok;
  tabel: boolean;
  withBatch?: boolean;
  withPrice?: boolean;
  withSubtotal?: boolean;
  labelHarga?: string;
  withBuyPriceSwitch?: boolean;
  ganti: (kode: string, f: (b: BarisStok) => BarisStok) => void;
  hapus: (kode: string) => void;
  pilihTanggal: (kode: string) => void;
}

const BarisKeranjang = memo(function BarisKeranjang({ b, arah, tabel, withBatch, withPrice, withSubtotal, labelHarga, withBuyPriceSwitch, ganti, hapus, pilihTanggal }: PropsBaris) {
  const w = useColors();
  hitungRender(`baris-stok:${b.kode}`);
  const i = infoBaris(b, arah);
  const D = skalaAman(b.skala);
  const galat = (b.jumlah.trim() !== '' && !i.sah) || i.lebihStok;
  const kotak = (lebarKotak: number | undefined, nilai: string, onUbah: (t: string) => void, label: string, testID: string, angka = false) => (
    <TextInput
      testID={testID}
      accessibilityLabel={label}
      value={nilai}
      onChangeText={onUbah}
      keyboardType={angka ? 'numeric' : D > 1 ? 'decimal-pad' : 'numeric'}
      className="rounded-xl border bg-background-0 text-typography-900"
      style={{ width: lebarKotak, flex: lebarKotak ? undefined : 1, height: 40, paddingHorizontal: 10, borderColor: galat && !angka ? w.error : w.border, textAlign: 'right' }}
    />
  );
  return (
    <Card testID={`baris-stok-${b.kode}`} style={{ gap: 8, padding: 12 }}>
      <View style={{ flexDirection: tabel ? 'row' : 'column', gap: 8, alignItems: tabel ? 'center' : 'stretch' }}>
        <View style={{ flex: tabel ? 1 : undefined, flexDirection: 'row', alignItems: 'center', gap: 8 }}>
          <View style={{ flex: 1 }}>
            <Txt v="badanTegas" numberOfLines={1}>{b.nama}</Txt>
            <Txt v="mungil">{`${b.kode} · ${arah === 'OPNAME' ? 'tercatat' : 'stok'} ${stokTampil(b.sisa, D)}${b.unitName ? ` · ${b.unitName}` : ''}`}</Txt>
          </View>
          {!tabel ? (
            <Pressable role="button" accessibilityLabel={`Hapus ${b.nama}`} onPress={() => hapus(b.kode)} hitSlop={8}>
              <IkonHapus size={20} color={w.error} />
            </Pressable>
          ) : null}
        </View>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
          {!tabel ? <Txt v="sekunder" style={{ width: 80 }}>{arah === 'OPNAME' ? 'Fisik' : 'Qty'}</Txt> : null}
          {kotak(tabel ? 80 : undefined, b.jumlah, (t) => ganti(b.kode, (x) => ubahJumlah(x, t)), `Jumlah ${b.nama}`, `qty-${b.kode}`)}
        </View>
        {withPrice ? (
          <>
            {/* On a narrow line the boxes stack: each carries its name as the quantity does. */}
            <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
              {!tabel ? <Txt v="sekunder" style={{ width: 80 }}>{labelHarga ?? 'Harga'}</Txt> : null}
              {kotak(tabel ? 128 : undefined, b.harga ?? '', (t) => ganti(b.kode, (x) => ubahHarga(x, t, !!withSubtotal)), `${labelHarga ?? 'Harga'} ${b.nama}`, `harga-${b.kode}`, true)}
            </View>
            <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
              {!tabel ? <Txt v="sekunder" style={{ width: 80 }}>Subtotal</Txt> : null}
              {withSubtotal ? (
                kotak(tabel ? 128 : undefined, b.totalBaris ?? String(subtotalTampil(b)), (t) => ganti(b.kode, (x) => ubahSubtotal(x, t)), `Subtotal ${b.nama}`, `subtotal-${b.kode}`, true)
              ) : (
                <View style={{ width: tabel ? 128 : undefined, flex: tabel ? undefined : 1, alignItems: tabel ? undefined : 'flex-end' }}><Uang nilai={subtotalTampil(b)} /></View>
              )}
            </View>
          </>
        ) : null}
        {tabel ? (
          <Pressable role="button" accessibilityLabel={`Hapus ${b.nama}`} onPress={() => hapus(b.kode)} style={{ width: 32, alignItems: 'center' }} hitSlop={8}>
            <IkonHapus size={20} color={w.error} />
          </Pressable>
        ) : null}
      </View>
      {withBuyPriceSwitch ? (
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
          <Switch
            testID={`harga-beli-${b.kode}`}
            accessibilityLabel={`Perbarui harga beli ${b.nama}`}
            value={b.updateBuyPrice !== false}
            onValueChange={(v) => ganti(b.kode, (x) => ({ ...x, updateBuyPrice: v }))}
            trackColor={{ true: w.brand, false: w.iconFaint }}
            thumbColor="#FFFFFF"
            {...({ activeThumbColor: '#FFFFFF' } as object)}
          />
          <Txt v="mungil">Perbarui harga beli barang</Txt>
        </View>
      ) : null}
      {i.lebihStok ? <Txt v="mungil" style={{ color: w.error }}>{pesanLebihStok(stokTampil(b.sisa, D))}</Txt> : null}
      {i.koreksi ? <Txt v="mungil" style={{ color: i.koreksi.nada === 'success' ? w.success : i.koreksi.nada === 'error' ? w.error : w.textMuted }}>{i.koreksi.teks}</Txt> : null}
      {withBatch ? (
        <View style={{ flexDirection: tabel ? 'row' : 'column', gap: 8 }}>
          <TextInput
            testID={`batch-${b.kode}`}
            accessibilityLabel="Nomor batch"
            placeholder="opsional — kosong digenerate server"
            placeholderTextColor={w.textFaint}
            value={b.batchNo ?? ''}
            onChangeText={(t) => ganti(b.kode, (x) => ({ ...x, batchNo: t }))}
            className="rounded-xl border bg-background-0 text-typography-900"
            style={{ flex: tabel ? 1 : undefined, height: 40, paddingHorizontal: 10, borderColor: w.border }}
          />
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: 6, flex: tabel ? 1 : undefined }}>
            <Pressable testID={`kedaluwarsa-${b.kode}`} role="button" accessibilityLabel="Tanggal kedaluwarsa" onPress={() => pilihTanggal(b.kode)}
              className="rounded-xl border bg-background-0" style={{ flex: 1, height: 40, paddingHorizontal: 10, flexDirection: 'row', alignItems: 'center', gap: 6, borderColor: b.wajibKedaluwarsa && !b.expired ? w.warning : w.border }}>
              <IkonKalender size={16} color={w.textMuted} />
              <Txt v={b.expired ? 'badan' : 'sekunder'} numberOfLines={1}>{b.expired ? tanggalSingkat(b.expired) : 'Kedaluwarsa — wajib untuk barang berbatch'}</Txt>
            </Pressable>
            {b.expired ? (
              <Pressable role="button" accessibilityLabel="Hapus kedaluwarsa" onPress={() => ganti(b.kode, (x) => ({ ...x, expired: '' }))} hitSlop={8}>
                <IkonHapusTeks size={18} color={w.textMuted} />
              </Pressable>
            ) : null}
          </View>
        </View>
      ) : null}
    </Card>
  );
});
