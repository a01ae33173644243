// The service catalogue: presets by kind, credit by nominal, manual entry, and the service cart beside it on
// wide windows (a bar that opens the cart screen on narrow ones).
import { memo, useCallback, useEffect, useMemo, useState } from 'react';
import { Pressable, StyleSheet, View, type LayoutChangeEvent } from 'react-native';
import { FlashList } from '@shopify/flash-list';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { AmountInput, AppSheet, Button, Chip, ChipRow, EmptyState, HeaderAction, InputIsian, LabelIsian, ListSkeleton, Screen, SearchBar, Txt, Uang, useToast } from '@/components/kit';
import { useLayout } from '@/components/layout/useLayout';
import { useJangkauanBertahap } from '@/components/layout/useJangkauanBertahap';
import { useQueryLayar } from '@/lib/cache/kait';
import { canKelolaPresetLayanan } from '@/lib/akses/cek';
import { useAksesSesi } from '@/lib/akses/konteks';
import { layananApi, manageOrderApi, talentOrderApi } from '@/lib/api';
import { idKlien } from '@/lib/perangkat';
import { useHakJual } from '@/features/kasir/hak';
import { IkonHarga, IkonKeranjang, IkonLayanan, IkonRiwayat } from '@/features/kasir/ikon';
import { isMarginJenis, JENIS_LABEL, JENIS_LAYANAN } from './estimasi';
import { IsiPulsaModal } from './IsiPulsaModal';
import { JadwalOrderModal, type Talent } from './JadwalOrderModal';
import { barisKatalog, jenisHadir, kolomKatalog, kunciBarisKatalog, kunciUbin, PADDING, JARAK, susunKatalog, type BarisKatalog, type Ubin } from './katalog';
import { presetDari, type PresetLayanan } from './jenis';
import { presetPulsaDari } from './pulsa';
import { sedangMenagihOrder, tujuanKlikPreset, type SumberKlik } from './rute';
import { ServiceCard } from './ServiceCard';
import { ServiceCart } from './ServiceCart';
import { useServiceCartStore } from './useServiceCartStore';

// One selector for every render: an inline one is run again on each render, mapping every preset afresh and then
// comparing the whole answer with the last to keep its objects.
const pilihPreset = (d: unknown) => (Array.isArray((d as { produk?: unknown })?.produk) ? ((d as { produk: unknown[] }).produk.map(presetDari) as PresetLayanan[]) : []);

export function usePresetLayanan() {
  return useQueryLayar({
    queryKey: ['layanan-produk'],
    queryFn: () => layananApi.produk(),
    staleTime: 5 * 60_000,
    select: pilihPreset,
  });
}

function BarKeranjangLayanan({ onPress }: { onPress: () => void }) {
  const n = useServiceCartStore((s) => s.items.length);
  const total = useServiceCartStore((s) => s.grandTotal());
  if (!n) return null;
  return (
    <View style={{ position: 'absolute', left: 12, right: 12, bottom: 12 }}>
      <Pressable
        testID="bar-keranjang-layanan"
        role="button"
        accessibilityLabel={`Keranjang Layanan, ${n} baris`}
        onPress={onPress}
        className="flex-row items-center rounded-2xl bg-primary-600 dark:bg-primary-200"
        style={{ gap: 12, paddingHorizontal: 16, paddingVertical: 12 }}
      >
        <IkonKeranjang size={22} color="#FFFFFF" />
        <Txt v="tombol" className="text-white" style={{ flex: 1 }}>
          {`Keranjang Layanan (${n})`}
        </Txt>
        <Uang nilai={total} v="uangTotal" className="text-white" />
      </Pressable>
    </View>
  );
}

const gaya = StyleSheet.create({
  judul: { gap: 4, paddingHorizontal: PADDING, paddingTop: 6, paddingBottom: 8 },
  judulPertama: { gap: 4, paddingHorizontal: PADDING, paddingTop: 0, paddingBottom: 8 },
  barisUbin: { flexDirection: 'row', gap: JARAK, paddingHorizontal: PADDING, marginBottom: JARAK },
  // An empty cell takes the tile's padding and border widths, so a short row shares its width out as a full one.
  sel: { flex: 1, paddingHorizontal: 13 },
});

