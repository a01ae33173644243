// One screen for every table report the server describes: its title, columns, statistics, period and filter
// come with the first page; later pages are merged in as the user scrolls. A kind that is not a report is said
// to be one, with no retry that could never succeed.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ActivityIndicator, View } from 'react-native';
import { useLocalSearchParams, useRouter, type Href } from 'expo-router';
import { EmptyState, LayarPeta, ModuleLinks, MuatGalat, MuatHalaman, Screen, SearchBar, StatsCard, StatsRow, Txt, type BidangFilter, type VarianStats } from '@/components/kit';
import { canDoAdminAction, useAksesPenuh } from '@/lib/akses';
import { reportApi } from '@/lib/api';
import type { JenisLaporan } from '@/lib/api/kelompok/kantor';
import { useInfiniteQueryLayar } from '@/lib/cache/kait';
import { rentangSingkat } from '@/lib/format';
import { DataTableScroll, ReportControls, TombolEkspor, gabungBarisLaporan, useFilterLaporan, type FormatEkspor, type JawabanEkspor, type KolomTabel } from '@/features/perkakas';
import { jenisLaporanDari, kakiLaporan, laporanPunyaDetail, ruteDetailLaporan, type BarisLaporan } from './logika';

interface LaporanTampil {
  title?: string;
  columns?: { key: string; label: string; align?: 'left' | 'right' | 'center'; width?: number }[];
  rows?: BarisLaporan[];
  stats?: { label: string; value: string; tone?: VarianStats }[];
  page: number;
  totalPages: number;
  total: number;
  start?: string;
  end?: string;
  dated?: boolean;
  searchable?: boolean;
  searchPlaceholder?: string;
  filter?: { label: string; options: { value: string; label: string }[] };
}

const AKSI_EKSPOR: Partial<Record<JenisLaporan, string>> = { pos: 'reports.pos:export', 'sales-invoice': 'reports.sales_invoice:export' };

function useTunda(teks: string, ms: number): string {
  const [nilai, setNilai] = useState(teks);
  useEffect(() => {
    const t = setTimeout(() => setNilai(teks), ms);
    return () => clearTimeout(t);
  }, [teks, ms]);
  return nilai;
}

