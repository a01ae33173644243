// "Kategori Aset": categories with a default useful life; adding needs expenses level 2, deleting level 4.
import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ConfirmSheet, DataList, EmptyState, Field, FormSheet, IkonHapus, IkonTambah, LayarPeta, ListScreen, RowActions, useToast } from '@/components/kit';
import { menuLevel, useAksesPenuh } from '@/lib/akses';
import { asetApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import type { HalamanAset, KategoriAset } from './aturan';

export function LayarKategoriAset() {
  const toast = useToast();
  const qc = useQueryClient();
  const akses = useAksesPenuh();
  const bolehTambah = menuLevel(akses, 'EXPENSES') >= 2;
  const bolehHapus = menuLevel(akses, 'EXPENSES') >= 4;
  const q = useQueryLayar({ queryKey: ['aset', 'list', '', null, 1], queryFn: () => asetApi.list({}) as Promise<HalamanAset>, staleTime: 30_000 });
  const daftar = q.data?.kategori ?? [];
  const [form, setForm] = useState<{ kode: string; nama: string; umur: string } | null>(null);
  const [hapus, setHapus] = useState<KategoriAset | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const kirim = async (intent: string, isi: Record<string, unknown>) => {
    setSibuk(true);
    try {
      await asetApi.intent(intent, isi);
      toast.show('Tersimpan', 'success');
      setForm(null);
      setHapus(null);
      await Promise.all([qc.invalidateQueries({ queryKey: ['aset'] }), qc.invalidateQueries({ queryKey: ['aset-list'] })]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses kategori'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Kategori Aset">
      <ListScreen
        testID="layar-kategori-aset"
        title="Kategori Aset"
        subtitle={`${daftar.length} kategori`}
        action={bolehTambah ? { icon: IkonTambah, label: 'Tambah kategori', onPress: () => setForm({ kode: '', nama: '', umur: '' }) } : undefined}
      >
        <DataList
          testID="daftar-kategori-aset"
          data={daftar}
          keyExtractor={(k) => k.id}
          loading={q.isPending}
          error={q.isError && !q.data ? (q.error ?? new Error('Gagal memuat kategori aset')) : undefined}
          onRetry={() => void q.refetch()}
          total={daftar.length}
          satuan="kategori"
          columns={[
            { header: 'Nama', accessorKey: 'nama' },
            { header: 'Kode', cell: (k) => `${k.kode} · umur ${k.umurManfaatBulan} bln · ${k.jumlahAset} aset`, role: 'subtitle' },
          ]}
          renderSubRow={
            bolehHapus
              ? (k) => <RowActions row={k} actions={[{ key: 'hapus', label: 'Hapus', icon: IkonHapus, disabled: k.jumlahAset > 0, onPress: () => setHapus(k) }]} />
              : undefined
          }
          emptyState={<EmptyState title="Belum ada kategori aset" description={bolehTambah ? 'Ketuk + untuk menambah kategori.' : undefined} />}
        />
      </ListScreen>
      <FormSheet
        visible={form !== null}
        onClose={() => !sibuk && setForm(null)}
        title="Kategori aset baru"
        busy={sibuk}
        submitDisabled={!form?.nama.trim()}
        onSubmit={() => form && void kirim('kategori_create', { kode: form.kode.trim().toUpperCase(), nama: form.nama.trim(), umurManfaatBulan: Number(form.umur || '0') })}
        testID="lembar-kategori-aset"
      >
        <Field label="Kode" autoCapitalize="characters" hint="Kosongkan untuk KAT001, KAT002, …" value={form?.kode ?? ''} onChangeText={(t) => setForm((f) => (f ? { ...f, kode: t.toUpperCase() } : f))} testID="kategori-kode" />
        <Field label="Nama" required placeholder="mis. Elektronik" value={form?.nama ?? ''} onChangeText={(t) => setForm((f) => (f ? { ...f, nama: t } : f))} testID="kategori-nama" />
        <Field label="Umur manfaat default (bulan)" keyboardType="number-pad" hint="0 = tidak disusutkan." value={form?.umur ?? ''} onChangeText={(t) => setForm((f) => (f ? { ...f, umur: t.replace(/\D/g, '') } : f))} testID="kategori-umur" />
      </FormSheet>
      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        title="Hapus kategori?"
        message={hapus?.nama}
        confirmLabel="Hapus"
        destructive
        busy={sibuk}
        onConfirm={() => hapus && void kirim('kategori_delete', { id: hapus.id })}
      />
    </LayarPeta>
  );
}
