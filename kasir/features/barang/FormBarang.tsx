// The product form: create (code proposed by the server) or edit one product; the gallery in edit mode.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Image, View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, Field, FieldGroup, FormScreen, IkonKotak, PesanSheet, PilihKetik, Section, SelectField, ToggleField, Txt, useAdaKeyboardFisik, useToast,
} from '@/components/kit';
import { useLayout } from '@/components/layout/useLayout';
import { productApi } from '@/lib/api';
import { adalahApiError } from '@/lib/api/errors';
import { useAuthStore } from '@/lib/auth';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { getProductImageSource, initialsFromName } from '@/lib/format';
import { skalaAman } from '@/lib/qty';
import { syncCatalogFromServer } from '@/lib/sync';
import { GaleriBarang } from './GaleriBarang';
import { PilihRef } from './PilihRef';
import { PESAN_IZIN, ambilFoto } from './fotoBarang';
import {
  ISIAN_BAWAAN, OPSI_GOLONGAN_OBAT, OPSI_SKALA, bacaIngatan, barcodeIkutKode, bodyInputBarang, cekSimpan, golonganWajibBatch,
  ingatanBerlaku, isiDariDetail, pesanSimpan, saringQty, simpanIngatan, type IsianBarang,
} from './logika';

type ModeIsi = 'penuh' | 'kode' | null;

const teks = (v: unknown) => (typeof v === 'string' ? v : '');
const namaRef = (daftar: unknown): string[] => (Array.isArray(daftar) ? daftar.map((x: any) => teks(x?.nama)).filter(Boolean) : []);