// Rows are drawn 250 px past the view (FlashList's own reach on phones; its web default is 500): a search widened
// back to the whole catalogue builds about 36 tiles at 1280 x 900 instead of 51. Scrolling draws the next rows as
// they come near.
const JANGKAUAN = 250;

// Only the rows in view are drawn: a store of two thousand presets would otherwise build every tile on each
// keystroke of the search.
const DaftarKatalog = memo(function DaftarKatalog({
  baris,
  kolom,
  menagih,
  paddingBawah,
  onPilih,
}: {
  baris: BarisKatalog[];
  kolom: number;
  menagih: boolean;
  paddingBawah: number;
  onPilih: (u: Ubin, s: SumberKlik) => void;
}) {
  const render = useCallback(
    ({ item }: { item: BarisKatalog }) =>
      item.t === 'judul' ? (
        <View style={item.pertama ? gaya.judulPertama : gaya.judul}>
          <Txt v="labelBagian">{item.judul}</Txt>
          {item.keterangan ? <Txt v="sekunder">{item.keterangan}</Txt> : null}
        </View>
      ) : (
        <View style={gaya.barisUbin}>
          {item.ubin.map((u) => (
            <ServiceCard key={kunciUbin(u)} ubin={u} preset={u.preset} judul={u.judul} harga={u.harga} menagih={menagih} onPilih={onPilih} />
          ))}
          {Array.from({ length: kolom - item.ubin.length }, (_, i) => (
            <View key={`kosong-${i}`} style={gaya.sel} />
          ))}
        </View>
      ),
    [kolom, menagih, onPilih],
  );
  const ekstra = useMemo(() => ({ kolom, menagih }), [kolom, menagih]);
  const gayaIsi = useMemo(() => ({ paddingTop: 6, paddingBottom: paddingBawah }), [paddingBawah]);
  const jangkau = useJangkauanBertahap(baris, JANGKAUAN);
  return (
    <FlashList
      data={baris}
      renderItem={render}
      keyExtractor={kunciBarisKatalog}
      getItemType={(b) => b.t}
      extraData={ekstra}
      drawDistance={jangkau}
      maintainVisibleContentPosition={{ disabled: true }}
      contentContainerStyle={gayaIsi}
      keyboardShouldPersistTaps="handled"
    />
  );
});

const JENIS_MANUAL = JENIS_LAYANAN;

