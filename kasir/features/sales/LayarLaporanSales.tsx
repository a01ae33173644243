// His reports: one chip per kind, the period (but for the stock position), and the answer shown as values,
// titled cards and tables.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { Card, Chip, ChipRow, EmptyState, KeyValueRow, ListSkeleton, Screen, SectionLabel, Txt, useToast } from '@/components/kit';
import { salesApi } from '@/lib/api';
import type { JenisLaporanSales } from '@/lib/api/kelompok/lapangan';
import { useQueryLayar } from '@/lib/cache/kait';
import { DataTableScroll, ReportControls, useFilterLaporan } from '@/features/perkakas';
import { pesanDari } from './data';
import { formatReportValue, kolomAngka, labelize, laporanKosong, susunLaporan } from './logika';

const JENIS: { v: JenisLaporanSales; label: string }[] = [
  { v: 'summary', label: 'Ringkasan' },
  { v: 'revenue', label: 'Omzet' },
  { v: 'gross-profit', label: 'Laba Kotor' },
  { v: 'net-profit', label: 'Laba Bersih' },
  { v: 'expenses', label: 'Pengeluaran' },
  { v: 'deposits', label: 'Setoran' },
  { v: 'stock-assets', label: 'Nilai Stok' },
];

export function LayarLaporanSales() {
  const toast = useToast();
  const f = useFilterLaporan();
  const [jenis, setJenis] = useState<JenisLaporanSales>('summary');
  const stok = jenis === 'stock-assets';
  const { start, end } = f.rentang;
  const q = useQueryLayar({
    queryKey: ['sales-report', jenis, start, end],
    queryFn: () => salesApi.report(jenis, stok ? {} : { startDate: start, endDate: end }),
    staleTime: 60_000,
  });
  useEffect(() => {
    if (q.error) toast.show(pesanDari(q.error, 'Gagal memuat laporan'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [q.error]);
  const opsi = { jumlahSebagaiQty: stok };
  const b = susunLaporan(q.data, opsi);
  return (
    <Screen testID="layar-sales-laporan" header={{ title: 'Laporan', subtitle: stok ? 'Posisi stok saat ini' : f.labelPeriode, showBack: true }} contentStyle={{ padding: 16, gap: 12 }}>
      <ChipRow label="Jenis laporan">
        {JENIS.map((j) => (
          <Chip key={j.v} label={j.label} active={jenis === j.v} onPress={() => setJenis(j.v)} testID={`laporan-${j.v}`} />
        ))}
      </ChipRow>
      {!stok ? (
        <View style={{ marginHorizontal: -16 }}>
          <ReportControls state={f} />
        </View>
      ) : null}
      {q.isLoading ? (
        <ListSkeleton rows={4} padded={false} />
      ) : q.isError ? (
        <EmptyState title="Gagal memuat laporan" description={pesanDari(q.error, 'Coba lagi sebentar lagi.')} action={{ label: 'Coba lagi', onPress: () => void q.refetch() }} />
      ) : laporanKosong(b) ? (
        stok ? (
          <EmptyState title="Belum ada stok titipan" />
        ) : (
          <EmptyState title="Belum ada data pada periode ini" description="Coba rentang yang lebih panjang lewat tombol Filter." />
        )
      ) : (
        <>
          {b.nilai.length ? (
            <Card testID="laporan-nilai" style={{ gap: 4 }}>
              {b.nilai.map((n) => (
                <KeyValueRow key={n.label} label={n.label} value={n.teks} />
              ))}
            </Card>
          ) : null}
          {b.kartu.map((k) => (
            <Card key={k.judul} style={{ gap: 4 }}>
              <Txt v="judulKartu">{k.judul}</Txt>
              {k.nilai.map((n) => (
                <KeyValueRow key={n.label} label={n.label} value={n.teks} />
              ))}
            </Card>
          ))}
          {b.tabel.map((t) => (
            <View key={t.judul} style={{ gap: 6 }}>
              <SectionLabel>{t.judul}</SectionLabel>
              <DataTableScroll
                rows={t.baris}
                keyExtractor={(_r, i) => String(i)}
                columns={t.kolom.map((k) => ({
                  key: k,
                  header: labelize(k),
                  align: kolomAngka(t.baris, k) ? ('right' as const) : ('left' as const),
                  cell: (r: Record<string, unknown>) => <Txt v="badan">{formatReportValue(r[k], k, opsi) ?? ''}</Txt>,
                }))}
              />
            </View>
          ))}
        </>
      )}
    </Screen>
  );
}
