// "Pembelian": purchase notes, newest first, with receiving and cancelling from the expanded row.
import { useCallback, useMemo, useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { DeliveryIcon } from '@solar-icons/react-native/linear/delivery';
import { DataList, EmptyState, IkonKotak, IkonTambah, LayarPeta, ListScreen, RowActions, StatusBadge, Txt, propsDataList, useListScreen, useToast, type BidangFilter, type DataListProps, type HalamanDaftar } from '@/components/kit';
import { useColors } from '@/components/theme';
import { useBolehLayar } from '@/lib/akses';
import { purchaseApi } from '@/lib/api';
import { formatCurrency, tanggalSingkat } from '@/lib/format';
import { NADA_STATUS } from './logika';
import type { NotaPembelian } from './tipe';

const FILTER: BidangFilter[] = [
  { key: 'periode', label: 'Periode', type: 'date-range' },
  {
    key: 'status',
    label: 'Status',
    options: [
      { value: 'all', label: 'Semua' },
      { value: 'PENDING', label: 'Pending' },
      { value: 'HUTANG', label: 'Hutang' },
      { value: 'LUNAS', label: 'Lunas' },
      { value: 'BATAL', label: 'Batal' },
    ],
  },
];

type Can = { receive?: boolean; cancel?: boolean };

export function LayarPembelian() {
  const router = useRouter();
  const w = useColors();
  const toast = useToast();
  const client = useQueryClient();
  const bolehBuat = useBolehLayar('purchase-create');
  const [sibuk, setSibuk] = useState<string | null>(null);
  const list = useListScreen<NotaPembelian>({
    queryKey: 'purchases',
    fetchPage: async ({ page, search, params }): Promise<HalamanDaftar<NotaPembelian>> => {
      const extra: Record<string, string> = { ...params };
      if (extra.status === 'all') delete extra.status;
      const j: any = await purchaseApi.list({ search: search.trim() || undefined, page, extra });
      return { rows: j?.purchases ?? [], total: j?.total ?? 0, hasMore: page < (Number(j?.totalPages) || 1), can: j?.can };
    },
    keyExtractor: (r) => r.nota,
    sortDefault: 'latest',
    filterDefault: { status: null },
    staleTime: 30_000,
    errorMessage: 'Gagal memuat pembelian',
  });
  const can = (list.firstPage?.can ?? {}) as Can;
  const terima = (r: NotaPembelian) => router.push({ pathname: '/(app)/purchase-receive', params: { nota: r.nota } } as unknown as Href);
  const batalkan = async (r: NotaPembelian) => {
    if (sibuk) return;
    setSibuk(r.nota);
    try {
      await purchaseApi.cancel(r.nota);
      toast.show('Pembelian dibatalkan', 'success');
      for (const k of ['purchases', 'debts']) void client.invalidateQueries({ queryKey: [k] });
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal membatalkan', 'error');
    } finally {
      setSibuk(null);
    }
  };

  // The same cells across renders (they read only the colours): the list's cards then draw again only for rows
  // that changed, not at every next page or busy mark.
  const leading = useCallback(
    (r: NotaPembelian) => (
            <View className={r.diterimaOleh ? 'bg-background-success' : 'bg-background-100'} style={{ width: 40, height: 40, borderRadius: 12, alignItems: 'center', justifyContent: 'center' }}>
              {r.diterimaOleh ? <IkonKotak size={20} color={w.success} /> : <DeliveryIcon size={20} color={w.textMuted} />}
            </View>
          ),
    [w],
  );
  const kolom = useMemo<DataListProps<NotaPembelian>['columns']>(
    () => [
            { header: 'Nota', accessorKey: 'nota' },
            { header: 'Supplier', cell: (r) => `${r.supplierName || r.supplierKode || 'Tanpa supplier'} · ${tanggalSingkat(r.tanggal)}`, role: 'subtitle' },
            { header: 'Penerimaan', cell: (r) => (r.diterimaOleh ? `Diterima oleh ${r.diterimaOleh}` : 'Belum diterima'), hideHeader: true },
            {
              header: 'Total',
              role: 'trailing',
              cell: (r) => (
                <View style={{ alignItems: 'flex-end', gap: 4 }}>
                  <Txt v="badanTegas">{formatCurrency(r.total)}</Txt>
                  <StatusBadge label={r.status} tone={NADA_STATUS[r.status] ?? 'neutral'} />
                </View>
              ),
            },
          ],
    [],
  );

  return (
    <LayarPeta nama="Pembelian">
      <ListScreen
        testID="layar-pembelian"
        title="Pembelian"
        subtitle="Nota beli & penerimaan barang"
        modul="purchases"
        action={bolehBuat ? { icon: IkonTambah, label: 'Buat pembelian baru', onPress: () => router.push('/(app)/purchase-form' as Href) } : undefined}
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nota atau supplier…', testID: 'cari-pembelian' }}
        controls={{ list, sortOptions: [{ value: 'latest', label: 'Terbaru' }, { value: 'oldest', label: 'Terlama' }], filterFields: FILTER }}
      >
        <DataList
          testID="daftar-pembelian"
          {...propsDataList(list)}
          keyExtractor={(r) => r.nota}
          satuan="nota"
          leading={leading}
          columns={kolom}
          renderSubRow={(r) => (
            <View style={{ gap: 8 }}>
              <Txt v="sekunder">{`Kasir ${r.kasir || '—'} · ${r.diterimaOleh ? `diterima oleh ${r.diterimaOleh}` : 'belum ditandai selesai diterima'}`}</Txt>
              <RowActions
                row={r}
                busy={sibuk === r.nota}
                actions={[
                  r.bisaTerima
                    ? { key: 'terima', label: 'Terima barang', tone: can.receive ? 'primary' : undefined, onPress: terima }
                    : { key: 'lihat', label: 'Lihat rincian', onPress: terima },
                  ...(can.cancel && r.status !== 'BATAL' && !r.diterimaOleh
                    ? [{
                        key: 'batal',
                        label: 'Batalkan',
                        tone: 'danger' as const,
                        permission: 'purchases.list:delete',
                        confirm: {
                          title: 'Batalkan pembelian?',
                          message: `${r.nota} · ${r.supplierName || '—'}. Nota menjadi BATAL dan hilang dari hutang. Hanya bisa bila belum ada barang diterima.`,
                          confirmLabel: 'Batalkan',
                        },
                        onPress: (x: NotaPembelian) => void batalkan(x),
                      }]
                    : []),
                ]}
              />
            </View>
          )}
          emptyState={
            <EmptyState
              title="Belum ada pembelian"
              description="Nota pembelian dibuat dari dashboard; penerimaannya bisa dari sini."
              titleMenyaring="Nota tidak ditemukan"
              menyaring={list.sedangMenyaring}
              onReset={list.resetFilter}
            />
          }
        />
      </ListScreen>
    </LayarPeta>
  );
}