function EntriManual({ visible, onClose, onPulsa }: { visible: boolean; onClose: () => void; onPulsa: () => void }) {
  const toast = useToast();
  const [jenis, setJenis] = useState<string>('JASA');
  const [nama, setNama] = useState('');
  const [tujuan, setTujuan] = useState('');
  const [nominal, setNominal] = useState(0);
  const [modal, setModal] = useState(0);
  const [harga, setHarga] = useState(0);
  const [fee, setFee] = useState(0);
  const [feeMode, setFeeMode] = useState<'SEPARATE' | 'DEDUCTED'>('SEPARATE');
  const [galat, setGalat] = useState<string | null>(null);
  useEffect(() => {
    if (!visible) return;
    setNama('');
    setTujuan('');
    setNominal(0);
    setModal(0);
    setHarga(0);
    setFee(0);
    setGalat(null);
  }, [visible]);
  const margin = isMarginJenis(jenis);
  const simpan = () => {
    if (margin) {
      if (!(harga > 0)) return setGalat('Harga jual harus > 0.');
      if (modal > harga) return setGalat('Modal tidak boleh melebihi harga jual.');
    } else {
      if (!(nominal > 0)) return setGalat('Nominal pokok harus > 0.');
      if (jenis === 'TARIK' && feeMode === 'DEDUCTED' && fee > nominal) return setGalat('Fee melebihi nominal pokok.');
    }
    useServiceCartStore.getState().addManual({
      jenis,
      produkId: null,
      nama: nama.trim() || JENIS_LABEL[jenis]!,
      qty: 1,
      skalaQty: 1,
      nominalPokok: jenis === 'JASA' ? 0 : nominal,
      modal: margin ? modal : 0,
      hargajual: margin ? harga : 0,
      fee: margin ? 0 : fee,
      feeMode: margin ? null : feeMode,
      perluJadwal: false,
      order: null,
      tujuan: (jenis === 'TOKEN' || jenis === 'TRANSFER') && tujuan.trim() ? tujuan.trim() : null,
      provider: null,
    });
    toast.show('Entri manual masuk keranjang layanan', 'success');
    onClose();
  };
  return (
    <AppSheet visible={visible} onClose={onClose} title="Entri Manual" testID="entri-manual">
      <View style={{ gap: 12 }}>
        <ChipRow wrap label="Jenis layanan">
          {JENIS_MANUAL.map((j) => (
            <Chip key={j} label={JENIS_LABEL[j]!} active={jenis === j} testID={`manual-jenis-${j}`} onPress={() => (j === 'PULSA' ? onPulsa() : setJenis(j))} />
          ))}
        </ChipRow>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Nama Item" />
          <InputIsian value={nama} onChangeText={setNama} placeholder={`cth. ${jenis === 'JASA' ? 'Fotokopi A4' : JENIS_LABEL[jenis]}`} testID="manual-nama" />
        </View>
        {jenis === 'TOKEN' || jenis === 'TRANSFER' ? (
          <View style={{ gap: 4 }}>
            <LabelIsian label={jenis === 'TOKEN' ? 'ID Pelanggan / No. Meter' : 'Rekening Tujuan'} />
            <InputIsian value={tujuan} onChangeText={setTujuan} testID="manual-tujuan" />
          </View>
        ) : null}
        {margin ? (
          <>
            {jenis !== 'JASA' ? (
              <View style={{ gap: 4 }}>
                <LabelIsian label="Nominal" />
                <AmountInput value={nominal} onChangeValue={setNominal} accessibilityLabel="Nominal" />
              </View>
            ) : null}
            <View style={{ gap: 4 }}>
              <LabelIsian label="Modal / unit" />
              <AmountInput value={modal} onChangeValue={setModal} accessibilityLabel="Modal / unit" testID="manual-modal" />
            </View>
            <View style={{ gap: 4 }}>
              <LabelIsian label="Harga Jual / unit" required />
              <AmountInput value={harga} onChangeValue={setHarga} accessibilityLabel="Harga Jual / unit" testID="manual-harga" />
            </View>
          </>
        ) : (
          <>
            <View style={{ gap: 4 }}>
              <LabelIsian label="Nominal Pokok" required />
              <AmountInput value={nominal} onChangeValue={setNominal} accessibilityLabel="Nominal Pokok" testID="manual-pokok" />
            </View>
            <View style={{ gap: 4 }}>
              <LabelIsian label="Fee Admin" required />
              <AmountInput value={fee} onChangeValue={setFee} accessibilityLabel="Fee Admin" testID="manual-fee" />
            </View>
            <View style={{ gap: 4 }}>
              <LabelIsian label="Mode Fee" required />
              <ChipRow wrap label="Mode Fee">
                <Chip label="Dibayar terpisah" active={feeMode === 'SEPARATE'} onPress={() => setFeeMode('SEPARATE')} />
                <Chip label="Dipotong nominal" active={feeMode === 'DEDUCTED'} onPress={() => setFeeMode('DEDUCTED')} testID="manual-dipotong" />
              </ChipRow>
            </View>
          </>
        )}
        {galat ? (
          <Txt v="sekunder" className="text-error-600" testID="manual-galat">
            {galat}
          </Txt>
        ) : null}
        <Button label="Tambah ke Keranjang" onPress={simpan} testID="manual-tambah" />
      </View>
    </AppSheet>
  );
}

