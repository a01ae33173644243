// Stock-in or stock-out notes, with the writes still waiting on this device above them.
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { DataList, EmptyState, IkonKotak, IkonTambah, ListScreen, Txt, propsDataList, useListScreen, type HalamanDaftar } from '@/components/kit';
import { useColors } from '@/components/theme';
import { stockMoveApi } from '@/lib/api';
import { tanggalSingkat } from '@/lib/format';
import { tampilDariWire, angkaDariWire, tampilTotalItem } from '@/lib/qty';
import { segarkanKatalog } from '@/features/barang/LayarBarang';
import { AntreanTulis } from './AntreanTulis';
import { labelAlasan } from './logika';

interface Nota {
  nota: string;
  pihak: string | null;
  tgl: string;
  alasan?: string | null;
  oleh?: string | null;
  keterangan?: string | null;
  lines: { kode: string; nama: string; jumlah: number | string; satuan: string }[];
}

export function StockMoveList({ arah }: { arah: 'MASUK' | 'KELUAR' }) {
  const router = useRouter();
  const w = useColors();
  const masuk = arah === 'MASUK';
  const list = useListScreen<Nota>({
    queryKey: masuk ? 'stock-in' : 'stock-out',
    fetchPage: async ({ page, search, params }): Promise<HalamanDaftar<Nota>> => {
      const j: any = await stockMoveApi.list(arah, { search, page, extra: params });
      return { rows: j?.items ?? [], total: j?.total ?? 0, hasMore: page < (Number(j?.totalPages) || 1), can: j?.can };
    },
    keyExtractor: (r) => r.nota,
    sortDefault: 'latest',
    staleTime: 30_000,
    errorMessage: masuk ? 'Gagal memuat stok masuk' : 'Gagal memuat stok keluar',
  });
  const boleh = (list.firstPage?.can as { submit?: boolean } | undefined)?.submit === true;
  const form = masuk ? '/(app)/stock-in-form' : '/(app)/stock-out-form';
  const jumlah = (n: Nota) => tampilTotalItem(n.lines.reduce((s, l) => s + angkaDariWire(typeof l.jumlah === 'number' ? String(l.jumlah) : l.jumlah), 0));

  return (
    <ListScreen
      testID={masuk ? 'layar-stok-masuk' : 'layar-stok-keluar'}
      title={masuk ? 'Stok Masuk' : 'Stok Keluar'}
      subtitle={masuk ? 'Penerimaan di luar pembelian' : 'Pemakaian, rusak, sampel'}
      titleIcon={IkonKotak}
      modul={masuk ? 'stock-in' : 'stock-out'}
      action={boleh ? { icon: IkonTambah, label: masuk ? 'Catat stok masuk' : 'Catat stok keluar', onPress: () => router.push(form as never) } : undefined}
      search={{ value: list.search, onChangeText: list.setSearch, placeholder: masuk ? 'Cari nota atau supplier…' : 'Cari nota, pelanggan, keterangan…' }}
      controls={{ list, sortOptions: [{ value: 'latest', label: 'Terbaru' }], filterFields: [{ key: 'periode', label: 'Periode', type: 'date-range' }] }}
      atas={<AntreanTulis jenis={[masuk ? 'STOK_MASUK' : 'STOK_KELUAR']} onBerubah={() => void segarkanKatalog(() => list.refetch())} />}
    >
      <DataList
        testID="daftar-nota-stok"
        {...propsDataList(list)}
        keyExtractor={(r) => r.nota}
        satuan="nota"
        columns={[
          { header: 'Nota', accessorKey: 'nota' },
          { header: 'Pihak', cell: (r) => `${r.pihak || (masuk ? 'Tanpa supplier' : 'Internal')} · ${tanggalSingkat(r.tgl)}`, role: 'subtitle' },
          { header: 'Jumlah', cell: (r) => `${r.lines.length} barang · ${jumlah(r)} qty` },
          ...(masuk ? [] : [{ header: 'Alasan', cell: (r: Nota) => <Txt v="lencana" style={{ color: r.alasan === 'RUSAK' ? w.error : w.textMuted }}>{labelAlasan(r.alasan)}</Txt>, role: 'trailing' as const }]),
        ]}
        renderSubRow={(r) => (
          <View style={{ gap: 4 }}>
            {r.lines.map((l) => (
              <Txt key={l.kode} v="sekunder">{`${l.nama} (${l.kode}) ${masuk ? '+' : '−'}${tampilDariWire(String(l.jumlah))} ${l.satuan}`}</Txt>
            ))}
            <Txt v="mungil">{`Dicatat oleh ${r.oleh || '—'}${r.keterangan ? ` · ${r.keterangan}` : ''}`}</Txt>
          </View>
        )}
        emptyState={
          <EmptyState
            title={masuk ? 'Belum ada stok masuk' : 'Belum ada stok keluar'}
            description={boleh ? 'Ketuk + untuk mencatat.' : 'Mencatat butuh izin aksi pada menu Stok.'}
            titleMenyaring="Nota tidak ditemukan"
            descriptionMenyaring="Tidak ada hasil untuk pencarian ini."
            menyaring={list.sedangMenyaring}
            onReset={list.resetFilter}
          />
        }
      />
    </ListScreen>
  );
}
