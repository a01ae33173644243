// "Biaya Program Loyalitas": what the loyalty offer cost in discounts over a period. The figures come from the
// server; a user without report access gets an answer without `laporan` and sees why.
import { View } from 'react-native';
import { keepPreviousData } from '@tanstack/react-query';
import { KeyValueRow, LayarPeta, MuatGalat, MuatHalaman, ModuleLinks, Screen, Section, StatsCard, StatsRow, Txt, useRefresh } from '@/components/kit';
import { loyalitasApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency } from '@/lib/format';
import { labelBulanLoyalitas } from '@/features/keranjang/loyalitas';
import { ReportControls, useFilterLaporan } from '@/features/perkakas';
import { angkaLoyalitas } from './logika';

type Laporan = {
  totalDiskon?: unknown;
  diskonManual?: unknown;
  jumlahTransaksi?: unknown;
  pelangganUnik?: unknown;
  omzet?: unknown;
  perBulan?: { bulan: string; transaksi: unknown; diskon: unknown }[];
  pelangganTeratas?: { kode: string; nama?: string | null; transaksi: unknown; diskon: unknown }[];
};

export function BiayaLoyalitas({ laporan }: { laporan: Laporan }) {
  const n = angkaLoyalitas;
  const bulan = Array.isArray(laporan.perBulan) ? laporan.perBulan : [];
  const atas = Array.isArray(laporan.pelangganTeratas) ? laporan.pelangganTeratas : [];
  return (
    <View style={{ gap: 16 }}>
      <StatsRow>
        <StatsCard title="Biaya diskon loyalitas" value={formatCurrency(n(laporan.totalDiskon))} variant="warning" mono description={`Diskon manual periode ini: ${formatCurrency(n(laporan.diskonManual))}`} />
        <StatsCard title="Transaksi" value={String(n(laporan.jumlahTransaksi))} variant="info" description="Nota & struk yang menerima diskon loyalitas" />
        <StatsCard title="Pelanggan" value={String(n(laporan.pelangganUnik))} variant="primary" description="Pelanggan setia yang memakai tawaran" />
        <StatsCard title="Omzet transaksi tersebut" value={formatCurrency(n(laporan.omzet))} variant="success" mono description="Nilai yang tetap dibayar, sesudah diskon" />
      </StatsRow>
      <Section label="Per bulan">
        {bulan.length ? (
          bulan.map((b) => <KeyValueRow key={b.bulan} label={`${labelBulanLoyalitas(b.bulan)} · ${n(b.transaksi)} transaksi`} value={formatCurrency(n(b.diskon))} />)
        ) : (
          <Txt v="redup">Belum ada diskon loyalitas di periode ini.</Txt>
        )}
      </Section>
      <Section label="Pelanggan teratas">
        {atas.length ? (
          atas.map((p) => <KeyValueRow key={p.kode} label={`${p.nama || p.kode} · ${n(p.transaksi)} transaksi`} value={formatCurrency(n(p.diskon))} />)
        ) : (
          <Txt v="redup">Belum ada pelanggan yang memakai tawaran.</Txt>
        )}
      </Section>
    </View>
  );
}

export function LayarLoyalitas() {
  const filter = useFilterLaporan();
  const { start, end } = filter.rentang;
  const q = useQueryLayar({
    queryKey: ['loyalitas-program', start, end],
    queryFn: async () => (await loyalitasApi.program(start, end)) as { laporan?: Laporan },
    staleTime: 30_000,
    placeholderData: keepPreviousData,
  });
  const refresh = useRefresh(q.isFetching, () => q.refetch());
  const laporan = q.data?.laporan;
  return (
    <LayarPeta nama="Biaya Program Loyalitas">
      <Screen
        testID="layar-loyalitas"
        header={{ title: 'Biaya Program Loyalitas', subtitle: 'Diskon yang terpakai dari program', showBack: true }}
        refreshControl={refresh.control}
        contentStyle={{ paddingBottom: 16 }}
      >
        <ModuleLinks current="customer-loyalty" />
        {laporan ? <ReportControls state={filter} /> : null}
        <View style={{ paddingHorizontal: 16, gap: 12, paddingTop: 8 }}>
          {q.isError && !q.data ? (
            <MuatGalat error={q.error} onRetry={() => void q.refetch()} />
          ) : q.isPending ? (
            <MuatHalaman />
          ) : laporan ? (
            <>
              <Txt v="sekunder">Diskon yang diterapkan dari tawaran loyalitas di kasir POS, layanan, dan HP.</Txt>
              <BiayaLoyalitas laporan={laporan} />
            </>
          ) : (
            <Txt v="sekunder">Biaya program hanya bisa dilihat pemegang akses Laporan.</Txt>
          )}
        </View>
      </Screen>
    </LayarPeta>
  );
}