export function LayarLayanan() {
  const router = useRouter();
  const toast = useToast();
  const layout = useLayout();
  const akses = useAksesSesi();
  const hak = useHakJual();
  const params = useLocalSearchParams<{ cari?: string }>();
  const q = usePresetLayanan();
  const presets = useMemo(() => q.data ?? [], [q.data]);
  const [cari, setCari] = useState('');
  const [jenis, setJenis] = useState('all');
  const [manual, setManual] = useState(false);
  const [pulsa, setPulsa] = useState<{ nominal: number | null } | null>(null);
  const [jadwal, setJadwal] = useState<{ preset: PresetLayanan; klien: string } | null>(null);
  const [membuat, setMembuat] = useState(false);
  const talentQ = useQueryLayar({ queryKey: ['layanan-talents'], queryFn: () => manageOrderApi.talents(), retry: false, staleTime: 5 * 60_000 });
  const talents = (Array.isArray(talentQ.data) ? talentQ.data : []) as Talent[];
  const items = useServiceCartStore((s) => s.items);
  const menagih = sedangMenagihOrder(items);

  useEffect(() => {
    if (typeof params.cari === 'string') {
      setCari(params.cari);
      setJenis('all');
    }
  }, [params.cari]);

  const jenisAda = jenisHadir(presets);
  const { berjadwal, langsung } = useMemo(() => susunKatalog(presets, cari, jenis), [presets, cari, jenis]);
  const presetPulsa = useMemo(() => presets.filter((p) => p.jenis === 'PULSA').map(presetPulsaDari), [presets]);

  const pilih = useCallback(
    (u: Ubin, sumber: SumberKlik) => {
      if (u.nominalPulsa) return setPulsa({ nominal: u.nominalPulsa });
      const ke = tujuanKlikPreset(u.preset, sumber, sedangMenagihOrder(useServiceCartStore.getState().items));
      // The client id is made as the dialog opens: a resend after a lost answer is the same order.
      if (ke === 'jadwal') return setJadwal({ preset: u.preset, klien: idKlien() });
      useServiceCartStore.getState().addPreset(u.preset);
      toast.show(`"${u.preset.nama}" masuk keranjang layanan${u.preset.perluJadwal ? ' tanpa jadwal' : ''}`, 'success');
    },
    [toast],
  );

  const [lebarDaftar, setLebarDaftar] = useState(0);
  const kolom = kolomKatalog(lebarDaftar);
  const baris = useMemo(() => barisKatalog(berjadwal, langsung, kolom, menagih), [berjadwal, langsung, kolom, menagih]);

  const kosong = !q.isLoading && !berjadwal.length && !langsung.length;
  const isi = (
    <View style={{ flex: 1, minHeight: 0 }}>
      <View style={{ paddingHorizontal: PADDING, paddingTop: PADDING, gap: 14 }}>
        <SearchBar value={cari} onChangeText={setCari} placeholder="Cari layanan…" testID="cari-layanan" padded={false} />
        {jenisAda.length > 1 ? (
          <ChipRow label="Jenis layanan">
            <Chip label="Semua" active={jenis === 'all'} onPress={() => setJenis('all')} />
            {jenisAda.map((j) => (
              <Chip key={j} label={JENIS_LABEL[j]!} active={jenis === j} onPress={() => setJenis(j)} testID={`filter-${j}`} />
            ))}
          </ChipRow>
        ) : null}
        <View style={{ flexDirection: 'row', paddingBottom: 4 }}>
          <Button label="Entri Manual" variant="outline" size="sm" onPress={() => setManual(true)} testID="entri-manual-buka" />
        </View>
        {q.isLoading ? <ListSkeleton rows={4} /> : null}
        {kosong ? (
          <EmptyState
            icon={IkonLayanan}
            title={
              cari.trim()
                ? `Tidak ada layanan cocok dengan "${cari.trim()}"`
                : `Belum ada preset layanan${jenis !== 'all' ? ` jenis ${JENIS_LABEL[jenis]}` : ''} — tambahkan di Preset Layanan, atau pakai "Entri Manual".`
            }
          />
        ) : null}
      </View>
      <View style={{ flex: 1, minHeight: 0 }} onLayout={(e: LayoutChangeEvent) => setLebarDaftar(Math.round(e.nativeEvent.layout.width))}>
        {baris.length && lebarDaftar ? (
          <DaftarKatalog baris={baris} kolom={kolom} menagih={menagih} paddingBawah={layout.hasCartPanel ? 16 : 96} onPilih={pilih} />
        ) : null}
      </View>
    </View>
  );

  return (
    <Screen
      testID="layar-layanan"
      scroll={false}
      bottomInset={false}
      header={{
        title: 'Layanan',
        subtitle: 'Catat jual pulsa, token, jasa & transfer',
        right: (
          <View style={{ flexDirection: 'row', gap: 6 }}>
            {canKelolaPresetLayanan(akses) ? <HeaderAction icon={IkonHarga} label="Preset" teks="Preset" onPress={() => router.push('/(app)/layanan-preset' as never)} testID="buka-preset" /> : null}
            <HeaderAction icon={IkonRiwayat} label="Riwayat" teks="Riwayat" onPress={() => router.push({ pathname: '/(app)/history', params: { filter: 'layanan' } } as never)} />
          </View>
        ),
      }}
    >
      <View style={{ flex: 1, flexDirection: 'row', minHeight: 0 }}>
        <View style={{ flex: 1, minWidth: 0 }}>{isi}</View>
        {layout.hasCartPanel ? (
          <View style={{ width: 380 }}>
            <ServiceCart bentuk="panel" />
          </View>
        ) : null}
      </View>
      {!layout.hasCartPanel ? <BarKeranjangLayanan onPress={() => router.push('/(app)/layanan-cart' as never)} /> : null}
      <EntriManual
        visible={manual}
        onClose={() => setManual(false)}
        onPulsa={() => {
          setManual(false);
          setPulsa({ nominal: null });
        }}
      />
      <JadwalOrderModal
        open={jadwal !== null}
        judul={jadwal?.preset.nama}
        talents={talents}
        busy={membuat}
        onClose={() => setJadwal(null)}
        onError={(m) => toast.show(m, 'error')}
        onSubmit={async (penagihan, order) => {
          const j = jadwal;
          if (!j) return;
          if (penagihan === 'PREPAID') {
            useServiceCartStore.getState().addScheduled(j.preset, order);
            toast.show(`"${j.preset.nama}" masuk keranjang — order dibuat saat checkout`, 'success');
            return setJadwal(null);
          }
          setMembuat(true);
          try {
            const d = (await talentOrderApi.createOrder({ produkId: j.preset.id, namaLayanan: j.preset.nama, ...order }, j.klien)) as { message?: string };
            toast.show(d?.message || 'Order dibuat', 'success');
            setJadwal(null);
          } catch (e) {
            toast.show(e instanceof Error && e.message ? e.message : 'Gagal membuat order', 'error');
          } finally {
            setMembuat(false);
          }
        }}
      />
      <IsiPulsaModal
        visible={pulsa !== null}
        presets={presetPulsa}
        nominalAwal={pulsa?.nominal ?? null}
        bolehUbahHarga={hak.ubahHarga}
        keranjang={items.filter((l) => l.jenis === 'PULSA').map((l) => ({ tujuan: l.tujuan, nominal: l.nominalPokok }))}
        onError={(m) => toast.show(m, 'error')}
        onClose={() => setPulsa(null)}
        onSubmit={(x, lagi) => {
          useServiceCartStore.getState().addPulsa(x);
          toast.show(`${x.nama} → ${x.nomor} masuk keranjang`, 'success');
          if (!lagi) setPulsa(null);
        }}
      />
    </Screen>
  );
}
