// Price history of one product: search and choose it, the period and price column, a line chart of the
// chosen prices and one card per change (dates read as local dates, as the chart's).
import { useEffect, useState } from 'react';
import { Pressable, useWindowDimensions, View } from 'react-native';
import { LineChart } from 'react-native-gifted-charts';
import {
  Card, EmptyState, IkonKotak, MuatGalat, ModuleLinks, Screen, SearchBar, StatsCard, StatsRow, StatusBadge, TombolTampilkanLagi, Txt, useBatasTampil,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { priceHistoryApi, productApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency } from '@/lib/format';
import { ReportControls, useFilterLaporan } from '@/features/perkakas';
import { labelSumber, periodeRiwayatBawaan, seriGrafikHarga, tanggalLokalIso, type PerubahanHarga } from './variasi';

const ringkas = new Intl.NumberFormat('id-ID', { notation: 'compact', maximumFractionDigits: 1 });
const KOLOM = [{ key: 'kolom', label: 'Kolom harga', options: [{ value: 'all', label: 'Semua' }, { value: 'hargabeli', label: 'Harga beli' }, { value: 'hargajual', label: 'Harga jual' }] }];

interface Produk {
  kode: string;
  nama: string;
  hargajual?: number;
}

function Grafik({ rows, field }: { rows: PerubahanHarga[]; field: 'hargabeli' | 'hargajual' }) {
  const w = useColors();
  const { width } = useWindowDimensions();
  const seri = seriGrafikHarga(rows, field);
  if (seri.length < 2) return null;
  const lebar = Math.max(200, Math.min(width, 720) - 96);
  const jarak = Math.max(28, Math.floor((Math.min(width, 720) - 140) / seri.length));
  return (
    <Card testID="grafik-harga" style={{ gap: 8 }}>
      <Txt v="judulKartu">{field === 'hargabeli' ? 'Harga beli dari waktu ke waktu' : 'Harga jual dari waktu ke waktu'}</Txt>
      <LineChart
        data={seri.map((s) => ({ ...s, labelTextStyle: { color: w.textMuted, fontSize: 10 } }))}
        width={lebar}
        height={140}
        noOfSections={3}
        curved
        isAnimated={false}
        spacing={jarak}
        color={w.brand}
        dataPointsColor={w.brand}
        thickness={2}
        yAxisTextStyle={{ color: w.textMuted, fontSize: 10 }}
        xAxisColor={w.border}
        yAxisColor={w.border}
        rulesColor={w.border}
        formatYLabel={(v: string) => ringkas.format(Number(v))}
      />
    </Card>
  );
}

export function LayarRiwayatHarga() {
  const w = useColors();
  const [ketik, setKetik] = useState('');
  const [cari, setCari] = useState('');
  const [produk, setProduk] = useState<Produk | null>(null);
  const filter = useFilterLaporan(periodeRiwayatBawaan());
  useEffect(() => {
    const t = setTimeout(() => setCari(ketik.trim()), 300);
    return () => clearTimeout(t);
  }, [ketik]);
  const hasil = useQueryLayar({
    queryKey: ['price-history-search', cari],
    queryFn: async () => ((await productApi.list(cari, 1, 'all')) as { products?: Produk[] })?.products ?? [],
    enabled: produk === null && cari.length >= 2,
    staleTime: 60_000,
  });
  const kolom = filter.nilai('kolom');
  const field = kolom === 'hargabeli' || kolom === 'hargajual' ? kolom : null;
  const { start, end } = filter.rentang;
  const riwayat = useQueryLayar({
    queryKey: ['price-history', produk?.kode, field, start, end],
    queryFn: async () => (await priceHistoryApi.get(produk!.kode, { ...(field ? { field } : {}), start, end })) as { rows?: PerubahanHarga[]; product?: { hargabeli?: number; hargajual?: number } },
    enabled: produk !== null,
    staleTime: 300_000,
  });
  const rows = Array.isArray(riwayat.data?.rows) ? riwayat.data.rows : [];
  // The chart takes every change; the cards come 50 at a time.
  const kartu = useBatasTampil(rows, 50);

  return (
    <Screen
      testID="layar-riwayat-harga"
      header={{ title: 'Riwayat Harga', subtitle: produk?.nama ?? 'Pilih produk untuk melihat perubahan harga', titleIcon: IkonKotak, showBack: true }}
      contentStyle={{ gap: 12 }}
    >
      <ModuleLinks current="price-history" />
      {produk === null ? (
        <View style={{ gap: 8 }}>
          <SearchBar testID="cari-produk-harga" value={ketik} onChangeText={setKetik} placeholder="Cari produk…" />
          {cari.length >= 2 ? (
            <Card testID="hasil-produk-harga" style={{ gap: 4 }}>
              {hasil.isLoading ? (
                <Txt v="sekunder">Mencari…</Txt>
              ) : hasil.isError ? (
                <MuatGalat error={hasil.error} onRetry={() => void hasil.refetch()} />
              ) : (hasil.data ?? []).length === 0 ? (
                <Txt v="sekunder">Tidak ada produk cocok</Txt>
              ) : (
                (hasil.data ?? []).slice(0, 8).map((p) => (
                  <Pressable key={p.kode} role="button" accessibilityLabel={`Pilih ${p.nama}`} onPress={() => setProduk(p)} style={{ paddingVertical: 8 }}>
                    <Txt v="badanTegas">{p.nama}</Txt>
                    <Txt v="mungil">{`${p.kode} · jual ${formatCurrency(p.hargajual ?? 0)}`}</Txt>
                  </Pressable>
                ))
              )}
            </Card>
          ) : null}
        </View>
      ) : (
        <View style={{ gap: 12 }}>
          <Pressable
            testID="ganti-produk"
            role="button"
            accessibilityLabel="Ganti produk"
            onPress={() => {
              setProduk(null);
              setKetik('');
              setCari('');
            }}
            style={{ alignSelf: 'flex-start', paddingHorizontal: 12, paddingVertical: 6, borderRadius: 999, borderWidth: 1, borderColor: w.brand }}
          >
            <Txt v="badanTegas" style={{ color: w.brand }}>{`${produk.nama} (${produk.kode}) ✕`}</Txt>
          </Pressable>
          <ReportControls state={filter} fields={KOLOM} />
          {riwayat.isError && !riwayat.data ? <MuatGalat error={riwayat.error} onRetry={() => void riwayat.refetch()} /> : null}
          {rows.length > 1 ? <Grafik rows={rows} field={field ?? 'hargajual'} /> : null}
          <StatsRow>
            <StatsCard title="Harga beli kini" value={formatCurrency(riwayat.data?.product?.hargabeli ?? 0)} />
            <StatsCard title="Harga jual kini" value={formatCurrency(riwayat.data?.product?.hargajual ?? 0)} variant="primary" />
          </StatsRow>
          {riwayat.data && rows.length === 0 ? (
            <EmptyState title="Tidak ada perubahan harga" description="Belum ada perubahan harga beli maupun jual pada periode ini." />
          ) : null}
          {kartu.tampil.map((r) => {
            const jual = r.field.startsWith('hargajual');
            const tipe = r.field.includes(':') ? r.field.slice(r.field.indexOf(':') + 1) : null;
            const naik = r.newValue > r.oldValue;
            return (
              <Card key={r.id} testID={`perubahan-${r.id}`} style={{ gap: 6 }}>
                <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
                  <StatusBadge label={jual ? (tipe ? `Jual · ${tipe}` : 'Jual') : 'Beli'} tone={jual ? 'primary' : 'neutral'} />
                  <Txt v="mungil">{[tanggalLokalIso(r.createdAt), labelSumber(r.source), r.refNota].filter(Boolean).join(' · ')}</Txt>
                </View>
                <View style={{ flexDirection: 'row', alignItems: 'baseline', gap: 8 }}>
                  <Txt v="sekunder" style={{ textDecorationLine: 'line-through' }}>{formatCurrency(r.oldValue)}</Txt>
                  <Txt v="badanTegas" style={{ color: naik ? w.error : w.success }}>{formatCurrency(r.newValue)}</Txt>
                </View>
                <Txt v="mungil">{`oleh ${r.changedBy || '—'}${r.note ? ` · ${r.note}` : ''}`}</Txt>
              </Card>
            );
          })}
          <TombolTampilkanLagi sisa={kartu.sisa} onPress={kartu.tampilkanLagi} satuan="perubahan" />
        </View>
      )}
    </Screen>
  );
}
