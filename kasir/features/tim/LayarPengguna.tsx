// "Pengguna": the team's accounts; the first page's `canManage` decides the actions.
import { useState } from 'react';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { DataList, DeleteConfirmation, EmptyState, IkonHapus, IkonTambah, IkonUbah, Inisial, LayarPeta, ListScreen, RowActions, propsDataList, useListScreen, useToast } from '@/components/kit';
import { userAdminApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { tanggalSingkat } from '@/lib/format';
import { halamanPengguna, inisialPengguna, type BarisPengguna, type HalamanPengguna } from './aturan';
import { Lencana } from './Lencana';


export function LayarPengguna() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const list = useListScreen<BarisPengguna>({
    queryKey: 'users-admin',
    fetchPage: async ({ page, search }) => halamanPengguna((await userAdminApi.list({ search: search.trim() || undefined, page })) as HalamanPengguna),
    keyExtractor: (p) => p.username,
    sortDefault: 'no',
    staleTime: 30_000,
    errorMessage: 'Gagal memuat pengguna',
  });
  const kelola = Boolean((list.firstPage as HalamanPengguna | undefined)?.canManage);
  const [hapus, setHapus] = useState<BarisPengguna | null>(null);
  const [sibuk, setSibuk] = useState(false);
  const tambah = () => router.push('/(app)/user-form' as Href);

  const hapusAkun = async (ketik: string) => {
    if (!hapus) return;
    setSibuk(true);
    try {
      await userAdminApi.remove(hapus.username, ketik);
      toast.show('Pengguna dihapus', 'success');
      setHapus(null);
      await qc.invalidateQueries({ queryKey: ['users-admin'] });
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menghapus pengguna'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Pengguna">
      <ListScreen
        testID="layar-pengguna"
        title="Pengguna"
        subtitle="Tim toko"
        action={kelola ? { icon: IkonTambah, label: 'Tambah pengguna', onPress: tambah } : undefined}
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nama, username, jabatan…', testID: 'cari-pengguna' }}
        controls={{ list, sortOptions: [{ value: 'no', label: 'Urutan pendaftaran' }] }}
      >
        <DataList
          testID="daftar-pengguna"
          {...propsDataList(list)}
          keyExtractor={(p) => p.username}
          satuan="pengguna"
          leading={(p) => <Inisial teks={inisialPengguna(p.nama, p.username)} />}
          columns={[
            { header: 'Nama', accessorKey: 'nama' },
            { header: 'Username', accessorKey: 'username', role: 'subtitle' },
            { header: 'Telepon', cell: (p) => p.nohp || null, hideHeader: true },
            { header: 'Aktif', cell: (p) => (p.tglaktif ? `Aktif sejak ${tanggalSingkat(p.tglaktif)}` : null), hideHeader: true },
            { header: 'Jabatan', cell: (p) => <Lencana teks={p.jabatan || '—'} aktif={p.jabatan === 'OWNER'} />, role: 'trailing' },
          ]}
          renderSubRow={
            kelola
              ? (p) => (
                  <RowActions
                    row={p}
                    actions={[
                      { key: 'ubah', label: 'Ubah', icon: IkonUbah, tone: 'primary', onPress: () => router.push({ pathname: '/(app)/user-form', params: { username: p.username } } as unknown as Href) },
                      { key: 'hapus', label: 'Hapus', icon: IkonHapus, onPress: () => setHapus(p) },
                    ]}
                  />
                )
              : undefined
          }
          emptyState={
            <EmptyState
              title={list.sedangMenyaring ? 'Pengguna tidak ditemukan' : 'Belum ada pengguna'}
              description="Tambahkan anggota tim untuk memberi mereka akses kasir & laporan."
              action={kelola ? { label: 'Tambah pengguna', onPress: tambah } : undefined}
            />
          }
        />
      </ListScreen>
      <DeleteConfirmation
        visible={hapus !== null}
        title="Hapus pengguna?"
        message={`${hapus?.nama ?? ''} akan kehilangan akses ke toko ini. Ketik ulang username untuk mengonfirmasi:`}
        pembanding={hapus?.username ?? ''}
        labelPembanding="Username"
        busy={sibuk}
        onCancel={() => setHapus(null)}
        onConfirm={(ketik) => void hapusAkun(ketik)}
      />
    </LayarPeta>
  );
}
