// "Aset Usaha": the store's register, 30 a page, with the counts by status.
import { useRouter, type Href } from 'expo-router';
import { View } from 'react-native';
import { TagIcon } from '@solar-icons/react-native/linear/tag';
import { DataList, EmptyState, HeaderAction, IkonTambah, LayarPeta, ListScreen, StatsCard, StatsRow, propsDataList, useListScreen, type BidangFilter, type DataListProps } from '@/components/kit';
import { canDoAdminAction, useAksesPenuh, useBolehLayar } from '@/lib/akses';
import { asetApi } from '@/lib/api';
import { formatCurrency, tanggalSingkat } from '@/lib/format';
import { adaHalamanLagi, barisAset, rupiahDesimal, type AsetUsaha, type HalamanAset } from './aturan';
import { LencanaStatus } from './LencanaStatus';

const FILTER: BidangFilter[] = [
  { key: 'status', label: 'Status', options: [{ value: 'all', label: 'Semua' }, { value: 'AKTIF', label: 'Aktif' }, { value: 'PERBAIKAN', label: 'Perbaikan' }, { value: 'DILEPAS', label: 'Dilepas' }] },
];

// One set of cells for every render: the list's cards then draw again only for rows that changed.
const KOLOM_ASET: DataListProps<AsetUsaha>['columns'] = [
  { header: 'Nama', accessorKey: 'nama' },
  { header: 'Kode', cell: (a) => barisAset(a), role: 'subtitle' },
  { header: 'Perolehan', cell: (a) => `Perolehan ${formatCurrency(rupiahDesimal(a.nilaiPerolehan))} · ${tanggalSingkat(a.tanggalPerolehan)}`, hideHeader: true },
  { header: 'Status', cell: (a) => <LencanaStatus status={a.status} />, role: 'trailing' },
];

export function LayarAset() {
  const router = useRouter();
  const akses = useAksesPenuh();
  const bolehTambah = canDoAdminAction(akses, 'expenses.aset:create');
  const bolehKategori = useBolehLayar('asset-categories');
  const list = useListScreen<AsetUsaha>({
    queryKey: 'aset-list',
    fetchPage: async ({ page, search, params }) => {
      const h = (await asetApi.list({ search: search.trim() || undefined, status: params.status || undefined, page })) as HalamanAset;
      const rows = h.rows ?? [];
      return { ...h, rows, total: h.totalCount ?? 0, hasMore: adaHalamanLagi(page, rows.length, h.totalCount ?? 0) };
    },
    keyExtractor: (a) => a.id,
    sortDefault: 'latest',
    filterDefault: { status: null },
    staleTime: 30_000,
    errorMessage: 'Gagal memuat aset',
  });
  const r = (list.firstPage as HalamanAset | undefined)?.ringkasan;
  const tambah = () => router.push('/(app)/asset-form' as Href);

  return (
    <LayarPeta nama="Aset Usaha">
      <ListScreen
        testID="layar-aset"
        title="Aset Usaha"
        subtitle={r ? `${r.total} aset · nilai buku ${formatCurrency(rupiahDesimal(r.nilaiBuku))}` : 'Peralatan, kendaraan, perlengkapan toko'}
        action={bolehTambah ? { icon: IkonTambah, label: 'Tambah aset', onPress: tambah } : undefined}
        right={bolehKategori ? <HeaderAction icon={TagIcon} label="Kategori aset" onPress={() => router.push('/(app)/asset-categories' as Href)} /> : undefined}
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari kode, nama, lokasi, no. seri…', testID: 'cari-aset' }}
        controls={{ list, filterFields: FILTER }}
        atas={
          <View style={{ paddingHorizontal: 16, paddingTop: 8 }}>
            <StatsRow>
              <StatsCard title="Aktif" value={String(r?.aktif ?? 0)} variant="success" />
              <StatsCard title="Perbaikan" value={String(r?.perbaikan ?? 0)} variant="warning" />
              <StatsCard title="Dilepas" value={String(r?.dilepas ?? 0)} />
            </StatsRow>
          </View>
        }
      >
        <DataList
          testID="daftar-aset"
          {...propsDataList(list)}
          keyExtractor={(a) => a.id}
          satuan="aset"
          onPressRow={(a) => router.push({ pathname: '/(app)/asset-detail', params: { id: a.id } } as unknown as Href)}
          columns={KOLOM_ASET}
          emptyState={
            <EmptyState
              title={list.sedangMenyaring ? 'Aset tidak ditemukan' : 'Belum ada aset'}
              description={list.sedangMenyaring ? undefined : bolehTambah ? 'Ketuk + untuk mencatat peralatan, kendaraan, atau perlengkapan toko.' : 'Mencatat aset butuh izin aksi pada menu Aset.'}
              menyaring={list.sedangMenyaring}
              onReset={list.resetFilter}
            />
          }
        />
      </ListScreen>
    </LayarPeta>
  );
}
