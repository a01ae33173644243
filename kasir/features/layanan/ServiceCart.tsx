// The service cart: its own screen on narrow windows, the catalogue's right-hand panel on wide ones.
import { useEffect, useState } from 'react';
import { Pressable, TextInput, View } from 'react-native';
import { useRouter } from 'expo-router';
import { format } from 'date-fns';
import { id as localeId } from 'date-fns/locale';
import { AmountInput, Button, Card, Chip, ChipRow, PengalihDiskon, PercentField, Txt, Uang } from '@/components/kit';
import { useColors } from '@/components/theme';
import { posApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { getPaymentMethods } from '@/lib/db';
import { formatPrice } from '@/lib/format';
import { useHakJual } from '@/features/kasir/hak';
import { IkonBuang, IkonKeranjangDuo, IkonKurang, IkonLayanan, IkonTambahPolos } from '@/features/kasir/ikon';
import { CartModeSwitch, CartSection, CartShell } from '@/features/keranjang/CartShell';
import { CustomerPicker } from '@/features/keranjang/CustomerPicker';
import { klaimDiskonLoyalitas } from '@/features/keranjang/hitung';
import { estimasiDiskonLayanan, estimasiPendapatan, estimateServiceItemTotal, isMarginJenis, JENIS_LABEL } from './estimasi';
import { kuantisasiQtyLayanan, langkahQtyLayanan, parseQtyLayanan } from './kuantitas';
import { isProviderPulsa, LABEL_PROVIDER } from './pulsa';
import { barisBerjadwalTanpaOrder, sedangMenagihOrder } from './rute';
import type { BarisLayanan } from './jenis';
import { useRekamLayanan } from './useRekamLayanan';
import { useServiceCartStore } from './useServiceCartStore';

const PRESET_PERSEN = [0, 5, 10, 15];

function tampilQty(n: number): string {
  return String(Math.round(n * 1000) / 1000).replace('.', ',');
}

function KolomQtyPecahan({ baris }: { baris: BarisLayanan }) {
  const [teks, setTeks] = useState(tampilQty(baris.qty));
  useEffect(() => setTeks(tampilQty(baris.qty)), [baris.qty]);
  return (
    <TextInput
      testID={`qty-${baris.key}`}
      accessibilityLabel={`Jumlah ${baris.nama}`}
      value={teks}
      inputMode="decimal"
      onChangeText={(t) => {
        setTeks(t);
        const n = parseQtyLayanan(t, baris.skalaQty);
        if (n !== null) useServiceCartStore.getState().updateQty(baris.key, n);
      }}
      onBlur={() => setTeks(tampilQty(baris.qty))}
      className="rounded-lg border border-outline-200 bg-background-0 text-typography-900"
      style={{ width: 64, height: 36, textAlign: 'center', fontSize: 15 }}
    />
  );
}

function Stepper({ baris }: { baris: BarisLayanan }) {
  const w = useColors();
  const langkah = langkahQtyLayanan(baris.skalaQty);
  const ubah = (d: number) => useServiceCartStore.getState().updateQty(baris.key, kuantisasiQtyLayanan(baris.qty + d, baris.skalaQty));
  const tombol = (label: string, Ikon: typeof IkonKurang, d: number) => (
    <Pressable
      role="button"
      accessibilityLabel={`${label} ${baris.nama}`}
      onPress={() => ubah(d)}
      className="rounded-lg border border-outline-200 bg-background-50 items-center justify-center"
      style={{ width: 36, height: 36 }}
    >
      <Ikon size={18} color={w.text} />
    </Pressable>
  );
  return (
    <View className="flex-row items-center" style={{ gap: 6 }}>
      {tombol('Kurangi', IkonKurang, -langkah)}
      {baris.skalaQty > 1 ? (
        <KolomQtyPecahan baris={baris} />
      ) : (
        <Txt v="tombol" testID={`qty-${baris.key}`} style={{ minWidth: 28, textAlign: 'center' }}>
          {tampilQty(baris.qty)}
        </Txt>
      )}
      {tombol('Tambah', IkonTambahPolos, langkah)}
    </View>
  );
}

function BarisKeranjang({ baris }: { baris: BarisLayanan }) {
  const w = useColors();
  const s = useServiceCartStore.getState;
  const margin = isMarginJenis(baris.jenis);
  const keterangan =
    (JENIS_LABEL[baris.jenis] ?? 'Jasa') +
    (margin ? ` · ${formatPrice(baris.hargajual)} / unit` : baris.feeMode === 'DEDUCTED' ? ' · fee dipotong nominal' : '');
  const provider = baris.provider && isProviderPulsa(baris.provider) ? LABEL_PROVIDER[baris.provider] : baris.provider;
  const jadwal = baris.order?.jadwal ? new Date(baris.order.jadwal) : null;
  return (
    <Card testID={`baris-layanan-${baris.key}`} style={{ gap: 8 }}>
      <View className="flex-row items-start" style={{ gap: 8 }}>
        <View style={{ flex: 1, gap: 2 }}>
          <Txt v="judulKartu">{baris.nama}</Txt>
          <Txt v="sekunder">{keterangan}</Txt>
          {provider || baris.tujuan ? <Txt v="sekunder">{[provider, baris.tujuan].filter(Boolean).join(' · ')}</Txt> : null}
          {baris.order ? (
            <Txt v="sekunder">
              {jadwal && !Number.isNaN(jadwal.getTime()) ? `${format(jadwal, 'd MMM yyyy', { locale: localeId })}, ${format(jadwal, 'HH.mm')}` : ''}
              {baris.order.pelanggan ? ` · ${baris.order.pelanggan}` : ''}
              {baris.order.existingOrderId ? ' · penagihan' : ''}
            </Txt>
          ) : null}
        </View>
        <Pressable role="button" accessibilityLabel={`Hapus ${baris.nama}`} onPress={() => s().removeItem(baris.key)} style={{ padding: 6 }}>
          <IkonBuang size={20} color={w.error} />
        </Pressable>
      </View>
      {!margin ? (
        <View className="flex-row" style={{ gap: 8 }}>
          <View style={{ flex: 1, gap: 4 }}>
            <Txt v="mungil">Nominal Pokok</Txt>
            <AmountInput value={baris.nominalPokok} onChangeValue={(n) => s().updatePokok(baris.key, n)} accessibilityLabel={`Nominal Pokok ${baris.nama}`} testID={`pokok-${baris.key}`} />
          </View>
          <View style={{ flex: 1, gap: 4 }}>
            <Txt v="mungil">Fee</Txt>
            <AmountInput value={baris.fee} onChangeValue={(n) => s().updateFee(baris.key, n)} accessibilityLabel={`Fee ${baris.nama}`} testID={`fee-${baris.key}`} />
          </View>
        </View>
      ) : null}
      <View className="flex-row items-center justify-between">
        {margin && !baris.order ? <Stepper baris={baris} /> : <Txt v="sekunder">{baris.order ? '1 order' : '1 transaksi'}</Txt>}
        <Uang nilai={estimateServiceItemTotal(baris)} v="uang" testID={`total-${baris.key}`} />
      </View>
    </Card>
  );
}

export function ServiceCart({ bentuk = 'layar' }: { bentuk?: 'layar' | 'panel' }) {
  const router = useRouter();
  const hak = useHakJual();
  const items = useServiceCartStore((s) => s.items);
  const pelangganKode = useServiceCartStore((s) => s.pelangganKode);
  const pelangganNama = useServiceCartStore((s) => s.pelangganNama);
  const diskonPersen = useServiceCartStore((s) => s.diskonPersen);
  const diskonNominal = useServiceCartStore((s) => s.diskonNominal);
  const diskonLoyalitas = useServiceCartStore((s) => s.diskonLoyalitas);
  const loyal = useQueryLayar({
    queryKey: ['layanan-loyalitas', pelangganKode],
    queryFn: () => posApi.loyalitas(pelangganKode!, 'JASA'),
    enabled: Boolean(pelangganKode),
    retry: false,
    staleTime: 60_000,
  });
  const tawaran = pelangganKode && (loyal.data as { memenuhi?: boolean } | undefined)?.memenuhi ? (loyal.data as { diskonPersen: number; alasan?: string }) : null;
  const diterapkan = klaimDiskonLoyalitas(diskonLoyalitas, diskonPersen) === 'LOYALITAS';
  const [modeDiskon, setModeDiskon] = useState<'persen' | 'rupiah'>('persen');
  const [metodeList, setMetodeList] = useState<string[]>(['TUNAI']);
  const [metode, setMetode] = useState('TUNAI');
  const [pilihPelanggan, setPilihPelanggan] = useState(false);
  const { rekam, sibuk } = useRekamLayanan({ bolehDiskon: hak.diskon, metode });

  useEffect(() => {
    getPaymentMethods()
      .then((m) => {
        const daftar = m.length ? m : ['TUNAI'];
        setMetodeList(daftar);
        setMetode((x) => (daftar.includes(x) ? x : daftar[0]!));
      })
      .catch(() => {});
  }, []);

  const diskon = hak.diskon ? estimasiDiskonLayanan(items, diskonPersen, diskonNominal) : 0;
  const tanpaOrder = sedangMenagihOrder(items) ? [] : barisBerjadwalTanpaOrder(items);
  const rows = [
    ...(diskon > 0 ? [{ label: diskonPersen > 0 ? `Diskon ${String(diskonPersen).replace('.', ',')}%` : 'Diskon', nilai: -diskon }] : []),
    { label: 'Estimasi pendapatan toko', nilai: estimasiPendapatan(items, diskon) },
  ];
  const grand = items.reduce((a, l) => a + estimateServiceItemTotal(l), 0);

  return (
    <CartShell
      bentuk={bentuk}
      testID={bentuk === 'panel' ? 'panel-keranjang-layanan' : 'layar-keranjang-layanan'}
      title="Keranjang"
      icon={IkonLayanan}
      subtitle={`${items.length} item · Layanan`}
      headerRight={bentuk === 'layar' ? <CartModeSwitch aktif="layanan" jumlahLayanan={items.length} /> : undefined}
      itemCount={items.length}
      kosong={{ icon: IkonKeranjangDuo, title: 'Keranjang layanan kosong', actionLabel: 'Pilih Layanan', onAction: () => router.replace('/(app)/layanan' as never) }}
      hintKosong="Ketuk layanan di kiri untuk mulai menambahkan."
      summaryRows={rows}
      totalLabel="DIBAYAR PELANGGAN"
      total={grand - diskon}
      footerNote={<Txt v="mungil">Estimasi — nilai final dihitung server saat sinkron.</Txt>}
      action={{ testID: 'catat-layanan', label: 'Catat Transaksi Layanan', busy: sibuk, busyLabel: 'Memproses...', onPress: () => void rekam() }}
      dialogs={
        <CustomerPicker
          visible={pilihPelanggan}
          terpilih={pelangganKode}
          onClose={() => setPilihPelanggan(false)}
          onPick={(c) => {
            useServiceCartStore.getState().setPelanggan(c?.kode ?? null, c ? c.nama ?? c.kode : null);
            setPilihPelanggan(false);
          }}
        />
      }
    >
      {tanpaOrder.length ? (
        <Card testID="peringatan-tanpa-order" className="border-warning-300 bg-warning-50" style={{ gap: 4 }}>
          <Txt v="tombol" className="text-warning-800">{`${tanpaOrder.map((l) => l.nama).join(', ')} tidak dijadwalkan`}</Txt>
          <Txt v="sekunder">
            Tidak ada order yang dibuat, jadi talent tidak menerima tugasnya. Bila perlu dijadwalkan, hapus barisnya lalu pakai tombol "Jadwal" di katalog.
          </Txt>
        </Card>
      ) : null}
      {items.map((l) => (
        <BarisKeranjang key={l.key} baris={l} />
      ))}
      <CartSection title="Pelanggan">
        <Pressable role="button" testID="pilih-pelanggan-layanan" onPress={() => setPilihPelanggan(true)} className="rounded-xl border border-outline-200 bg-background-0" style={{ padding: 12, flexDirection: 'row', alignItems: 'center', gap: 8 }}>
          <Txt v={pelangganNama ? 'tombol' : 'sekunder'} style={{ flex: 1 }}>
            {pelangganNama ?? 'Pelanggan umum — ketuk untuk memilih'}
          </Txt>
          {pelangganNama ? (
            <Pressable role="button" onPress={() => useServiceCartStore.getState().setPelanggan(null, null)}>
              <Txt v="tombolKecil" className="text-error-600">Lepas</Txt>
            </Pressable>
          ) : null}
        </Pressable>
        {tawaran ? (
          <View testID="tawaran-loyalitas-layanan" className="rounded-2xl border border-primary-200 bg-background-success" style={{ padding: 12, gap: 6 }}>
            <Txt v="badanTegas">{`Pelanggan setia — tawarkan diskon ${String(tawaran.diskonPersen).replace('.', ',')}%`}</Txt>
            {tawaran.alasan ? <Txt v="redup">{tawaran.alasan}</Txt> : null}
            {hak.diskon ? (
              <Button
                label={diterapkan ? 'Diterapkan' : 'Terapkan'}
                size="sm"
                fullWidth={false}
                variant={diterapkan ? 'secondary' : 'primary'}
                disabled={diterapkan}
                onPress={() => {
                  setModeDiskon('persen');
                  useServiceCartStore.getState().terapkanDiskonLoyalitas(tawaran.diskonPersen);
                }}
                testID="terapkan-loyalitas-layanan"
              />
            ) : (
              <Txt v="sekunder">Minta pemilik menerapkan diskon</Txt>
            )}
          </View>
        ) : null}
      </CartSection>
      {hak.diskon ? (
        <CartSection title="Diskon" right={<PengalihDiskon mode={modeDiskon} onUbah={(m) => { setModeDiskon(m); useServiceCartStore.getState().setDiskonPersen(0); }} />}>
          {modeDiskon === 'persen' ? (
            <PercentField label="Diskon (%)" value={diskonPersen} presets={PRESET_PERSEN} desimal onChangeValue={(p) => useServiceCartStore.getState().setDiskonPersen(p)} />
          ) : (
            <AmountInput value={diskonNominal} onChangeValue={(n) => useServiceCartStore.getState().setDiskonNominal(n)} accessibilityLabel="Diskon rupiah" testID="diskon-rupiah-layanan" />
          )}
          {diskon > 0 ? <Txt v="uang" className="text-error-600">{`\u2212 ${formatPrice(diskon)}`}</Txt> : null}
          <Txt v="mungil">Berlaku untuk pulsa, token, dan jasa — tidak untuk transfer/tarik tunai. Tidak boleh melebihi margin.</Txt>
        </CartSection>
      ) : null}
      <CartSection title="Metode Pembayaran">
        <ChipRow wrap label="Metode Pembayaran">
          {metodeList.map((m) => (
            <Chip key={m} label={m} active={m === metode} onPress={() => setMetode(m)} testID={`metode-${m}`} />
          ))}
        </ChipRow>
      </CartSection>
    </CartShell>
  );
}