export function LayarLaporanTampil() {
  const { kind } = useLocalSearchParams<{ kind?: string }>();
  const jenis = jenisLaporanDari(kind);
  const router = useRouter();
  const akses = useAksesPenuh();
  const filter = useFilterLaporan();
  const [cariKetik, setCariKetik] = useState('');
  const cari = useTunda(cariKetik.trim(), 300);
  const pilihan = filter.nilai('filter');
  const saring = typeof pilihan === 'string' && pilihan !== 'all' ? pilihan : undefined;
  const { start, end } = filter.rentang;

  const q = useInfiniteQueryLayar({
    queryKey: ['report-view', jenis, start, end, cari, saring ?? null],
    queryFn: ({ pageParam }: { pageParam: unknown }) =>
      reportApi.view(jenis as JenisLaporan, { start, end, search: cari || undefined, filter: saring, page: pageParam as number }),
    initialPageParam: 1,
    getNextPageParam: (akhir: unknown) => {
      const h = akhir as LaporanTampil;
      return h && h.page < h.totalPages ? h.page + 1 : undefined;
    },
    staleTime: 300_000,
    enabled: jenis !== null,
  } as never);
  const halaman = (q.data as { pages?: LaporanTampil[] } | undefined)?.pages;
  const pertama = halaman?.[0];
  const terakhir = halaman?.[halaman.length - 1];
  const rows = useMemo(() => gabungBarisLaporan<BarisLaporan>((halaman ?? []).map((h) => h?.rows ?? [])), [halaman]);
  const kolom: KolomTabel<BarisLaporan>[] = useMemo(
    () => (pertama?.columns ?? []).map((c) => ({ key: c.key, header: c.label, align: c.align, width: c.width })),
    [pertama?.columns],
  );

  const sedangMuat = useRef(false);
  const muatLagi = () => {
    if (!q.hasNextPage || q.isFetchingNextPage || sedangMuat.current || q.isFetchNextPageError) return;
    sedangMuat.current = true;
    void q.fetchNextPage().finally(() => (sedangMuat.current = false));
  };

  if (!jenis) {
    return (
      <LayarPeta nama="Laporan">
        <Screen testID="layar-laporan" header={{ title: 'Laporan', showBack: true }} contentStyle={{ padding: 16 }}>
          <EmptyState title="Laporan tidak dikenal" description="Jenis laporan ini tidak ada. Pilih laporan dari menu Laporan." />
        </Screen>
      </LayarPeta>
    );
  }

  const aksi = AKSI_EKSPOR[jenis];
  const bolehEkspor = !aksi || canDoAdminAction(akses, aksi);
  const judul = pertama?.title || 'Laporan';
  const bertanggal = pertama?.dated !== false;
  const subtitle = pertama ? (bertanggal ? rentangSingkat(pertama.start ?? start, pertama.end ?? end) : `${pertama.total} baris`) : undefined;
  const ambilEkspor = (format: FormatEkspor) =>
    reportApi.ekspor(jenis, format, { start, end, search: cari || undefined, filter: saring }) as Promise<JawabanEkspor>;
  const bidang: BidangFilter[] = pertama?.filter
    ? [{ key: 'filter', label: pertama.filter.label, options: [{ value: 'all', label: 'Semua' }, ...pertama.filter.options] }]
    : [];
  const detail = laporanPunyaDetail(jenis);

  return (
    <LayarPeta nama={judul}>
      <Screen
        testID="layar-laporan"
        header={{ title: judul, subtitle, showBack: true, right: pertama && bolehEkspor ? <TombolEkspor ambil={ambilEkspor} judul={judul} /> : undefined }}
        atasIsi={
          <>
            <ModuleLinks current={`report-${jenis}`} />
            {pertama?.searchable ? (
              <SearchBar value={cariKetik} onChangeText={setCariKetik} placeholder={pertama.searchPlaceholder || 'Cari…'} />
            ) : null}
            {pertama && (bertanggal || pertama.filter) ? <ReportControls state={filter} fields={bidang} tanpaPeriode={!bertanggal} /> : null}
          </>
        }
        onEndReached={muatLagi}
        contentStyle={{ padding: 16, gap: 12 }}
      >
        {q.isError && !pertama ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} />
        ) : !pertama ? (
          <MuatHalaman />
        ) : (
          <>
            {pertama.stats?.length ? (
              <StatsRow>
                {pertama.stats.map((s) => (
                  <StatsCard key={s.label} title={s.label} value={s.value} variant={s.tone ?? 'neutral'} />
                ))}
              </StatsRow>
            ) : null}
            {rows.length === 0 ? (
              <EmptyState title="Tidak ada data" description="Belum ada baris pada periode & saringan ini." />
            ) : (
              <View testID="tabel-laporan">
                <DataTableScroll
                  rows={rows}
                  columns={kolom}
                  keyExtractor={(r, i) => String(r._key ?? i)}
                  onPressRow={detail ? (r) => {
                    const rute = ruteDetailLaporan(jenis, r);
                    if (rute) router.push(rute as unknown as Href);
                  } : undefined}
                  bisaDitekan={(r) => ruteDetailLaporan(jenis, r) !== null}
                />
                <View style={{ paddingVertical: 12, alignItems: 'center' }}>
                  {q.isFetchingNextPage ? (
                    <ActivityIndicator />
                  ) : q.isFetchNextPageError ? (
                    <MuatGalat compact error={q.error} onRetry={() => void q.fetchNextPage()} />
                  ) : (
                    <Txt v="mungil" testID="kaki-laporan">{kakiLaporan(rows.length, pertama.total, terakhir?.page ?? 1, pertama.totalPages)}</Txt>
                  )}
                </View>
              </View>
            )}
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
