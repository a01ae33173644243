// "Laporan": the period's profit and loss with the latest operating expenses, exported as "Laba Rugi".
import { View } from 'react-native';
import { Card, EmptyState, KeyValueRow, LayarPeta, ListSkeleton, ModuleLinks, MuatGalat, Screen, StatsCard, StatsRow, Txt, Uang } from '@/components/kit';
import { useColors } from '@/components/theme';
import { adminApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency, tanggalSingkat } from '@/lib/format';
import { ReportControls, TombolEkspor, useFilterLaporan, type FormatEkspor, type JawabanEkspor } from '@/features/perkakas';
import { hitunganLabaRugi, teksMargin, uangKurung } from './logika';

interface JawabanLabaRugi {
  financials?: Record<string, number | null | undefined>;
  details?: { salesCount?: number; transaksiJasa?: number; transaksiLayananLain?: number; layananCount?: number };
  operational?: { recent?: { no: number | string; nama: string; tanggal: string; tipe: string; biaya: number }[] };
}

const ambilAngka = (f: Record<string, unknown> | undefined, k: string, cadangan?: string) => {
  const v = f?.[k] ?? (cadangan ? f?.[cadangan] : undefined);
  return typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0;
};

function BarisKurung({ label, nilai, tegas }: { label: string; nilai: number; tegas?: boolean }) {
  const w = useColors();
  const u = uangKurung(nilai);
  return <KeyValueRow label={label} penekanan={tegas} value={<Txt v={tegas ? 'judulBagian' : 'sekunder'} style={u.negatif ? { color: w.error } : undefined}>{u.teks}</Txt>} />;
}

export function LayarLabaRugi() {
  const w = useColors();
  const filter = useFilterLaporan();
  const { start, end } = filter.rentang;
  const q = useQueryLayar({ queryKey: ['admin-reports', start, end], queryFn: () => adminApi.reports(start, end) as Promise<JawabanLabaRugi>, staleTime: 60_000 });
  const f = q.data?.financials as Record<string, unknown> | undefined;
  const laba = ambilAngka(f, 'netProfit');
  const layananLain = ambilAngka(f, 'layananLain', 'layananIncome');
  const jasaBruto = ambilAngka(f, 'jasaOmzetBruto');
  const fee = ambilAngka(f, 'feeTalent');
  const gaji = ambilAngka(f, 'gajiTalent');
  const biaya = q.data?.operational?.recent ?? [];
  const ambilEkspor = (format: FormatEkspor) => adminApi.eksporLabaRugi(start, end, format) as Promise<JawabanEkspor>;

  return (
    <LayarPeta nama="Laporan">
      <Screen
        testID="layar-laba-rugi"
        header={{ title: 'Laporan', subtitle: 'Ringkasan laba rugi & biaya', showBack: true, right: f ? <TombolEkspor ambil={ambilEkspor} judul="Laba Rugi" /> : undefined }}
        atasIsi={
          <>
            <ModuleLinks current="reports" />
            <ReportControls state={filter} />
          </>
        }
        contentStyle={{ padding: 16, gap: 12 }}
      >
        {q.isPending ? (
          <ListSkeleton rows={4} />
        ) : q.isError && !q.data ? (
          <MuatGalat error={new Error(pesanGalat(q.error, 'Gagal memuat laporan'))} onRetry={() => void q.refetch()} />
        ) : (
          <>
            <Card testID="kartu-laba-bersih" style={{ gap: 6 }}>
              <Txt v="labelMungil">Laba Bersih</Txt>
              <Uang nilai={laba} v="uangBesar" testID="laba-bersih" style={{ color: laba >= 0 ? w.brand : w.error }} />
              <Txt v="sekunder">{`Margin bersih ${teksMargin(f?.marginBersihTotal ?? f?.netMargin)} · ${hitunganLabaRugi(q.data?.details)}`}</Txt>
            </Card>
            <StatsRow>
              <StatsCard title="Pendapatan" value={formatCurrency(ambilAngka(f, 'pendapatan', 'revenue'))} variant="primary" />
              <StatsCard title="Modal barang (HPP)" value={formatCurrency(ambilAngka(f, 'cogs'))} />
              <StatsCard title="Laba Kotor" value={formatCurrency(ambilAngka(f, 'labaKotorTotal', 'grossProfit'))} variant="success" />
              <StatsCard title="Biaya Operasional" value={formatCurrency(ambilAngka(f, 'expenses'))} variant="warning" />
            </StatsRow>
            {layananLain > 0 ? (
              <Card style={{ gap: 4 }}>
                <Txt v="judulKartu">Pendapatan Layanan Lain</Txt>
                <Txt v="sekunder">{`Margin pulsa/token + fee jasa kas (${Number(q.data?.details?.transaksiLayananLain ?? q.data?.details?.layananCount) || 0} trx)`}</Txt>
                <Uang nilai={layananLain} v="uangTotal" />
              </Card>
            ) : null}
            {jasaBruto > 0 || fee !== 0 || gaji > 0 ? (
              <Card testID="kartu-usaha-jasa" style={{ gap: 2 }}>
                <Txt v="judulKartu">Usaha Jasa</Txt>
                <BarisKurung label="Omzet jasa (bruto)" nilai={jasaBruto} />
                <BarisKurung label="Modal / bahan jasa" nilai={-ambilAngka(f, 'jasaModal')} />
                <BarisKurung label="Fee talent (bagi hasil)" nilai={-fee} />
                <BarisKurung label="Gaji talent (akrual)" nilai={-gaji} />
                <BarisKurung label="Laba kotor jasa" nilai={ambilAngka(f, 'jasaLabaKotor')} tegas />
              </Card>
            ) : null}
            <Txt v="judulBagian">Biaya Operasional Terbaru</Txt>
            {biaya.length === 0 ? (
              <EmptyState title="Tidak ada biaya pada periode ini" />
            ) : (
              biaya.map((b) => (
                <Card key={String(b.no)} style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
                  <View style={{ flex: 1, gap: 2 }}>
                    <Txt v="badanTegas">{b.nama}</Txt>
                    <Txt v="mungil">{`${tanggalSingkat(b.tanggal)} · ${b.tipe}`}</Txt>
                  </View>
                  <Txt v="badanTegas" style={{ color: w.error }}>{`-${formatCurrency(b.biaya)}`}</Txt>
                </Card>
              ))
            )}
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
