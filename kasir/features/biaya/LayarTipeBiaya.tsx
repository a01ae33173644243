// "Tipe Biaya": the kinds an expense is recorded under; adding needs expenses level 2, deleting level 4.
import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ConfirmSheet, DataList, EmptyState, Field, FormSheet, IkonHapus, IkonTambah, LayarPeta, ListScreen, RowActions, useToast } from '@/components/kit';
import { canOpenAdminMenu, useAksesPenuh } from '@/lib/akses';
import { expenseTypeApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';

interface TipeBiaya {
  kode: string;
  nama: string;
}

const namaTipe = (t: TipeBiaya) => t.nama || t.kode;

export function LayarTipeBiaya() {
  const toast = useToast();
  const qc = useQueryClient();
  const akses = useAksesPenuh();
  const bolehTambah = canOpenAdminMenu(akses, 'EXPENSES', 2);
  const bolehHapus = canOpenAdminMenu(akses, 'EXPENSES', 4);
  const q = useQueryLayar({
    queryKey: ['expense-types'],
    queryFn: () => expenseTypeApi.list() as Promise<{ types?: TipeBiaya[]; nextKode?: string }>,
    staleTime: 30_000,
  });
  const daftar = q.data?.types ?? [];
  const [form, setForm] = useState<{ kode: string; nama: string } | null>(null);
  const [hapus, setHapus] = useState<TipeBiaya | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const kirim = async (intent: 'create' | 'delete', isi: Record<string, unknown>) => {
    setSibuk(true);
    try {
      await expenseTypeApi.intent(intent, isi);
      toast.show('Tersimpan', 'success');
      setForm(null);
      setHapus(null);
      await Promise.all([qc.invalidateQueries({ queryKey: ['expense-types'] }), qc.invalidateQueries({ queryKey: ['admin-expenses'] })]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses tipe'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Tipe Biaya">
      <ListScreen
        testID="layar-tipe-biaya"
        title="Tipe Biaya"
        subtitle={q.data ? `${daftar.length} tipe` : 'Kategori pengeluaran operasional'}
        modul="expense-types"
        action={bolehTambah ? { icon: IkonTambah, label: 'Tambah tipe', onPress: () => setForm({ kode: q.data?.nextKode ?? '', nama: '' }) } : undefined}
      >
        <DataList
          testID="daftar-tipe-biaya"
          data={daftar}
          keyExtractor={(t) => t.kode}
          loading={q.isPending}
          error={q.isError && !q.data ? new Error(pesanGalat(q.error, 'Gagal memuat tipe biaya')) : undefined}
          onRetry={() => void q.refetch()}
          total={daftar.length}
          satuan="tipe"
          columns={[
            { header: 'Nama', cell: (t) => namaTipe(t) },
            { header: 'Kode', accessorKey: 'kode', role: 'subtitle' },
          ]}
          renderSubRow={bolehHapus ? (t) => <RowActions row={t} actions={[{ key: 'hapus', label: 'Hapus', icon: IkonHapus, onPress: () => setHapus(t) }]} /> : undefined}
          emptyState={<EmptyState title="Belum ada tipe biaya" description={bolehTambah ? 'Ketuk + untuk menambah tipe.' : undefined} />}
        />
      </ListScreen>
      <FormSheet
        visible={form !== null}
        onClose={() => !sibuk && setForm(null)}
        title="Tipe biaya baru"
        busy={sibuk}
        submitDisabled={!form?.nama.trim()}
        onSubmit={() => form && void kirim('create', { kode: form.kode.trim(), nama: form.nama.trim() })}
        testID="lembar-tipe-biaya"
      >
        <Field label="Kode" autoCapitalize="characters" hint="Kosongkan untuk kode otomatis." value={form?.kode ?? ''} onChangeText={(t) => setForm((f) => (f ? { ...f, kode: t.toUpperCase() } : f))} testID="tipe-kode" />
        <Field label="Nama" required placeholder="mis. Listrik" value={form?.nama ?? ''} onChangeText={(t) => setForm((f) => (f ? { ...f, nama: t } : f))} testID="tipe-nama" />
      </FormSheet>
      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        title="Hapus tipe?"
        message={hapus ? `${namaTipe(hapus)}. Biaya yang sudah memakai tipe ini tetap tersimpan.` : undefined}
        confirmLabel="Hapus"
        destructive
        busy={sibuk}
        onConfirm={() => hapus && void kirim('delete', { kode: hapus.kode })}
      />
    </LayarPeta>
  );
}
