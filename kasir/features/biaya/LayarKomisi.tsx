// "Komisi Sales": what each salesman earned in the period, not yet collected and ready to pay; the salesman
// filter narrows both lists on the page (the server is asked for the whole period once).
import { View } from 'react-native';
import { EmptyState, LayarPeta, ModuleLinks, MuatGalat, MuatHalaman, PressableCard, Card, Screen, StatsCard, StatsRow, StatusBadge, Txt, type BidangFilter } from '@/components/kit';
import { useColors } from '@/components/theme';
import { komisiApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency, rentangSingkat, tanggalSingkat } from '@/lib/format';
import { ReportControls, useFilterLaporan } from '@/features/perkakas';
import { ketukSalesman, labelKonteks, saringKomisi, statusKomisi, type LaporanKomisi } from './komisi';

export function LayarKomisi() {
  const w = useColors();
  const filter = useFilterLaporan();
  const { start, end } = filter.rentang;
  const q = useQueryLayar({ queryKey: ['komisi', start, end], queryFn: () => komisiApi.laporan({ start, end }) as Promise<LaporanKomisi>, staleTime: 30_000 });
  const pilih = filter.nilai('salesman');
  const salesman = typeof pilih === 'string' && pilih ? pilih : null;
  const semua = q.data?.ringkasan ?? [];
  const bidang: BidangFilter[] = [{ key: 'salesman', label: 'Salesman', options: semua.map((r) => ({ value: r.salesmanId, label: r.nama })) }];
  const d = saringKomisi(q.data, salesman);

  return (
    <LayarPeta nama="Komisi Sales">
      <Screen
        testID="layar-komisi"
        header={{ title: 'Komisi Sales', subtitle: rentangSingkat(start, end), showBack: true }}
        atasIsi={
          <>
            <ModuleLinks current="komisi" />
            <ReportControls state={filter} fields={bidang} />
          </>
        }
        contentStyle={{ padding: 16, gap: 12 }}
      >
        {q.isError && !q.data ? (
          <MuatGalat error={new Error(pesanGalat(q.error, 'Gagal memuat komisi'))} onRetry={() => void q.refetch()} />
        ) : !q.data ? (
          <MuatHalaman />
        ) : d.ringkasan.length === 0 ? (
          <EmptyState title="Belum ada komisi" description={`Tidak ada nota berkomisi pada ${filter.labelPeriode.toLowerCase()}.`} />
        ) : (
          <>
            <StatsRow>
              <StatsCard title="Diakru" value={formatCurrency(d.diakru)} />
              <StatsCard title="Belum tertagih" value={formatCurrency(d.belum)} variant="warning" />
              <StatsCard title="Siap dibayar" value={formatCurrency(d.siap)} variant="success" />
            </StatsRow>
            <Txt v="judulBagian">Per Salesman</Txt>
            {d.ringkasan.map((r) => (
              <PressableCard
                key={r.salesmanId}
                accessibilityLabel={`Saring ${r.nama}`}
                onPress={() => filter.setFilter('salesman', ketukSalesman(salesman, r.salesmanId))}
                className={salesman === r.salesmanId ? 'border-primary-500' : undefined}
                style={{ gap: 4 }}
              >
                <View style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                  <Txt v="judulKartu" style={{ flexShrink: 1 }}>{r.nama}</Txt>
                  <Txt v="badanTegas" style={{ color: w.success }}>{formatCurrency(r.siapDibayar)}</Txt>
                </View>
                <Txt v="mungil">{`${r.jumlahNota} nota · diakru ${formatCurrency(r.nominal)} · belum tertagih ${formatCurrency(r.belumTertagih)}`}</Txt>
              </PressableCard>
            ))}
            <Txt v="judulBagian">Rincian per Nota</Txt>
            {d.rincian.map((n) => {
              const st = statusKomisi(n.status);
              return (
                <Card key={`${n.salesmanId}-${n.nota}`} testID={`nota-komisi-${n.nota}`} style={{ gap: 4 }}>
                  <View style={{ flexDirection: 'row', justifyContent: 'space-between', alignItems: 'center', gap: 8 }}>
                    <Txt v="badanTegas">{n.nota}</Txt>
                    <StatusBadge label={st.label} tone={st.nada} />
                  </View>
                  <Txt v="mungil">{`${tanggalSingkat(n.tanggal)} · ${labelKonteks(n.konteks)}`}</Txt>
                  <Txt v="sekunder">{`${formatCurrency(n.tertagih)} / ${formatCurrency(n.nominal)}`}</Txt>
                </Card>
              );
            })}
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
