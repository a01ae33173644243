// Categories or brands of the catalogue; a rename or delete rewrites the products that carry the name.
import { useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  ConfirmSheet, DataList, EmptyState, Field, FormSheet, IkonKotak, IkonTambah, ListScreen, RowActions, IkonUbah, IkonHapus,
  useListScreen, useToast, type HalamanDaftar,
} from '@/components/kit';
import { productRefApi } from '@/lib/api';
import { segarkanKatalog } from './LayarBarang';

interface Ref {
  kode: string;
  nama: string;
  jumlahBarang?: number;
}

/** The route's `jenis`: "merek" is brands, anything else categories. */
export function jenisRef(v: unknown): 'merek' | 'kategori' {
  return v === 'merek' ? 'merek' : 'kategori';
}

export function LayarRefBarang() {
  const { jenis: jenisParam } = useLocalSearchParams<{ jenis?: string }>();
  const jenis = jenisRef(jenisParam);
  const J = jenis === 'merek' ? 'Merek' : 'Kategori';
  const j = J.toLowerCase();
  const toast = useToast();
  const client = useQueryClient();
  const list = useListScreen<Ref>({
    queryKey: `product-refs-${jenis}`,
    fetchPage: async ({ page, search }): Promise<HalamanDaftar<Ref>> => {
      const a: any = await productRefApi.list(jenis, { search, page });
      return { rows: a?.items ?? [], total: a?.total ?? 0, hasMore: page < (Number(a?.totalPages) || 1), nextKode: a?.nextKode, can: a?.can };
    },
    keyExtractor: (r) => r.kode,
    sortDefault: 'latest',
    staleTime: 30_000,
    errorMessage: `Gagal memuat ${j}`,
  });
  const can = (list.firstPage?.can ?? {}) as { create?: boolean; edit?: boolean; delete?: boolean };
  const nextKode = typeof list.firstPage?.nextKode === 'string' ? (list.firstPage.nextKode as string) : null;
  const [form, setForm] = useState<{ kode: string | null; nama: string } | null>(null);
  const [hapus, setHapus] = useState<Ref | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const sesudah = () =>
    segarkanKatalog(
      () => client.invalidateQueries({ queryKey: [`product-refs-${jenis}`] }),
      () => client.invalidateQueries({ queryKey: ['products'] }),
      () => client.invalidateQueries({ queryKey: ['product-meta-categories'] }),
    );

  const simpan = async () => {
    if (!form || !form.nama.trim()) return;
    setSibuk(true);
    try {
      if (form.kode) await productRefApi.rename(jenis, form.kode, form.nama.trim());
      else await productRefApi.create(jenis, { kode: nextKode, nama: form.nama.trim() });
      toast.show(form.kode ? `${J} diubah` : `${J} ditambahkan`, 'success');
      setForm(null);
      await sesudah();
    } catch {
      toast.show(`Gagal menyimpan ${j}`, 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <ListScreen
      testID="layar-ref-barang"
      title={`${J} Barang`}
      subtitle={jenis === 'merek' ? 'Merek untuk pengelompokan barang' : 'Kategori untuk pengelompokan barang'}
      titleIcon={IkonKotak}
      modul={jenis === 'merek' ? 'product-merek' : 'product-kategori'}
      action={can.create ? { icon: IkonTambah, label: `Tambah ${j}`, onPress: () => setForm({ kode: null, nama: '' }) } : undefined}
      search={{ value: list.search, onChangeText: list.setSearch, placeholder: `Cari ${j}…` }}
      controls={{ list, sortOptions: [{ value: 'latest', label: 'Terbaru' }] }}
    >
      <DataList
        testID="daftar-ref"
        data={list.rows}
        keyExtractor={(r) => r.kode}
        loading={list.loading}
        total={list.total}
        hasMore={list.hasMore}
        onEndReached={list.loadMore}
        satuan={j}
        columns={[
          { header: 'Nama', accessorKey: 'nama' },
          { header: 'Kode', accessorKey: 'kode', role: 'subtitle' },
          { header: 'Barang', cell: (r) => `${r.jumlahBarang ?? 0} barang`, role: 'trailing' },
        ]}
        renderSubRow={(r) => (
          <RowActions
            row={r}
            actions={[
              ...(can.edit ? [{ key: 'ubah', label: 'Ubah nama', icon: IkonUbah, tone: 'primary', onPress: () => setForm({ kode: r.kode, nama: r.nama }) }] : []),
              ...(can.delete ? [{ key: 'hapus', label: 'Hapus', icon: IkonHapus, tone: 'danger', onPress: () => setHapus(r) }] : []),
            ]}
          />
        )}
        emptyState={
          <EmptyState
            title={`Belum ada ${j}`}
            titleMenyaring={`${J} tidak ditemukan`}
            resetLabel="Hapus pencarian"
            menyaring={list.sedangMenyaring}
            onReset={() => list.setSearch('')}
            description={`${J} dipakai untuk mengelompokkan barang di katalog & laporan.`}
          />
        }
      />
      <FormSheet
        visible={form !== null}
        onClose={() => setForm(null)}
        title={form?.kode ? `Ubah ${J}` : `${J} Baru`}
        subtitle={form?.kode ?? nextKode ?? 'Kode dari server'}
        onSubmit={simpan}
        busy={sibuk}
        submitDisabled={!form?.nama.trim()}
      >
        <View>
          <Field testID="isian-nama-ref" label="Nama" required placeholder={`Nama ${j}`} value={form?.nama ?? ''} onChangeText={(t) => setForm((f) => (f ? { ...f, nama: t } : f))} autoFocus />
        </View>
      </FormSheet>
      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        title={`Hapus ${j} ini?`}
        message={hapus ? `${hapus.kode} · ${hapus.nama}. Barang yang memakainya tidak ikut terhapus, tapi kehilangan ${j}-nya.` : ''}
        confirmLabel="Hapus"
        destructive
        busy={sibuk}
        onConfirm={async () => {
          const r = hapus!;
          setSibuk(true);
          try {
            await productRefApi.remove(jenis, r.kode);
            toast.show(`${J} dihapus`, 'success');
            setHapus(null);
            await sesudah();
          } catch {
            toast.show(`Gagal menghapus ${j}`, 'error');
          } finally {
            setSibuk(false);
          }
        }}
      />
    </ListScreen>
  );
}