export function FormBarang() {
  const { kode: kodeParam } = useLocalSearchParams<{ kode?: string }>();
  const kodeEdit = typeof kodeParam === 'string' && kodeParam ? kodeParam : null;
  const ubah = kodeEdit !== null;
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const toast = useToast();
  const client = useQueryClient();
  const { isWide } = useLayout();
  // Type-or-pick needs keys; without a physical keyboard the names come from a sheet instead.
  const keyboard = useAdaKeyboardFisik();
  const level = useAuthStore((s) => s.productsLevel);
  const toko = useAuthStore((s) => s.storeId);
  const bolehTulis = ubah ? level >= 3 : level >= 2;

  const q = useQueryLayar({
    queryKey: ['product-form', kodeEdit],
    queryFn: async () => {
      const [meta, detail] = await Promise.all([productApi.meta(), ubah ? productApi.detail(kodeEdit!) : Promise.resolve(null)]);
      return { meta: meta as Record<string, any>, produk: ((detail as any)?.product ?? null) as Record<string, any> | null };
    },
    staleTime: 30_000,
  });
  const meta = q.data?.meta;
  const bolehHarga = bolehTulis && meta?.canEditPrice === true;
  const bolehStokAwal = !ubah && bolehTulis && meta?.canStockIn === true;
  const farmasi = meta?.farmasiAktif === true;
  const kategoriOpsi = namaRef(meta?.categories);
  const brandOpsi = namaRef(meta?.brands);

  const [v, setV] = useState<IsianBarang>(ISIAN_BAWAAN);
  const [modeIsi, setModeIsi] = useState<ModeIsi>('penuh');
  const usulan = useRef<string | null>(null);
  const [pratinjau, setPratinjau] = useState<string | null>(null);
  const [simpan, setSimpan] = useState(false);
  const [gerbang, setGerbang] = useState<string | null>(null);
  const [kunciNama, setKunciNama] = useState(0);
  const set = useCallback(<K extends keyof IsianBarang>(k: K, x: IsianBarang[K]) => setV((a) => ({ ...a, [k]: x })), []);

  // Another product: back to the defaults and a full fill.
  const kodeSebelum = useRef(kodeEdit);
  useEffect(() => {
    if (kodeSebelum.current === kodeEdit) return;
    kodeSebelum.current = kodeEdit;
    setV(ISIAN_BAWAAN);
    setPratinjau(null);
    usulan.current = null;
    setModeIsi('penuh');
  }, [kodeEdit]);

  useEffect(() => {
    if (q.error) toast.show((q.error as Error)?.message || 'Gagal memuat data barang', 'error');
  }, [q.error, toast]);

  useEffect(() => {
    if (!q.data) return;
    const next = teks(q.data.meta?.nextKode);
    if (modeIsi === 'penuh') {
      if (ubah && q.data.produk) setV(isiDariDetail(q.data.produk));
      else if (!ubah) {
        const kat = ingatanBerlaku(bacaIngatan(toko, 'barang.kategori'), namaRef(q.data.meta?.categories));
        const br = ingatanBerlaku(bacaIngatan(toko, 'barang.brand'), namaRef(q.data.meta?.brands));
        setV({
          ...ISIAN_BAWAAN,
          kode: next,
          barcode: next,
          stokAwal: '0',
          batchTracked: q.data.meta?.batchTrackedDefault === true,
          kategori: kat ?? '',
          brand: br ?? '',
          satuan: bacaIngatan(toko, 'barang.satuan') ?? 'pcs',
        });
        usulan.current = next;
      }
      setModeIsi(null);
    } else if (modeIsi === 'kode') {
      setV((a) => ({ ...a, kode: next, barcode: barcodeIkutKode(a.kode, next, a.barcode) }));
      usulan.current = next;
      setModeIsi(null);
    } else if (!ubah && next && usulan.current !== null && next !== usulan.current) {
      // Fresh meta proposes another code: take it only while the typed code is still the old proposal.
      const lama = usulan.current;
      setV((a) => (a.kode === lama ? { ...a, kode: next, barcode: barcodeIkutKode(lama, next, a.barcode) } : a));
      usulan.current = next;
    }
  }, [q.data, modeIsi, ubah, toko]);

  const skala = skalaAman(v.skalaQty);
  const wajibBatch = golonganWajibBatch(v.golonganObat);

  const pilihFoto = async (sumber: 'galeri' | 'kamera') => {
    try {
      const r = await ambilFoto(sumber, { potong: true });
      if (r === 'ditolak') return toast.show(PESAN_IZIN[sumber], 'error');
      if (!r) return;
      const path = await productApi.uploadImage(r[0]!.uri);
      set('avatar', path);
      setPratinjau(r[0]!.uri);
      toast.show('Foto berhasil diunggah', 'success');
    } catch {
      toast.show('Gagal mengunggah foto', 'error');
    }
  };

  const jalankan = async (lagi: boolean) => {
    if (!bolehTulis || simpan || !q.data) return;
    const salah = cekSimpan(v, { buat: !ubah, bolehStokAwal });
    if (salah) return toast.show(salah, 'error');
    setSimpan(true);
    try {
      const body = bodyInputBarang(v, { buat: !ubah, farmasiAktif: farmasi, bolehStokAwal });
      let jawab: any;
      if (ubah) jawab = await productApi.update(kodeEdit!, body);
      else {
        jawab = await productApi.create(body);
        simpanIngatan(toko, 'barang.kategori', v.kategori);
        simpanIngatan(toko, 'barang.brand', v.brand);
        simpanIngatan(toko, 'barang.satuan', v.satuan.trim());
      }
      const p = pesanSimpan(jawab, { buat: !ubah, stokAwalDikirim: body.stokAwal as number | string | undefined });
      toast.show(p.teks, p.nada, { lintasLayar: true });
      try {
        await syncCatalogFromServer();
      } catch {
        /* the next pull brings it */
      }
      setPratinjau(null);
      void client.invalidateQueries({ queryKey: ['products'] });
      if (lagi && !ubah) {
        setV((a) => ({
          ...ISIAN_BAWAAN,
          stokAwal: '0',
          kategori: a.kategori,
          brand: a.brand,
          satuan: a.satuan,
          itemType: a.itemType,
          batchTracked: a.batchTracked,
          golonganObat: a.golonganObat,
          kode: a.kode,
          barcode: a.kode,
        }));
        setKunciNama((n) => n + 1);
        setModeIsi('kode');
        await client.invalidateQueries({ queryKey: ['product-form'] });
      } else {
        setV(ISIAN_BAWAAN);
        setModeIsi('penuh');
        void client.invalidateQueries({ queryKey: ['product-form'] });
        // The pull above may end after the user has gone on to another screen: going back then would leave that one.
        if (!masihDiLayar()) return;
        if (router.canGoBack()) router.back();
        else router.replace('/(app)/products');
      }
    } catch (e) {
      if (adalahApiError(e) && (e as { code?: string }).code === 'gate1') setGerbang((e as Error).message);
      else toast.show((e as Error)?.message || 'Gagal menyimpan barang', 'error');
    } finally {
      setSimpan(false);
    }
  };
  const jalankanRef = useRef(jalankan);
  jalankanRef.current = jalankan;

  useEffect(() => {
    if (typeof window === 'undefined' || !bolehTulis || !q.data) return;
    const tekan = (e: KeyboardEvent) => {
      const mod = e.ctrlKey || e.metaKey;
      if (!mod) return;
      if (e.key === 's' || e.key === 'S' || (e.key === 'Enter' && !e.shiftKey)) {
        e.preventDefault();
        void jalankanRef.current(false);
      } else if (e.key === 'Enter' && e.shiftKey) {
        e.preventDefault();
        void jalankanRef.current(!ubah);
      }
    };
    window.addEventListener('keydown', tekan, true);
    return () => window.removeEventListener('keydown', tekan, true);
  }, [bolehTulis, q.data, ubah]);

  const judul = ubah ? (bolehTulis ? 'Edit Barang' : 'Detail Barang') : 'Tambah Barang';
  const baris = (a: React.ReactNode, b: React.ReactNode) =>
    isWide ? (
      <View style={{ flexDirection: 'row', gap: 12 }}>
        <View style={{ flex: 1 }}>{a}</View>
        <View style={{ flex: 1 }}>{b}</View>
      </View>
    ) : (
      <>
        {a}
        {b}
      </>
    );

  return (
    <FormScreen
      testID="form-barang"
      title={judul}
      subtitle="Kelola barang"
      titleIcon={IkonKotak}
      loading={q.isLoading}
      error={!q.data ? q.error : undefined}
      onRetry={() => void q.refetch()}
    >
      <View style={{ maxWidth: 1080, width: '100%', alignSelf: 'center', gap: 4 }}>
        <Section label="Foto">
          <View style={{ flexDirection: 'row', gap: 16, alignItems: 'center' }}>
            <View className="items-center justify-center bg-primary-50" style={{ width: 104, height: 104, borderRadius: 20, overflow: 'hidden' }}>
              {pratinjau ? (
                <Image source={{ uri: pratinjau }} style={{ width: 104, height: 104 }} accessibilityIgnoresInvertColors />
              ) : v.avatar ? (
                <Image source={getProductImageSource(v.avatar)!} style={{ width: 104, height: 104 }} accessibilityIgnoresInvertColors />
              ) : (
                <Txt v="judulBagian" className="text-primary-600">{initialsFromName(v.nama || '?')}</Txt>
              )}
            </View>
            {bolehTulis ? (
              <View style={{ gap: 8 }}>
                <Button label="Galeri" variant="secondary" size="sm" fullWidth={false} onPress={() => void pilihFoto('galeri')} />
                <Button label="Kamera" variant="secondary" size="sm" fullWidth={false} onPress={() => void pilihFoto('kamera')} />
              </View>
            ) : null}
          </View>
          {ubah ? (
            <GaleriBarang
              kode={kodeEdit!}
              bolehUbah={bolehTulis}
              onUtamaBerubah={(path) => {
                set('avatar', path === '' ? null : path);
                setPratinjau(null);
              }}
            />
          ) : null}
        </Section>
        <Section label="Data barang">
          {baris(
            <Field
              testID="isian-kode"
              label="Kode Barang"
              placeholder="Kode unik"
              autoCapitalize="characters"
              editable={!ubah && bolehTulis}
              value={v.kode}
              onChangeText={(t) => setV((a) => ({ ...a, kode: t.toUpperCase(), barcode: barcodeIkutKode(a.kode, t.toUpperCase(), a.barcode) }))}
            />,
            <Field testID="isian-barcode" label="Barcode" placeholder={v.kode || 'Barcode (opsional)'} editable={bolehTulis} value={v.barcode} onChangeText={(t) => set('barcode', t)} />,
          )}
          <Field
            key={`nama-${kunciNama}`}
            testID="isian-nama"
            label="Nama Barang"
            required
            placeholder="Nama barang"
            autoFocus={!ubah}
            editable={bolehTulis}
            value={v.nama}
            onChangeText={(t) => set('nama', t)}
          />
          {baris(
            <FieldGroup label="Kategori">
              {keyboard ? (
                <PilihKetik testID="isian-kategori" nilai={v.kategori} opsi={kategoriOpsi} onChange={(t) => set('kategori', t)} placeholder="Ketik atau pilih kategori" labelKosong="Tanpa kategori" bolehBuat editable={bolehTulis} />
              ) : (
                <PilihRef testID="isian-kategori" nilai={v.kategori} opsi={kategoriOpsi} onChange={(t) => set('kategori', t)} placeholder="Pilih kategori" judulSheet="Pilih Kategori" labelKosong="Tanpa kategori" editable={bolehTulis} />
              )}
            </FieldGroup>,
            <FieldGroup label="Brand">
              {keyboard ? (
                <PilihKetik testID="isian-brand" nilai={v.brand} opsi={brandOpsi} onChange={(t) => set('brand', t)} placeholder="Ketik atau pilih brand" labelKosong="Tanpa brand" bolehBuat editable={bolehTulis} />
              ) : (
                <PilihRef testID="isian-brand" nilai={v.brand} opsi={brandOpsi} onChange={(t) => set('brand', t)} placeholder="Pilih brand" judulSheet="Pilih Brand" labelKosong="Tanpa brand" editable={bolehTulis} />
              )}
            </FieldGroup>,
          )}
        </Section>
        <Section label="Harga & stok">
          {baris(
            <Field testID="isian-hargabeli" label="Harga Beli" keyboardType="numeric" placeholder="0" editable={bolehHarga} value={v.hargabeli} onChangeText={(t) => set('hargabeli', t.replace(/\D/g, ''))} />,
            <Field testID="isian-hargajual" label="Harga Jual" keyboardType="numeric" placeholder="0" editable={bolehHarga} value={v.hargajual} onChangeText={(t) => set('hargajual', t.replace(/\D/g, ''))} />,
          )}
          {bolehTulis && !bolehHarga ? (
            <Txt v="mungil" testID="catatan-harga" style={{ marginBottom: 12 }}>Harga hanya dapat diubah oleh admin/pemilik toko — menyimpan tidak mengubahnya.</Txt>
          ) : null}
          <SelectField testID="isian-skala" label="Dijual pecahan" value={v.skalaQty} options={OPSI_SKALA} editable={bolehTulis} onChange={(x) => set('skalaQty', x)}
            hint="Berapa angka di belakang koma yang sah untuk stok & penjualan barang ini. Mengubahnya pada barang yang sudah bernilai menulis ulang stok." />
          {baris(
            bolehStokAwal ? (
              <Field testID="isian-stokawal" label="Stok awal" placeholder="Jumlah di rak" keyboardType={skala > 1 ? 'decimal-pad' : 'numeric'} value={v.stokAwal} onChangeText={(t) => set('stokAwal', saringQty(t, skala))} />
            ) : (
              <Field testID="isian-stok" label="Stok" editable={false} value={v.stok} />
            ),
            <Field testID="isian-satuan" label="Satuan" placeholder="pcs" editable={bolehTulis} value={v.satuan} onChangeText={(t) => set('satuan', t)} />,
          )}
          <Field testID="isian-stokmin" label="Stok Minim" hint="Ambang peringatan stok menipis. 0 = tanpa peringatan." keyboardType={skala > 1 ? 'decimal-pad' : 'numeric'} editable={bolehTulis} value={v.stokmin} onChangeText={(t) => set('stokmin', saringQty(t, skala))} />
        </Section>
        <Section label="Jenis & farmasi">
          <SelectField testID="isian-tipe" label="Tipe Barang" value={v.itemType} editable={bolehTulis} onChange={(x) => set('itemType', x === 'RAW_MATERIAL' ? 'RAW_MATERIAL' : 'SELLABLE')}
            options={[{ value: 'SELLABLE', label: 'Dijual', hint: 'Tampil di Kasir & storefront' }, { value: 'RAW_MATERIAL', label: 'Bahan Baku', hint: 'Internal, tidak dijual' }]}
            hint="Bahan Baku tetap bisa dibeli lewat Pembelian/Stok Masuk, tapi disembunyikan dari Kasir, storefront, dan katalog CS." />
          {farmasi ? (
            <>
              <SelectField testID="isian-golongan" label="Golongan Obat" value={v.golonganObat} editable={bolehTulis} options={OPSI_GOLONGAN_OBAT.map((g) => ({ value: g.value, label: g.label, ...('hint' in g ? { hint: g.hint } : {}) }))} onChange={(x) => set('golonganObat', x)} />
              <Field testID="isian-zat" label="Zat Aktif / Kandungan" placeholder="mis. Paracetamol 500 mg" editable={bolehTulis} value={v.zatAktif} onChangeText={(t) => set('zatAktif', t)} />
              <Field testID="isian-batas" label="Batas per Transaksi" placeholder="Tanpa batas" hint="Dalam satuan dasar per nota. Kosong = tanpa batas." keyboardType="numeric" editable={bolehTulis} value={v.batasPerTransaksi} onChangeText={(t) => set('batasPerTransaksi', t.replace(/\D/g, ''))} />
            </>
          ) : null}
          <ToggleField label="Wajib Batch & Kadaluarsa" value={v.batchTracked || wajibBatch} editable={bolehTulis && !wajibBatch} onChange={(x) => set('batchTracked', x)}
            hint="Penerimaan barang ini tidak bisa disimpan tanpa tanggal kadaluarsa. Nomor lot tetap opsional." />
          <Field testID="isian-keterangan" label="Keterangan" placeholder="Catatan (opsional)" multiline editable={bolehTulis} value={v.keterangan} onChangeText={(t) => set('keterangan', t)} />
        </Section>
        {bolehTulis ? (
          <View style={{ gap: 8, marginTop: 8 }}>
            <Button testID="simpan-barang" size="lg" label={ubah ? 'Simpan Perubahan' : 'Tambah Barang'} loading={simpan} onPress={() => void jalankan(false)} />
            {!ubah ? <Button testID="simpan-lagi" size="lg" variant="secondary" label="Simpan & tambah lagi" disabled={simpan} onPress={() => void jalankan(true)} /> : null}
            <Txt v="mungil" style={{ textAlign: 'center' }}>{`Ctrl+S simpan${!ubah ? ' · Ctrl+Shift+Enter simpan & tambah lagi' : ''} · Enter pindah kolom`}</Txt>
          </View>
        ) : null}
      </View>
      <PesanSheet visible={gerbang !== null} onClose={() => setGerbang(null)} title="Menunggu Komputer Kasir" message={gerbang ?? ''} />
    </FormScreen>
  );
}
