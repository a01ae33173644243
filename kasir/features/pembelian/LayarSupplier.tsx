// "Supplier": the store's suppliers, sorted by code, name or registration; edited and deleted from the row.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { MapPointIcon } from '@solar-icons/react-native/linear/map-point';
import { SmartphoneIcon } from '@solar-icons/react-native/linear/smartphone';
import { DataList, EmptyState, IkonHapus, IkonTambah, IkonUbah, LayarPeta, ListScreen, RowActions, Txt, propsDataList, useListScreen, useToast, type HalamanDaftar } from '@/components/kit';
import { useColors } from '@/components/theme';
import { supplierApi } from '@/lib/api';
import { inisialSupplier } from './supplier';
import type { DataSupplier } from './tipe';

type Can = { create?: boolean; edit?: boolean; delete?: boolean };

export function LayarSupplier() {
  const router = useRouter();
  const w = useColors();
  const toast = useToast();
  const client = useQueryClient();
  const [sibuk, setSibuk] = useState<string | null>(null);
  const list = useListScreen<DataSupplier>({
    queryKey: 'suppliers',
    fetchPage: async ({ page, search, params }): Promise<HalamanDaftar<DataSupplier>> => {
      const j: any = await supplierApi.list({ search: search.trim() || undefined, page, extra: params });
      return { rows: j?.suppliers ?? [], total: j?.total ?? 0, hasMore: page < (Number(j?.totalPages) || 1), can: j?.can };
    },
    keyExtractor: (r) => r.kode,
    sortDefault: 'kode',
    staleTime: 30_000,
    errorMessage: 'Gagal memuat supplier',
  });
  const can = (list.firstPage?.can ?? {}) as Can;
  const tambah = () => router.push('/(app)/supplier-form' as Href);
  const hapus = async (s: DataSupplier) => {
    if (sibuk) return;
    setSibuk(s.kode);
    try {
      await supplierApi.remove(s.kode);
      toast.show('Supplier dihapus', 'success');
      for (const k of ['suppliers', 'stock-suppliers']) void client.invalidateQueries({ queryKey: [k] });
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menghapus supplier', 'error');
    } finally {
      setSibuk(null);
    }
  };

  return (
    <LayarPeta nama="Supplier">
      <ListScreen
        testID="layar-supplier"
        title="Supplier"
        subtitle="Pemasok barang toko"
        modul="suppliers"
        action={can.create ? { icon: IkonTambah, label: 'Tambah supplier baru', onPress: tambah } : undefined}
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari kode, nama, alamat…', testID: 'cari-supplier' }}
        controls={{ list, sortOptions: [{ value: 'kode', label: 'Kode' }, { value: 'name', label: 'Nama A–Z' }, { value: 'latest', label: 'Terbaru terdaftar' }] }}
      >
        <DataList
          testID="daftar-supplier"
          {...propsDataList(list)}
          keyExtractor={(r) => r.kode}
          satuan="supplier"
          leading={(r) => (
            <View className="bg-background-100" style={{ width: 40, height: 40, borderRadius: 20, alignItems: 'center', justifyContent: 'center' }}>
              <Txt v="badanTegas">{inisialSupplier(r)}</Txt>
            </View>
          )}
          columns={[
            { header: 'Nama', accessorKey: 'nama' },
            { header: 'Kode', accessorKey: 'kode', role: 'subtitle' },
            { header: 'Telepon', cell: (r) => r.nohp || '—' },
          ]}
          renderSubRow={(r) => (
            <View style={{ gap: 6 }}>
              {r.nohp ? (
                <View style={{ flexDirection: 'row', gap: 6, alignItems: 'center' }}>
                  <SmartphoneIcon size={14} color={w.textMuted} />
                  <Txt v="sekunder">{r.nohp}</Txt>
                </View>
              ) : null}
              {r.alamat ? (
                <View style={{ flexDirection: 'row', gap: 6, alignItems: 'flex-start' }}>
                  <MapPointIcon size={14} color={w.textMuted} />
                  <Txt v="sekunder" style={{ flex: 1 }}>{r.alamat}</Txt>
                </View>
              ) : null}
              <Txt v="mungil">{`Terdaftar ${r.tgldaftar || '—'}`}</Txt>
              <RowActions
                row={r}
                busy={sibuk === r.kode}
                actions={[
                  ...(can.edit ? [{ key: 'ubah', label: 'Ubah', icon: IkonUbah, onPress: (x: DataSupplier) => router.push({ pathname: '/(app)/supplier-form', params: { kode: x.kode } } as unknown as Href) }] : []),
                  ...(can.delete
                    ? [{
                        key: 'hapus',
                        label: 'Hapus',
                        icon: IkonHapus,
                        tone: 'danger' as const,
                        confirm: {
                          title: 'Hapus supplier ini?',
                          message: `${r.kode} · ${r.nama || 'Tanpa nama'}. Permanen. Nota pembelian dan hutang yang merujuk supplier ini tidak ikut terhapus, tapi kehilangan nama pemasoknya.`,
                          confirmLabel: 'Hapus',
                        },
                        onPress: (x: DataSupplier) => void hapus(x),
                      }]
                    : []),
                ]}
              />
            </View>
          )}
          emptyState={
            <EmptyState
              title="Belum ada supplier"
              description="Tambahkan supplier untuk dipakai di pembelian & stok masuk."
              titleMenyaring="Supplier tidak ditemukan"
              descriptionMenyaring="Tidak ada hasil untuk pencarian ini."
              resetLabel="Hapus pencarian"
              menyaring={list.sedangMenyaring}
              onReset={list.resetFilter}
              action={can.create ? { label: 'Tambah supplier', onPress: tambah } : undefined}
            />
          }
        />
      </ListScreen>
    </LayarPeta>
  );
}
