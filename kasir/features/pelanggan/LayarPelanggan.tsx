// "Pelanggan": the store's customers; the first page's `can` and `priceTypes` drive the actions and the filter.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { ConfirmSheet, DataList, EmptyState, IkonHapus, IkonTambah, IkonUbah, Inisial, LayarPeta, ListScreen, RowActions, StatusBadge, Txt, propsDataList, useListScreen, useToast } from '@/components/kit';
import { customerApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { inisialPelanggan, type BarisPelanggan } from './logika';

type Tipe = { kode: string; nama?: string | null };
type Can = { create?: boolean; edit?: boolean; delete?: boolean };


export function LayarPelanggan() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const list = useListScreen<BarisPelanggan>({
    queryKey: 'customers',
    fetchPage: async ({ page, search, params }) => {
      const j: any = await customerApi.list({ search: search.trim() || undefined, page, extra: params });
      return { rows: j?.customers ?? [], total: j?.total ?? 0, hasMore: Boolean(j?.hasMore), can: j?.can, priceTypes: j?.priceTypes };
    },
    keyExtractor: (c) => c.kode,
    sortDefault: 'oldest',
    staleTime: 30_000,
    errorMessage: 'Gagal memuat pelanggan',
  });
  const halaman = list.firstPage as { can?: Can; priceTypes?: Tipe[] } | undefined;
  const can = halaman?.can ?? {};
  const tipe: Tipe[] = Array.isArray(halaman?.priceTypes) ? halaman!.priceTypes! : [];
  const namaTipe = (k?: string | null) => (k ? tipe.find((t) => t.kode === k)?.nama || k : '');
  const [hapus, setHapus] = useState<BarisPelanggan | null>(null);
  const [sibuk, setSibuk] = useState(false);
  const tambah = () => router.push('/(app)/customer-form' as Href);

  const hapusPelanggan = async () => {
    if (!hapus) return;
    setSibuk(true);
    try {
      await customerApi.remove(hapus.kode);
      toast.show('Pelanggan dihapus', 'success');
      setHapus(null);
      await qc.invalidateQueries({ queryKey: ['customers'] });
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menghapus pelanggan'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Pelanggan">
      <ListScreen
        testID="layar-pelanggan"
        title="Pelanggan"
        subtitle="Data pelanggan toko"
        modul="customers"
        action={can.create ? { icon: IkonTambah, label: 'Tambah pelanggan baru', onPress: tambah } : undefined}
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nama, kode, telepon, alamat…', testID: 'cari-pelanggan' }}
        controls={{
          list,
          sortOptions: [
            { value: 'oldest', label: 'Terlama terdaftar' },
            { value: 'latest', label: 'Terbaru terdaftar' },
            { value: 'name', label: 'Nama A–Z' },
          ],
          filterFields: [
            { key: 'status', label: 'Status', type: 'select', options: [{ value: 'Aktif', label: 'Aktif' }, { value: 'Non-Aktif', label: 'Non-aktif' }] },
            { key: 'tipeHarga', label: 'Tipe harga', type: 'select', options: tipe.map((t) => ({ value: t.kode, label: t.nama || t.kode })) },
          ],
        }}
      >
        <DataList
          testID="daftar-pelanggan"
          {...propsDataList(list)}
          keyExtractor={(c) => c.kode}
          satuan="pelanggan"
          leading={(c) => <Inisial teks={inisialPelanggan(c.nama, c.kode)} />}
          columns={[
            { header: 'Nama', accessorKey: 'nama' },
            { header: 'Kode', accessorKey: 'kode', role: 'subtitle' },
            { header: 'Telepon', cell: (c) => c.nohp || '—', hideHeader: true },
            { header: 'Status', cell: (c) => <StatusBadge label={c.status || '—'} tone={c.status === 'Aktif' ? 'success' : 'neutral'} />, role: 'trailing' },
          ]}
          renderSubRow={(c) => (
            <View style={{ gap: 4 }}>
              {c.nohp ? <Txt v="sekunder">{c.nohp}</Txt> : null}
              {c.alamat ? <Txt v="sekunder">{c.alamat}</Txt> : null}
              {c.email ? <Txt v="sekunder">{c.email}</Txt> : null}
              <Txt v="mungil">{`Terdaftar ${c.tgldaftar || '—'}${c.kodeTipeHarga ? ` · Tipe harga ${namaTipe(c.kodeTipeHarga)}` : ''}`}</Txt>
              <View style={{ marginTop: 6 }}>
                <RowActions
                  row={c}
                  actions={[
                    {
                      key: 'ubah',
                      label: 'Ubah',
                      icon: IkonUbah,
                      tone: 'primary',
                      permission: 'customers.list:edit',
                      disabled: !can.edit,
                      onPress: () => router.push({ pathname: '/(app)/customer-form', params: { kode: c.kode } } as unknown as Href),
                    },
                    { key: 'hapus', label: 'Hapus', icon: IkonHapus, permission: 'customers.list:delete', disabled: !can.delete, onPress: () => setHapus(c) },
                  ]}
                />
              </View>
            </View>
          )}
          emptyState={
            <EmptyState
              title={list.sedangMenyaring ? 'Pelanggan tidak ditemukan' : 'Belum ada pelanggan'}
              description="Tambahkan pelanggan untuk mulai mencatat piutang & harga khusus."
              action={can.create ? { label: 'Tambah pelanggan', onPress: tambah } : undefined}
            />
          }
        />
      </ListScreen>
      <ConfirmSheet
        visible={hapus !== null}
        title="Hapus pelanggan ini?"
        message={`${hapus?.kode ?? ''} · ${hapus?.nama || 'Tanpa nama'}. Tindakan ini permanen. Pastikan tidak ada piutang atau transaksi aktif untuk pelanggan ini.`}
        confirmLabel="Hapus"
        destructive
        busy={sibuk}
        onClose={() => setHapus(null)}
        onConfirm={() => void hapusPelanggan()}
      />
    </LayarPeta>
  );
}
