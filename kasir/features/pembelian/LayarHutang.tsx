// "Hutang Pemasok": purchase notes not yet paid, their remaining amounts and due dates, paid or rescheduled
// from the expanded row.
import { useState } from 'react';
import { View } from 'react-native';
import { DataList, EmptyState, LayarPeta, ListScreen, RowActions, StatsCard, StatsRow, StatusBadge, Txt, propsDataList, useListScreen, type HalamanDaftar } from '@/components/kit';
import { purchaseApi } from '@/lib/api';
import { formatCurrency, tanggalSingkat } from '@/lib/format';
import { DocumentActions } from '@/features/perkakas/DocumentActions';
import { buildTableDocumentHtml } from '@/features/perkakas/dokumenHtml';
import { dokumenHutang } from './dokumen';
import { BayarPembelianSheet, HutangPembelianSheet, type TargetBayar, type TargetHutang } from './SheetPembelian';
import type { Bank, BarisHutang } from './tipe';

interface HalamanHutang extends HalamanDaftar<BarisHutang> {
  aggregates?: { debtValue?: number; totalValue?: number };
  banks?: Bank[];
}

export function LayarHutang() {
  const [bayar, setBayar] = useState<TargetBayar | null>(null);
  const [tempo, setTempo] = useState<TargetHutang | null>(null);
  const list = useListScreen<BarisHutang, HalamanHutang>({
    queryKey: 'debts',
    fetchPage: async ({ page, search }) => {
      const j: any = await purchaseApi.debts({ search: search.trim() || undefined, page });
      return { rows: j?.debts ?? [], total: j?.total ?? 0, hasMore: page < (Number(j?.totalPages) || 1), can: j?.can, aggregates: j?.aggregates, banks: j?.banks ?? [] };
    },
    keyExtractor: (r) => r.nota,
    sortDefault: 'latest',
    staleTime: 30_000,
    errorMessage: 'Gagal memuat hutang',
  });
  const awal = list.firstPage as HalamanHutang | undefined;
  const agg = awal?.aggregates;
  const bolehBayar = (awal?.can as { pay?: boolean } | undefined)?.pay === true;
  const debtValue = Number(agg?.debtValue) || 0;

  return (
    <LayarPeta nama="Hutang Pemasok">
      <ListScreen
        testID="layar-hutang"
        title="Hutang Pemasok"
        subtitle="Nota pembelian yang belum lunas"
        modul="debts"
        right={
          list.rows.length ? (
            <DocumentActions
              compact
              buildHtml={() => {
                const d = dokumenHutang(list.rows, list.total, agg);
                return { html: buildTableDocumentHtml(d.input), fileName: d.fileName, title: d.title };
              }}
            />
          ) : undefined
        }
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nota atau supplier…', testID: 'cari-hutang' }}
        controls={{ list, sortOptions: [{ value: 'latest', label: 'Terbaru' }] }}
        atas={
          <View style={{ paddingHorizontal: 16, paddingTop: 8 }}>
            <StatsRow>
              <StatsCard title="Total hutang" value={formatCurrency(debtValue)} variant={debtValue > 0 ? 'warning' : 'neutral'} />
              <StatsCard title="Nilai nota" value={formatCurrency(Number(agg?.totalValue) || 0)} />
            </StatsRow>
          </View>
        }
      >
        <DataList
          testID="daftar-hutang"
          {...propsDataList(list)}
          keyExtractor={(r) => r.nota}
          satuan="nota"
          columns={[
            { header: 'Nota', accessorKey: 'nota' },
            { header: 'Supplier', cell: (r) => `${r.supplierName || '—'} · ${tanggalSingkat(r.tanggal)}`, role: 'subtitle' },
            { header: 'Sisa', cell: (r) => `Sisa ${formatCurrency(r.sisa)} dari ${formatCurrency(r.total)}`, hideHeader: true },
            {
              header: 'Jatuh tempo',
              role: 'trailing',
              cell: (r) =>
                r.jatuhTempo ? (
                  <StatusBadge label={r.lewatTempo ? `Lewat ${tanggalSingkat(r.jatuhTempo)}` : tanggalSingkat(r.jatuhTempo)} tone={r.lewatTempo ? 'error' : 'warning'} />
                ) : (
                  <StatusBadge label={r.status} />
                ),
            },
          ]}
          renderSubRow={(r) => (
            <View style={{ gap: 8 }}>
              <Txt v="sekunder">{`Dibayar ${formatCurrency(r.sudahbayar)} · status ${r.status}`}</Txt>
              {bolehBayar ? (
                <RowActions
                  row={r}
                  actions={[
                    { key: 'bayar', label: 'Bayar', tone: 'primary', onPress: (x) => setBayar({ nota: x.nota, supplierName: x.supplierName, sisa: x.sisa }) },
                    { key: 'tempo', label: 'Catat tempo', onPress: (x) => setTempo({ nota: x.nota, supplierName: x.supplierName, sisa: x.sisa, jatuhTempo: x.jatuhTempo }) },
                  ]}
                />
              ) : null}
            </View>
          )}
          emptyState={
            <EmptyState
              title="Tidak ada hutang"
              description="Semua nota pembelian sudah lunas."
              titleMenyaring="Nota tidak ditemukan"
              descriptionMenyaring="Tidak ada hasil untuk pencarian ini."
              resetLabel="Hapus pencarian"
              menyaring={list.sedangMenyaring}
              onReset={list.resetFilter}
            />
          }
        />
      </ListScreen>
      <BayarPembelianSheet target={bayar} banks={awal?.banks ?? []} onClose={() => setBayar(null)} />
      <HutangPembelianSheet target={tempo} onClose={() => setTempo(null)} />
    </LayarPeta>
  );
}
