// "Jabatan User": the store's roles; only the owner adds, renames and deletes them and opens their levels.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  DataList, DeleteConfirmation, EmptyState, Field, FormSheet, IkonHapus, IkonTambah, IkonUbah, LayarPeta, ListScreen, RowActions, Txt, useToast,
} from '@/components/kit';
import { isStoreOwner, useAksesPenuh } from '@/lib/akses';
import { roleApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { bolehHapusJabatan, ketikKodeJabatan, type Jabatan } from './aturan';
import { Lencana } from './Lencana';

export function LayarJabatan() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const pemilik = isStoreOwner(useAksesPenuh());
  const q = useQueryLayar({ queryKey: ['settings-roles'], queryFn: () => roleApi.list() as Promise<Jabatan[]>, staleTime: 15_000 });
  const daftar = q.data ?? [];
  const [form, setForm] = useState<{ kode: string; nama: string; baru: boolean } | null>(null);
  const [hapus, setHapus] = useState<Jabatan | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const kirim = async (intent: string, isi: Record<string, unknown>) => {
    setSibuk(true);
    try {
      await roleApi.intent(intent, isi);
      toast.show('Tersimpan', 'success');
      setForm(null);
      setHapus(null);
      await Promise.all([qc.invalidateQueries({ queryKey: ['settings-roles'] }), qc.invalidateQueries({ queryKey: ['users-admin'] })]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses jabatan'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Jabatan User">
      <ListScreen
        testID="layar-jabatan"
        title="Jabatan User"
        subtitle="Level akses per modul"
        action={pemilik ? { icon: IkonTambah, label: 'Tambah jabatan', onPress: () => setForm({ kode: '', nama: '', baru: true }) } : undefined}
        atas={
          !pemilik && daftar.length ? (
            <View style={{ paddingHorizontal: 16, paddingTop: 8 }}>
              <Txt v="redup">Hanya pemilik toko yang dapat menambah atau mengubah jabatan.</Txt>
            </View>
          ) : undefined
        }
      >
        <DataList
          testID="daftar-jabatan"
          data={daftar}
          keyExtractor={(j) => j.kode}
          loading={q.isPending}
          error={q.isError && !q.data ? (q.error ?? new Error('Gagal memuat jabatan')) : undefined}
          onRetry={() => void q.refetch()}
          total={daftar.length}
          satuan="jabatan"
          columns={[
            { header: 'Nama', accessorKey: 'nama' },
            { header: 'Kode', accessorKey: 'kode', role: 'subtitle' },
            { header: 'User', cell: (j) => <Lencana teks={`${j.userCount} user`} aktif={j.userCount > 0} />, role: 'trailing' },
          ]}
          renderSubRow={
            pemilik
              ? (j) => (
                  <View style={{ gap: 6 }}>
                    <RowActions
                      row={j}
                      actions={[
                        { key: 'level', label: 'Level akses', tone: 'primary', onPress: () => router.push({ pathname: '/(app)/role-form', params: { kode: j.kode } } as unknown as Href) },
                        { key: 'nama', label: 'Ubah nama', icon: IkonUbah, onPress: () => setForm({ kode: j.kode, nama: j.nama, baru: false }) },
                        {
                          key: 'hapus',
                          label: 'Hapus',
                          icon: IkonHapus,
                          tone: 'danger',
                          disabled: !bolehHapusJabatan(j),
                          confirm: { title: 'Hapus jabatan?', message: `${j.nama}. Level menu & izin tombolnya ikut terhapus. Anda akan diminta mengetik ulang kodenya.`, confirmLabel: 'Lanjut' },
                          onPress: () => setHapus(j),
                        },
                      ]}
                    />
                    {j.userCount > 0 ? <Txt v="mungil">{`Masih dipegang ${j.userCount} user — pindahkan dulu sebelum menghapus.`}</Txt> : null}
                  </View>
                )
              : undefined
          }
          emptyState={<EmptyState title="Belum ada jabatan" description={pemilik ? 'Ketuk + untuk menambah jabatan.' : undefined} />}
        />
      </ListScreen>
      <FormSheet
        visible={form !== null}
        onClose={() => !sibuk && setForm(null)}
        title={form?.baru ? 'Jabatan baru' : 'Ubah nama jabatan'}
        busy={sibuk}
        submitDisabled={!form || !form.nama.trim() || (form.baru && !form.kode.trim())}
        onSubmit={() => form && void kirim(form.baru ? 'create' : 'rename', { kode: form.kode.trim(), nama: form.nama.trim() })}
        testID="lembar-jabatan"
      >
        {form?.baru ? (
          <Field
            label="Kode"
            required
            placeholder="mis. GUDANG"
            autoCapitalize="characters"
            value={form.kode}
            onChangeText={(t) => setForm((f) => (f ? { ...f, kode: ketikKodeJabatan(t) } : f))}
            hint="Kode OWNER/ADMIN menentukan tier keanggotaan."
            testID="jabatan-kode"
          />
        ) : null}
        <Field label="Nama" required value={form?.nama ?? ''} onChangeText={(t) => setForm((f) => (f ? { ...f, nama: t } : f))} testID="jabatan-nama" />
      </FormSheet>
      <DeleteConfirmation
        visible={hapus !== null}
        title="Hapus jabatan?"
        message={`${hapus?.nama ?? ''}: level menu dan izin tombol ikut terhapus. Ketik ulang kode jabatan.`}
        pembanding={hapus?.kode ?? ''}
        busy={sibuk}
        onCancel={() => setHapus(null)}
        onConfirm={(ketik) => hapus && void kirim('delete', { kode: hapus.kode, confirm: ketik })}
      />
    </LayarPeta>
  );
}
